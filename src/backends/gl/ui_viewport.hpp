#pragma once

namespace sc::gl {

// How the 1280x720 reference layout sits in a framebuffer: uniform scale, letterboxed.
struct UiViewport {
    int fbWidth = 1280, fbHeight = 720;
    float scale = 1, offsetX = 0, offsetY = 0;

    float toPixelX(float refX) const { return offsetX + refX * scale; }
    float toPixelY(float refY) const { return offsetY + refY * scale; }
    float toReferenceX(float px) const { return (px - offsetX) / scale; }
    float toReferenceY(float py) const { return (py - offsetY) / scale; }
};

// The largest uniform scale at which the reference layout fits, centred. A framebuffer of
// no area gets scale 1 at the origin.
UiViewport fitReference(int fbWidth, int fbHeight);

}  // namespace sc::gl
