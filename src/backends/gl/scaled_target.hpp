#pragma once
#include <epoxy/gl.h>

namespace sc::gl {

// An off-screen picture smaller than the screen that the world is drawn into, then laid
// over the whole screen with bilinear filtering: a software rasteriser pays for every
// pixel, and three quarters of the width and height is little more than half the pixels.
// Needs a current context.
class ScaledTarget {
public:
    ~ScaledTarget() { release(); }
    // Binds a colour and depth target of width x height (made again on a change of size);
    // false when the driver cannot make one (the caller then draws at full size).
    bool bind(int width, int height);
    // Draws the picture over `screenFbo`'s fbWidth x fbHeight and leaves that bound.
    void present(GLuint screenFbo, int fbWidth, int fbHeight);
    void release();
    int width() const { return width_; }
    int height() const { return height_; }

private:
    void make(int width, int height);

    GLuint fbo_ = 0, colour_ = 0, depth_ = 0, program_ = 0, vao_ = 0;
    int width_ = 0, height_ = 0;
    bool failed_ = false;  // a target of this size could not be made
};

}  // namespace sc::gl
