#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backends/gl/font_face.hpp"
#include "platform/math.hpp"
#include "platform/ui.hpp"

namespace sc::gl {

// A visible character of a label with the style its rich-text tags give it.
struct StyledChar {
    uint32_t codepoint;
    float size;  // font size in reference units
    Color color;
    bool bold;
};

// Splits a label into styled characters (UTF-8 decoded). With `rich`, the tags <b>, <i>,
// <color=#RRGGBB[AA]> or <color=name>, <size=N> and their closing tags set the style; a
// tag that is not one of these, or is malformed, is shown as written, as is a lone '<'.
// Invalid UTF-8 bytes become U+FFFD.
std::vector<StyledChar> parseRichText(std::string_view text, bool rich, float size, Color color, bool bold = false);

// A colour from a rich-text value: "#RGB", "#RRGGBB", "#RRGGBBAA" or a common name.
bool parseColour(std::string_view value, Color* out);

struct PlacedGlyph {
    float x, y;  // pen position on the baseline, pixels
    float px;    // em size in pixels
    uint32_t codepoint;
    Color color;
    bool bold;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    int lines = 0;
    float width = 0, height = 0;  // of the laid-out text, pixels
};

// Lays a label out in a box (pixels): words wrap at the box's width (a word wider than the
// box breaks between characters), '\n' starts a new line, each line is aligned as asked
// and the block is centred vertically. `scale` turns reference units into pixels.
TextLayout layoutText(const Fonts& fonts, const std::vector<StyledChar>& chars, float boxX, float boxY, float boxW,
                      float boxH, TextAlign align, float scale);

}  // namespace sc::gl
