/*
 * Loads a TrueType file, answers for its spacing and glyph shapes through stb_truetype, and finds
 * the folder that holds both font files. The constructor reads and checks the file once. After
 * that the metric methods multiply the font's own units by scaleFor(), and rasterise() hands stb
 * the same scale, so spacing and bitmaps agree for the same px.
 */
#include "backends/gl/font_face.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stb/stb_truetype.h>

namespace sc::gl {

// stb keeps a pointer into the file's bytes rather than a copy, so data must stay unchanged for as
// long as info is used.
struct FontFace::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

FontFace::FontFace(const std::filesystem::path& file) : impl_(std::make_unique<Impl>()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the font " + file.string());
    impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const unsigned char* bytes = impl_->data.data();
    if (impl_->data.size() < 12 || stbtt_GetFontOffsetForIndex(bytes, 0) < 0 ||
        !stbtt_InitFont(&impl_->info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)))
        throw std::runtime_error("the font " + file.string() + " is not a TrueType font");
}

FontFace::~FontFace() = default;

std::filesystem::path locateFonts(const std::filesystem::path& contentDir,
                                  const std::vector<std::filesystem::path>& systemDirs) {
    std::vector<std::filesystem::path> tried{contentDir / "fonts"};
    tried.insert(tried.end(), systemDirs.begin(), systemDirs.end());
    std::string names;
    for (const std::filesystem::path& dir : tried) {
        // With an error code, a missing or unreadable folder counts as one without the fonts, and
        // the search goes on instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir / Fonts::kRegularFile, ec) &&
            std::filesystem::is_regular_file(dir / Fonts::kBoldFile, ec))
            return dir;
        names += (names.empty() ? "" : ", ") + dir.string();
    }
    throw std::runtime_error(std::string("the fonts ") + Fonts::kRegularFile + " and " + Fonts::kBoldFile +
                             " were not found in " + names + " (install fonts-dejavu-core)");
}

// Pixels per font unit: with 2048 units to the em, px 16 gives 1/128, so an advance of 1024 units
// becomes 8 pixels.
float FontFace::scaleFor(float px) const { return stbtt_ScaleForMappingEmToPixels(&impl_->info, px); }

FontFace::LineMetrics FontFace::line(float px) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &ascent, &descent, &gap);
    const float s = scaleFor(px);
    return {ascent * s, descent * s, gap * s};
}

// TrueType keeps glyph 0 for characters the font lacks.
bool FontFace::has(uint32_t codepoint) const { return stbtt_FindGlyphIndex(&impl_->info, int(codepoint)) != 0; }

float FontFace::advance(float px, uint32_t codepoint) const {
    int adv = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, int(codepoint), &adv, &bearing);
    return adv * scaleFor(px);
}

float FontFace::kerning(float px, uint32_t left, uint32_t right) const {
    return stbtt_GetCodepointKernAdvance(&impl_->info, int(left), int(right)) * scaleFor(px);
}

FontFace::Bitmap FontFace::rasterise(int px, uint32_t codepoint) const {
    Bitmap b;
    const float s = scaleFor(float(px));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&impl_->info, int(codepoint), s, s, &x0, &y0, &x1, &y1);
    b.width = x1 - x0, b.height = y1 - y0, b.offsetX = x0, b.offsetY = y0;
    // A space has an empty box: it comes back without pixels, and its width on the line comes from
    // advance().
    if (b.width <= 0 || b.height <= 0) {
        b.width = b.height = 0;
        return b;
    }
    b.pixels.assign(size_t(b.width) * size_t(b.height), 0);
    stbtt_MakeCodepointBitmap(&impl_->info, b.pixels.data(), b.width, b.height, b.width, s, s, int(codepoint));
    return b;
}

}  // namespace sc::gl
