/*
 * Holds an off-screen colour and depth target and stretches its picture over a given framebuffer.
 * The caller runs bind, draws the world, then calls present; bind rebuilds the target through make
 * when the size changes. The size, the failure flag and the GL names are reset together by
 * release, which make runs first.
 */
#include "backends/gl/scaled_target.hpp"

#include "backends/gl/shaders.hpp"
#include "backends/gl/uniforms.hpp"

namespace sc::gl {

void ScaledTarget::make(int width, int height) {
    GLint screen = 0;
    // Read before anything else is bound, because building the target replaces this binding.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screen);
    release();
    // Kept even if the target turns out incomplete, so bind() does not rebuild a failed size on
    // every call.
    width_ = width, height_ = height;
    glGenTextures(1, &colour_);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // Has to come after release(), which clears the flag.
    failed_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE;
    // A frame drawn at full size after all goes where it would have gone.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screen));
    program_ = linkProgram(shaders::kScreenVertex, shaders::kUpscaleFragment, "upscale");
    // Holds no attributes: the vertex shader gets nothing but the vertex index, yet a core profile
    // still needs a vertex array bound to draw.
    glGenVertexArrays(1, &vao_);
}

bool ScaledTarget::bind(int width, int height) {
    if (width != width_ || height != height_) make(width, height);
    if (failed_) return false;
    // Binding leaves the viewport as it was, so the caller sets it to the target's size.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void ScaledTarget::present(GLuint screenFbo, int fbWidth, int fbHeight) {
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    sampler(program_, "uFrame", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colour_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ScaledTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // Zeroed names make a second call harmless, such as the destructor's after an explicit
    // release.
    fbo_ = colour_ = depth_ = program_ = vao_ = 0;
    width_ = height_ = 0;
    failed_ = false;
}

}  // namespace sc::gl
