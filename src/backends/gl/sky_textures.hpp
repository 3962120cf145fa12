#pragma once
#include <cstdint>
#include <vector>

namespace sc::gl {

// The noise the sky and the land sample, `size` x `size` RGBA, tiling without a seam:
// red soft clouds (noise of several octaves), green a fine speckle (stars), blue a grain
// for the ground's detail. The same bytes every time.
std::vector<uint8_t> noiseTexels(int size);

// noiseTexels(256) as a repeating, mipmapped GL texture. Needs a current context.
unsigned makeNoiseTexture();

}  // namespace sc::gl
