/*
 * Builds the sun's light-space box around a focus point and fills the depth maps that shadows are
 * tested against. sunBoxAround() snaps the box to a grid, and render() compares its centre with
 * the one last drawn to decide whether the still map can be reused. make() must have succeeded
 * before render(), which draws into its framebuffers.
 */
#include "backends/gl/sun_shadow.hpp"

#include <cmath>

#include "backends/gl/uniforms.hpp"

namespace sc::gl {

SunBox sunBoxAround(Vec3 focus, Vec3 toSun, float shadowRadius) {
    SunBox box;
    box.radius = shadowRadius * 1.5f;
    // A sun almost overhead is nearly parallel to the up vector, which would leave the rotation
    // ill-defined, so another reference axis is used.
    const Quat sunRot = Quat::lookRotation(-toSun, std::fabs(toSun.y) > 0.99f ? Vec3::forward() : Vec3::up());
    // The step equals shadowRadius / 2, so snapping down leaves at least shadowRadius of cover on
    // both sides. With shadowRadius 40 the radius is 60 and the step 20: a local x of 47 snaps to
    // 40, and the box spans -20 to 100.
    const float step = box.radius / 3;
    Vec3 local = sunRot.inverse() * focus;
    local = {std::floor(local.x / step) * step, std::floor(local.y / step) * step, std::floor(local.z / step) * step};
    box.centre = sunRot * local;
    const float r = box.radius;
    box.viewProj = Mat4::ortho(r, r, 1, 4 * r) * Mat4::view(box.centre + toSun * (2 * r), sunRot);
    return box;
}

Mat4 SunBox::shadowMatrix() const {
    Mat4 bias;
    // Maps -1..1 to 0..1, depth included: -0.5 becomes 0.25.
    bias.at(0, 0) = bias.at(1, 1) = bias.at(2, 2) = 0.5f;
    bias.at(0, 3) = bias.at(1, 3) = bias.at(2, 3) = 0.5f;
    return bias * viewProj;
}

bool SunShadow::DepthMap::make(int texels) {
    size = texels;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    // Outside the map the border reads depth 1, the farthest, so the LEQUAL test leaves those
    // places lit.
    const float white[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) release();
    return ok;
}

void SunShadow::DepthMap::release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture) glDeleteTextures(1, &texture);
    fbo = texture = 0;
}

void SunShadow::make(int texels) {
    release();
    if (texels <= 0) return;
    if (!still_.make(texels) || !sun_.make(texels)) release();
}

void SunShadow::release() {
    still_.release();
    sun_.release();
    stillValid_ = false;
}

GLuint SunShadow::render(const SunBox& box, GLuint depthProgram, const StillCasters& still, bool moving,
                         const std::function<void()>& drawStill, const std::function<void()>& drawMoving,
                         GLuint screenFbo, bool& redrawn) {
    const int texels = sun_.size;
    // The viewport and the disabled culling stay as set here, so the caller sets its own
    // afterwards.
    glViewport(0, 0, texels, texels);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glDisable(GL_CULL_FACE);
    glUseProgram(depthProgram);
    uniformMat(depthProgram, "uViewProj", box.viewProj);
    // Exact comparison works because the centre is snapped: under a steady sun it changes only
    // when the focus crosses a step.
    redrawn = !stillValid_ || !(box.centre == stillCentre_) || !(still == stillDrawn_);
    if (redrawn) {
        glBindFramebuffer(GL_FRAMEBUFFER, still_.fbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        drawStill();
        stillValid_ = true, stillCentre_ = box.centre, stillDrawn_ = still;
    }
    GLuint sampled = still_.texture;
    if (moving) {
        // The moving things over a copy of the still ones.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, still_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sun_.fbo);
        glBlitFramebuffer(0, 0, texels, texels, 0, 0, texels, texels, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, sun_.fbo);
        drawMoving();
        sampled = sun_.texture;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    return sampled;
}

}  // namespace sc::gl
