#include "backends/gl/material_textures.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace sc::gl {

namespace {

constexpr int N = kMaterialSize;

struct Rgb {
    float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb shade(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}
float lattice(int x, int y, int period, uint32_t seed) {
    const auto wrap = [period](int v) { return uint32_t(((v % period) + period) % period); };
    return float(hash(wrap(x), wrap(y), seed) & 0xffff) / 65535.0f;
}
// Value noise that repeats every `period` cells across the layer, so the layer tiles.
float valueNoise(float u, float v, int period, uint32_t seed) {
    const float x = u * float(period), y = v * float(period);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
    const float c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
// Octaves of it, 0 .. 1 around 0.5.
float fractal(float u, float v, int period, int octaves, uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += valueNoise(u, v, period << o, seed + uint32_t(o)) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}
float grain(int x, int y, uint32_t seed) { return float(hash(uint32_t(x), uint32_t(y), seed) & 0xff) / 255.0f; }
float band(float t, float from, float to) { return t >= from && t < to ? 1.0f : 0.0f; }

const Rgb kAsphalt{0.22f, 0.22f, 0.24f};
const Rgb kPaint{0.93f, 0.93f, 0.90f};

// Asphalt: fine grain over patchy wear; white edge lines and a dashed centre line (4 m
// dashes, 4 m gaps in the 8 m repeat), a little worn.
Rgb asphalt(float u, float v, int x, int y) {
    const float patches = fractal(u, v, 4, 3, 11);
    const float g = grain(x, y, 12);
    Rgb c = shade(kAsphalt, 0.82f + 0.3f * patches + 0.2f * (g - 0.5f));
    if (g > 0.985f) c = shade(c, 1.5f);  // a pale stone in the mix
    const float wear = fractal(u, v, 16, 2, 13);
    const float line = std::max({band(u, 0.025f, 0.045f), band(u, 0.955f, 0.975f),
                                 band(u, 0.49f, 0.51f) * band(v, 0.0f, 0.5f)});
    if (line > 0) c = mix(c, kPaint, wear > 0.25f ? 0.95f : 0.6f);
    return c;
}

Rgb kerbs(float u, float v, int x, int y) {
    Rgb c = asphalt(u, v, x, y);
    const float edge = std::min(u, 1 - u);
    if (edge < 0.06f) {
        const bool red = int(std::floor(v * 8)) % 2 == 0;  // 1 m blocks
        c = red ? Rgb{0.82f, 0.12f, 0.10f} : Rgb{0.95f, 0.95f, 0.93f};
        c = shade(c, 0.92f + 0.12f * grain(x, y, 14));
        if (edge > 0.055f) c = shade(c, 0.7f);  // the kerb's inner lip
    }
    return c;
}

// Chevrons pointing up the slope, bright on the ramp's orange.
Rgb chevrons(float u, float v, int x, int y) {
    const float f = v * 4 + std::fabs(u - 0.5f) * 2;
    const float t = f - std::floor(f);
    const Rgb base{0.93f, 0.48f, 0.08f}, stripe{1.0f, 0.9f, 0.25f};
    Rgb c = t < 0.38f ? stripe : base;
    c = shade(c, 0.9f + 0.15f * grain(x, y, 15) + 0.1f * fractal(u, v, 8, 2, 16));
    if (std::min(u, 1 - u) < 0.03f) c = {0.12f, 0.12f, 0.13f};  // dark edges
    return c;
}

// Steel deck plates, 2 m square (two by two in the 4 m repeat), with seams, a lit and a
// shaded bevel (the bump the light would make) and a rivet in each corner.
Rgb plates(float u, float v, int x, int y) {
    const float pu = u * 2 - std::floor(u * 2), pv = v * 2 - std::floor(v * 2);
    const Rgb steel{0.44f, 0.52f, 0.60f};
    Rgb c = shade(steel, 0.88f + 0.16f * fractal(u, v, 8, 3, 17) + 0.08f * (grain(x, y, 18) - 0.5f));
    // A tread of raised diamonds.
    const float du = u * 32 - std::floor(u * 32), dv = v * 32 - std::floor(v * 32);
    if (std::fabs(du - 0.5f) + std::fabs(dv - 0.5f) < 0.22f) c = shade(c, 1.12f);
    const float seam = 0.012f;
    if (pu < seam || pv < seam) return shade(c, 0.45f);
    if (pu < seam * 2.5f || pv < seam * 2.5f) c = shade(c, 1.25f);
    if (pu > 1 - seam * 1.5f || pv > 1 - seam * 1.5f) c = shade(c, 0.7f);
    for (float cu : {0.05f, 0.95f})
        for (float cv : {0.05f, 0.95f}) {
            const float d = std::hypot(pu - cu, pv - cv);
            if (d < 0.018f) c = shade(steel, d < 0.01f ? 1.35f : 0.6f);
        }
    return c;
}

Rgb checker(float u, float v, int x, int y) {
    const bool dark = (int(std::floor(u * 8)) + int(std::floor(v * 8))) % 2 == 0;
    return shade(dark ? Rgb{0.06f, 0.06f, 0.07f} : Rgb{0.96f, 0.96f, 0.95f}, 0.95f + 0.08f * grain(x, y, 19));
}

// A crate's face: a frame of boards round the edge, a diagonal brace, planks between with
// grooves and grain; darker in the grooves as the light would leave them.
Rgb planks(float u, float v, int x, int y) {
    const Rgb wood{0.66f, 0.45f, 0.24f};
    const float streak = fractal(u * 0.25f, v * 4, 8, 3, 20);
    Rgb c = shade(wood, 0.78f + 0.4f * streak + 0.08f * (grain(x, y, 21) - 0.5f));
    const float frame = 0.12f;
    const bool onFrame = u < frame || u > 1 - frame || v < frame || v > 1 - frame;
    const bool onBrace = std::fabs(u - v) < 0.07f;
    if (onFrame || onBrace) {
        c = shade(c, 0.82f);
        const float edge = onFrame ? std::min({u, 1 - u, v, 1 - v}) : frame;
        if (onFrame && (std::fabs(edge - frame) < 0.012f)) c = shade(c, 0.5f);
        if (onBrace && !onFrame && std::fabs(std::fabs(u - v) - 0.07f) < 0.01f) c = shade(c, 0.55f);
        if (onFrame && std::fabs(std::fmod(std::min(u, v) + std::max(u, 1 - v), 0.5f)) < 0.004f) c = shade(c, 0.8f);
    } else {
        const float p = (v - frame) / (1 - 2 * frame) * 4;
        const float t = p - std::floor(p);
        if (t < 0.035f) c = shade(c, 0.45f);
        else if (t < 0.07f) c = shade(c, 1.12f);
    }
    // Nail heads at the frame's corners.
    for (float cu : {0.06f, 0.94f})
        for (float cv : {0.06f, 0.94f})
            if (std::hypot(u - cu, v - cv) < 0.018f) c = {0.25f, 0.25f, 0.27f};
    return c;
}

}  // namespace

std::vector<uint8_t> materialPixels(Material material) {
    std::vector<uint8_t> out(size_t(N) * N * 4, 255);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float u = (float(x) + 0.5f) / N, v = (float(y) + 0.5f) / N;
            Rgb c{1, 1, 1};
            float alpha = 1;
            switch (material) {
                case Material::Asphalt: c = asphalt(u, v, x, y); break;
                case Material::Kerbs: c = kerbs(u, v, x, y); break;
                case Material::Chevrons: c = chevrons(u, v, x, y); break;
                case Material::Plates: c = plates(u, v, x, y); break;
                case Material::Checker: c = checker(u, v, x, y); break;
                case Material::Planks: c = planks(u, v, x, y); break;
                case Material::Stripes: {
                    // Yellow warning bands at 45 degrees over the object's own colour.
                    const float t = (u + v) * 2 - std::floor((u + v) * 2);
                    alpha = t < 0.5f ? 1.0f : 0.0f;
                    c = shade(Rgb{1.0f, 0.82f, 0.1f}, 0.93f + 0.1f * grain(x, y, 22));
                    break;
                }
                case Material::LightPool: {
                    // Two head lights' beams merging ahead: brightest near the car (v 0),
                    // fading out to the sides and far ahead.
                    const float across = std::fabs(u - 0.5f) * 2, ahead = v;
                    const float width = 0.55f + 0.45f * ahead;
                    const float side = std::clamp(1 - across / width, 0.0f, 1.0f);
                    const float along = std::clamp(1 - ahead, 0.0f, 1.0f) * std::clamp(ahead * 6, 0.0f, 1.0f);
                    c = {1.0f, 0.95f, 0.8f};
                    alpha = side * side * (3 - 2 * side) * along;
                    break;
                }
                case Material::None:
                case Material::Count: break;
            }
            uint8_t* p = &out[(size_t(y) * N + size_t(x)) * 4];
            auto byte = [](float f) { return uint8_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = byte(alpha);
        }
    return out;
}

Material materialOf(Look look) {
    switch (look) {
        case Look::Road:
        case Look::FinishRoad: return Material::Asphalt;
        case Look::TurnRoad: return Material::Kerbs;
        case Look::Ramp: return Material::Chevrons;
        case Look::Deck: return Material::Plates;
        case Look::Crate: return Material::Planks;
        default: return Material::None;
    }
}

Mapping mappingOf(Material material) {
    switch (material) {
        case Material::Asphalt:
        case Material::Kerbs:
        case Material::Chevrons: return Mapping::Across;
        case Material::Plates: return Mapping::Every4m;
        case Material::Planks: return Mapping::PerFace;
        default: return Mapping::EveryMetre;
    }
}

unsigned makeMaterialTextures() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
    const int layers = int(Material::Count);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_SRGB8_ALPHA8, N, N, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (int l = 1; l < layers; ++l) {
        const std::vector<uint8_t> pixels = materialPixels(Material(l));
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, l, N, N, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    // Bilinear within the nearer mipmap: half the texel reads of blending two of them, on
    // a software rasteriser that is most of the cost of a textured pixel.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return texture;
}

}  // namespace sc::gl
