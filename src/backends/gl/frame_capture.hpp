#pragma once
#include "platform/picture.hpp"

namespace sc::gl {

// The pixels of the bound read framebuffer (the frame just drawn), top row first.
Picture readFrame(int fbWidth, int fbHeight);

}  // namespace sc::gl
