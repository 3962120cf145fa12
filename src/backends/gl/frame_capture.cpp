/*
 * Reads the bound framebuffer back as a picture, with the rows flipped because OpenGL returns the
 * bottom one first.
 */
#include "backends/gl/frame_capture.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace sc::gl {

Picture readFrame(int fbWidth, int fbHeight) {
    Picture s;
    s.width = std::max(fbWidth, 1);
    s.height = std::max(fbHeight, 1);
    const size_t row = size_t(s.width) * 4;
    std::vector<uint8_t> bottomUp(row * size_t(s.height));
    // Rows are packed without padding, which the row arithmetic below relies on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    s.rgba.resize(bottomUp.size());
    for (int y = 0; y < s.height; ++y)
        std::memcpy(&s.rgba[size_t(y) * row], &bottomUp[size_t(s.height - 1 - y) * row], row);
    // Alpha left by blending must not show.
    for (size_t i = 3; i < s.rgba.size(); i += 4) s.rgba[i] = 255;
    return s;
}

}  // namespace sc::gl
