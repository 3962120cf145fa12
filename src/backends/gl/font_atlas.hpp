#pragma once
#include <cstdint>
#include <unordered_map>

#include "backends/gl/font_face.hpp"

namespace sc::gl {

// Glyphs rasterised on demand at the exact pixel size they are drawn at (so text is crisp
// at every window size) and kept in one alpha texture. When the texture is full it starts
// over. Needs a current OpenGL 3.3 core context for its whole life.
class FontAtlas {
public:
    static constexpr int kSize = 2048;

    explicit FontAtlas(const Fonts& fonts);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    struct Glyph {
        int width = 0, height = 0, offsetX = 0, offsetY = 0;  // pixels, from the pen on the baseline
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };
    // The glyph of `codepoint` (or '?' when the face has none) at `px` pixels.
    const Glyph& glyph(bool bold, int px, uint32_t codepoint);
    unsigned texture() const { return texture_; }
    // How many times the texture filled up and was started over.
    int restarts() const { return restarts_; }

private:
    void clear();
    const Fonts& fonts_;
    unsigned texture_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    int restarts_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;
};

}  // namespace sc::gl
