#pragma once
#include <cstdint>
#include <vector>

#include "platform/math.hpp"

namespace sc::gl {

struct Point {
    float x = 0, y = 0;
};

// A clip rectangle in framebuffer pixels, top-left origin.
struct PixelRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect intersect(const PixelRect& o) const;
};

// Batches the interface's 2D shapes (anti-aliased rounded rectangles and rings, flat
// triangles, glyphs from one alpha texture) into as few draw calls as the order allows.
// Coordinates are framebuffer pixels with the origin at the top left; colours are straight
// (not premultiplied) alpha. Needs a current OpenGL 3.3 core context for its whole life.
class UiBatch {
public:
    UiBatch();
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    // Starts a frame: sets the blend, scissor and viewport state it needs (restored by end()).
    void begin(int fbWidth, int fbHeight);
    void end();

    // A rectangle with corners of `radius` px; with `border` > 0 only a ring that wide.
    void roundedRect(float x, float y, float w, float h, float radius, Color c, float border = 0);
    void triangle(Point a, Point b, Point c, Color col);
    // A glyph quad: `u0..v1` in the glyph texture bound with setGlyphTexture.
    void glyph(float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color c);
    void setGlyphTexture(unsigned texture);

    // Everything drawn after this is clipped to `r` (framebuffer pixels).
    void setClip(const PixelRect& r);
    void clearClip();

    int drawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float lx, ly, hw, hh;  // position relative to the shape's centre, half size
        float radius, border, mode;
    };
    void quad(float x, float y, float w, float h, float u0, float v0, float u1, float v1, Color c, float radius,
              float border, float mode);
    void flush();
    void applyClip();
    void useKind(int kind);  // 0 shapes, 1 glyphs: one program each

    unsigned programs_[2] = {0, 0}, vao_ = 0, vbo_ = 0;
    int fbSizeLoc_[2] = {-1, -1}, texLoc_ = -1;
    int kind_ = 0;
    unsigned glyphTexture_ = 0, boundTexture_ = 0;
    int fbWidth_ = 0, fbHeight_ = 0;
    bool clipped_ = false;
    PixelRect clip_;
    std::vector<Vertex> vertices_;
    int drawCalls_ = 0;

    // State restored at end().
    struct Saved {
        int program, vao, arrayBuffer, texture, activeTexture, viewport[4], scissorBox[4];
        int blendSrcRgb, blendDstRgb, blendSrcA, blendDstA, blendEqRgb, blendEqA;
        bool blend, scissor, depthTest, cull, depthMask;
    } saved_{};
};

}  // namespace sc::gl
