/*
 * Collects interface quads and triangles in pixel coordinates and draws them in as few calls as
 * their order allows. begin saves the caller's GL state and sets its own, the drawing methods
 * append vertices, and end flushes and restores. Vertices wait in one list that shares a program,
 * a texture and a clip, so a change to any of these flushes first. That keeps later shapes on top
 * of earlier ones. Drawing is only valid between begin and end.
 */
#include "backends/gl/ui_batch.hpp"

#include "backends/gl/shaders.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include <epoxy/gl.h>

namespace sc::gl {

// Rectangles that do not overlap give x1 < x0 or y1 < y0; applyClip turns such a result into an
// empty scissor box.
PixelRect PixelRect::intersect(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

namespace {

// Maps pixels with the origin at the top left to clip space: in an 800 wide framebuffer x = 200
// becomes -0.5, and y = 0 lands at the top because y is negated.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec3 aParams;
uniform vec2 uFbSize;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec3 vParams;
void main() {
    vec2 ndc = aPos / uFbSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vParams = aParams;
}
)";

// Shapes: anti-aliased rounded rectangles and rings (mode 0) and flat colour (mode 2).
const char* kShapeFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
in vec3 vParams;
out vec4 outColor;
float roundedBox(vec2 p, vec2 halfSize, float r) {
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void main() {
    if (vParams.z > 1.5) {
        outColor = vColor;
        return;
    }
    float r = min(vParams.x, min(vShape.z, vShape.w));
    float d = roundedBox(vShape.xy, vShape.zw, r);
    float cover = clamp(0.5 - d, 0.0, 1.0);
    if (vParams.y > 0.0) cover *= clamp(0.5 + d + vParams.y, 0.0, 1.0);
    outColor = vec4(vColor.rgb, vColor.a * cover);
}
)";

// Glyphs: drawn texel for pixel, so an unfiltered fetch is exact (and cheap on a
// software renderer).
const char* kGlyphFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uGlyphs;
out vec4 outColor;
void main() {
    ivec2 texel = ivec2(vUv * vec2(textureSize(uGlyphs, 0)));
    outColor = vec4(vColor.rgb, vColor.a * texelFetch(uGlyphs, texel, 0).r);
}
)";

}  // namespace

// The index in programs_ is the kind used by useKind and flush: 0 for shapes, 1 for glyphs. Needs
// a current GL context, as the destructor does.
UiBatch::UiBatch() {
    programs_[0] = linkProgram(kVertexShader, kShapeFragmentShader, "interface shape");
    programs_[1] = linkProgram(kVertexShader, kGlyphFragmentShader, "interface glyph");
    for (int k = 0; k < 2; ++k) fbSizeLoc_[k] = glGetUniformLocation(programs_[k], "uFbSize");
    texLoc_ = glGetUniformLocation(programs_[1], "uGlyphs");

    // The bindings touched below are put back at the end, so construction does not disturb the
    // caller's.
    GLint prevVao = 0, prevBuffer = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prevVao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &prevBuffer);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    auto attrib = [&](GLuint index, GLint count, size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    // Each group must be consecutive floats in Vertex, matching locations 0 to 4 of the vertex
    // shader; reordering the fields breaks this and the initialisers in quad and triangle.
    attrib(0, 2, offsetof(Vertex, x));
    attrib(1, 2, offsetof(Vertex, u));
    attrib(2, 4, offsetof(Vertex, r));
    attrib(3, 4, offsetof(Vertex, lx));
    attrib(4, 3, offsetof(Vertex, radius));
    glBindVertexArray(GLuint(prevVao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(prevBuffer));
}

UiBatch::~UiBatch() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    for (unsigned p : programs_) glDeleteProgram(p);
}

void UiBatch::begin(int fbWidth, int fbHeight) {
    fbWidth_ = fbWidth, fbHeight_ = fbHeight;
    drawCalls_ = 0;
    vertices_.clear();
    clipped_ = false;

    Saved& s = saved_;
    glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    // The texture query answers for the active unit, so the caller's unit is saved first and unit
    // 0 selected before its binding is read.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcA);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstA);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEqA);
    s.blend = glIsEnabled(GL_BLEND);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.cull = glIsEnabled(GL_CULL_FACE);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.depthMask = mask;

    glViewport(0, 0, fbWidth, fbHeight);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha uses a factor of ONE so the target's own alpha accumulates coverage: 0.5 drawn over
    // 0.5 gives 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    // Uniforms belong to a program, so both need the size.
    for (int k = 0; k < 2; ++k) {
        glUseProgram(programs_[k]);
        glUniform2f(fbSizeLoc_[k], float(fbWidth), float(fbHeight));
    }
    // Relies on the loop having left the glyph program current.
    glUniform1i(texLoc_, 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Makes the first glyph bind its texture again, since other code may have changed the binding
    // since the last frame.
    boundTexture_ = 0;
    kind_ = 0;
}

void UiBatch::end() {
    // Must come before the restore, as the pending vertices need this batch's program, buffer and
    // clip.
    flush();
    const Saved& s = saved_;
    glUseProgram(GLuint(s.program));
    glBindVertexArray(GLuint(s.vao));
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(s.arrayBuffer));
    // Unit 0 is still active here, the unit this binding was read from; only afterwards does the
    // caller's unit return.
    glBindTexture(GL_TEXTURE_2D, GLuint(s.texture));
    glActiveTexture(GLenum(s.activeTexture));
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    glScissor(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
    glBlendEquationSeparate(GLenum(s.blendEqRgb), GLenum(s.blendEqA));
    glBlendFuncSeparate(GLenum(s.blendSrcRgb), GLenum(s.blendDstRgb), GLenum(s.blendSrcA), GLenum(s.blendDstA));
    s.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
    s.scissor ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    s.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
    s.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
    glDepthMask(s.depthMask ? GL_TRUE : GL_FALSE);
}

// Appends one rectangle as two triangles. Empty or fully transparent ones are skipped before they
// can cause a flush.
void UiBatch::quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color c, float radius,
                   float border, float mode) {
    if (w <= 0 || h <= 0 || c.a <= 0) return;
    // Mode 1 is a glyph; modes 0 and 2 share the shape program, so mixing rounded and flat shapes
    // does not split the batch.
    useKind(mode > 0.5f && mode < 1.5f ? 1 : 0);
    // Half a pixel of margin so the anti-aliased edge is not cut off.
    const float pad = mode < 0.5f ? 1.0f : 0.0f;
    const float hw = w / 2, hh = h / 2, cx = x + hw, cy = y + hh;
    // Besides its position each vertex carries its offset from the centre and the unpadded half
    // size, from which the shader computes the distance to the rounded edge.
    auto v = [&](float px, float py, float u, float vv) {
        return Vertex{px, py, u, vv, c.r, c.g, c.b, c.a, px - cx, py - cy, hw, hh, radius, border, mode};
    };
    Vertex a = v(x - pad, y - pad, u0, v0), b = v(x + w + pad, y - pad, u1, v0);
    Vertex d = v(x - pad, y + h + pad, u0, v1), e = v(x + w + pad, y + h + pad, u1, v1);
    vertices_.insert(vertices_.end(), {a, b, d, b, e, d});
}

// A border above 0 leaves a ring of that width inside the edge: with border 2 the covered band
// runs from the edge to 2 pixels in. Otherwise the shape is filled.
void UiBatch::roundedRect(float x, float y, float w, float h, float radius, Color c, float border) {
    // Square corners and no ring: a flat fill, which costs far less per pixel.
    const bool flat = radius <= 0 && border <= 0;
    quad(x, y, w, h, 0, 0, 0, 0, c, std::max(0.0f, radius), border, flat ? 2.0f : 0.0f);
}

void UiBatch::useKind(int kind) {
    if (kind == kind_) return;
    // flush picks its program from kind_, so the waiting vertices must go out before the kind
    // changes.
    flush();
    kind_ = kind;
}

// Mode 2 makes the shader return the plain colour, so the shape values are mere fillers and the
// edges are not smoothed. Either winding works, as begin turns culling off.
void UiBatch::triangle(Point a, Point b, Point c, Color col) {
    if (col.a <= 0) return;
    useKind(0);
    auto v = [&](Point p) { return Vertex{p.x, p.y, 0, 0, col.r, col.g, col.b, col.a, 0, 0, 1, 1, 0, 0, 2}; };
    vertices_.insert(vertices_.end(), {v(a), v(b), v(c)});
}

void UiBatch::glyph(float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color c) {
    if (boundTexture_ != glyphTexture_) {
        // Waiting glyphs sample whatever is bound when they are drawn, so they go out before the
        // new texture is bound.
        flush();
        glBindTexture(GL_TEXTURE_2D, glyphTexture_);
        boundTexture_ = glyphTexture_;
    }
    quad(x, y, w, h, u0, v0, u1, v1, c, 0, 0, 1);
}

// Only records the texture; the next glyph call binds it.
void UiBatch::setGlyphTexture(unsigned texture) { glyphTexture_ = texture; }

// Replaces the current clip and does not narrow it; nested clips have to be intersected by the
// caller. Vertices queued so far are drawn under the old clip.
void UiBatch::setClip(const PixelRect& r) {
    flush();
    clipped_ = true;
    clip_ = r;
    applyClip();
}

void UiBatch::clearClip() {
    flush();
    clipped_ = false;
    applyClip();
}

void UiBatch::applyClip() {
    if (!clipped_) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    // Rounds outwards so that partly covered pixels stay visible: 10.4 to 20.2 becomes 10 to 21.
    int x0 = int(std::floor(std::max(0.0f, clip_.x0))), y0 = int(std::floor(std::max(0.0f, clip_.y0)));
    // In a framebuffer 600 high, y from 100 to 150 becomes a scissor box starting at 450 with
    // height 50.
    int x1 = int(std::ceil(std::min(float(fbWidth_), clip_.x1))), y1 = int(std::ceil(std::min(float(fbHeight_), clip_.y1)));
    // GL's scissor box has its origin at the bottom left.
    glScissor(x0, fbHeight_ - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

// Expects the vertex array and buffer bound by begin. An empty list returns early and does not
// count as a draw call.
void UiBatch::flush() {
    if (vertices_.empty()) return;
    glUseProgram(programs_[kind_]);
    // Uploads the whole list into fresh storage on each flush, so the buffer needs no fixed
    // capacity.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
}

}  // namespace sc::gl
