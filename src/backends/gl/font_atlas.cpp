/*
 * Packs glyph bitmaps into one square texture in rows, left to right and then downwards, and maps
 * each face, size and character to its place there. glyph() returns the stored entry or
 * rasterises, uploads and stores a new one. When no row fits any more, the map is emptied and
 * packing restarts at the top, so references and texture coordinates handed out earlier no longer
 * hold; a change in restarts() tells a caller so.
 */
#include "backends/gl/font_atlas.hpp"

#include <algorithm>
#include <vector>

#include <epoxy/gl.h>

namespace sc::gl {

namespace {
constexpr int kPadding = 1;
constexpr int kMaxPx = 512;
}  // namespace

FontAtlas::FontAtlas(const Fonts& fonts) : fonts_(fonts) {
    GLint prev = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    std::vector<uint8_t> zero(size_t(kSize) * kSize, 0);
    GLint align = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
    // Glyphs are drawn one texel to one pixel; linear filtering only smooths subpixel offsets.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, GLuint(prev));
}

FontAtlas::~FontAtlas() { glDeleteTextures(1, &texture_); }

void FontAtlas::clear() {
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfH_ = 0;
    ++restarts_;
}

const FontAtlas::Glyph& FontAtlas::glyph(bool bold, int px, uint32_t codepoint) {
    px = std::clamp(px, 1, kMaxPx);
    const FontFace& face = fonts_.face(bold);
    // Replaced before the key is made, so characters the face lacks share one '?' entry per size
    // and weight.
    if (!face.has(codepoint) && codepoint != '?') codepoint = '?';
    // The size is at most 512 and stays below bit 24, clear of the codepoint. Bold 'A' (65) at 20
    // pixels gives 65 << 24 plus 41.
    const uint64_t key = (uint64_t(codepoint) << 24) | (uint64_t(px) << 1) | (bold ? 1u : 0u);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    FontFace::Bitmap bmp = face.rasterise(px, codepoint);
    Glyph g;
    g.width = bmp.width, g.height = bmp.height, g.offsetX = bmp.offsetX, g.offsetY = bmp.offsetY;
    // A blank glyph takes no texture space but is still stored, so it is rasterised once.
    if (bmp.width > 0) {
        if (shelfX_ + bmp.width + kPadding > kSize) {
            shelfX_ = 0;
            shelfY_ += shelfH_ + kPadding;
            shelfH_ = 0;
        }
        if (shelfY_ + bmp.height + kPadding > kSize) {
            // Runs before the new glyph is placed and stored, so that glyph survives the restart.
            clear();
        }
        const int x = shelfX_, y = shelfY_;
        shelfX_ += bmp.width + kPadding;
        shelfH_ = std::max(shelfH_, bmp.height);

        GLint prev = 0, align = 4;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Bitmap rows follow each other without gaps, and the usual alignment of 4 would misread
        // widths such as 7.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, bmp.width, bmp.height, GL_RED, GL_UNSIGNED_BYTE, bmp.pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, align);
        glBindTexture(GL_TEXTURE_2D, GLuint(prev));
        g.u0 = float(x) / kSize, g.v0 = float(y) / kSize;
        g.u1 = float(x + bmp.width) / kSize, g.v1 = float(y + bmp.height) / kSize;
    }
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace sc::gl
