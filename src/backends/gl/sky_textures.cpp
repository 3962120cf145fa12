/*
 * Computes a repeating noise picture on the CPU and uploads it as a mipmapped texture. An integer
 * hash gives fixed values at lattice points, tiled() blends them smoothly, and noiseTexels packs
 * clouds, specks and grain into red, green and blue, so one lookup can serve several effects. No
 * state is kept, and the same size gives the same texels.
 */
#include "backends/gl/sky_textures.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace sc::gl {

namespace {

uint32_t hash(uint32_t x) {
    x ^= x >> 16, x *= 0x7feb352du, x ^= x >> 15, x *= 0x846ca68bu, x ^= x >> 16;
    return x;
}

// Value noise on a lattice of `period` cells that wraps, at (u, v) in [0, 1).
float tiled(float u, float v, int period, uint32_t seed) {
    const float x = u * float(period), z = v * float(period);
    const int i = int(std::floor(x)), k = int(std::floor(z));
    float tx = x - float(i), tz = z - float(k);
    tx = tx * tx * (3 - 2 * tx), tz = tz * tz * (3 - 2 * tz);
    // Wraps lattice points so that opposite edges match: with period 4 and u = 0.9, the cell is 3
    // and its right neighbour 4 becomes 0.
    auto at = [&](int a, int b) {
        a = ((a % period) + period) % period, b = ((b % period) + period) % period;
        // Dropping 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
        return float(hash(uint32_t(a) * 73856093u ^ uint32_t(b) * 19349663u ^ seed) >> 8) / 16777216.0f;
    };
    const float p = at(i, k), q = at(i + 1, k), r = at(i, k + 1), s = at(i + 1, k + 1);
    return (p + (q - p) * tx) + ((r + (s - r) * tx) - (p + (q - p) * tx)) * tz;
}

}  // namespace

std::vector<uint8_t> noiseTexels(int size) {
    std::vector<uint8_t> out(size_t(size) * size_t(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / float(size), v = float(y) / float(size);
            float clouds = 0, amp = 0.5f, norm = 0;
            for (int o = 0, period = 4; o < 5; ++o, period *= 2) {
                clouds += amp * tiled(u, v, period, 11u + uint32_t(o));
                norm += amp, amp *= 0.5f;
            }
            // The five amplitudes add up to 0.96875; dividing by that restores the full range.
            clouds /= norm;
            const float speck = float(hash(uint32_t(x) * 9176u + uint32_t(y) * 131071u + 7u) >> 8) / 16777216.0f;
            const float grain = 0.6f * tiled(u, v, 64, 3u) + 0.4f * tiled(u, v, 128, 5u);
            uint8_t* t = &out[(size_t(y) * size_t(size) + size_t(x)) * 4];
            t[0] = uint8_t(std::clamp(clouds, 0.0f, 1.0f) * 255 + 0.5f);
            t[1] = uint8_t(speck * 255 + 0.5f);
            t[2] = uint8_t(std::clamp(grain, 0.0f, 1.0f) * 255 + 0.5f);
            t[3] = 255;
        }
    return out;
}

// Needs a current GL context. The caller owns the texture, and the active unit's 2D binding ends
// at 0.
unsigned makeNoiseTexture() {
    constexpr int kSize = 256;
    const std::vector<uint8_t> texels = noiseTexels(kSize);
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

}  // namespace sc::gl
