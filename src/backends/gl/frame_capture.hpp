#pragma once
#include "backends/snapshot/snapshot.hpp"

namespace sc::gl {

// The pixels of the bound read framebuffer (the frame just drawn), top row first.
Snapshot readFrame(int fbWidth, int fbHeight);

}  // namespace sc::gl
