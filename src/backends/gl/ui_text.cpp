/*
 * Turns a label into positioned glyphs in two steps. Parsing decodes the UTF-8 text and keeps
 * stacks of sizes and colours, so each character leaves with its final style and the tags are
 * gone. Layout then measures those characters, breaks them into lines, stacks the lines by height
 * and places the glyphs on their baselines. The two steps share no state but the character list,
 * so one parsed label can be laid out again for another box or scale.
 */
#include "backends/gl/ui_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace sc::gl {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `i`, advancing it.
uint32_t decodeUtf8(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 starts with 110, so two bytes. A
    // continuation byte in lead position matches no pattern and gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // A bad lead byte or a sequence cut off by the end consumes one byte, so the caller's loop
    // moves on and decoding resumes at the next byte.
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return len == 1 ? c : kReplacement;
    }
    if (len == 1) {
        ++i;
        return c;
    }
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    uint32_t cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
        // Only the lead byte is given up here, so a valid character that follows a broken sequence
        // is still decoded.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += size_t(len);
    return cp;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool parseColour(std::string_view v, Color* out) {
    // Strips one pair of matching quotes; the size check keeps a single quote character from
    // counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        std::string_view h = v.substr(1);
        // This check also bounds the loop below, which writes one entry of `d` per digit.
        if (h.size() != 3 && h.size() != 6 && h.size() != 8) return false;
        int d[8];
        for (size_t i = 0; i < h.size(); ++i)
            if ((d[i] = hexDigit(h[i])) < 0) return false;
        // One digit over 15 equals the doubled pair over 255: 8 / 15 and 0x88 / 255 are both
        // 0.533.
        if (h.size() == 3) {
            *out = Color{d[0] / 15.0f, d[1] / 15.0f, d[2] / 15.0f, 1};
            return true;
        }
        // Joins digits 2k and 2k + 1 into one channel: "80" is 128, which gives 0.502.
        auto byte = [&](int k) { return float(d[2 * k] * 16 + d[2 * k + 1]) / 255.0f; };
        *out = Color{byte(0), byte(1), byte(2), h.size() == 8 ? byte(3) : 1.0f};
        return true;
    }
    struct Named {
        const char* name;
        Color c;
    };
    static const Named names[] = {
        {"white", {1, 1, 1, 1}},          {"black", {0, 0, 0, 1}},        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},       {"lime", {0, 1, 0, 1}},         {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}},  {"cyan", {0, 1, 1, 1}},
        {"magenta", {1, 0, 1, 1}},        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},   {"brown", {0.65f, 0.16f, 0.16f, 1}},
    };
    for (const Named& n : names)
        if (v == n.name) {
            *out = n.c;
            return true;
        }
    return false;
}

std::vector<StyledChar> parseRichText(std::string_view text, bool rich, float size, Color color, bool bold) {
    std::vector<StyledChar> out;
    // The bottom entries are the label's own style. Closing tags never pop them, so back() always
    // has a value.
    std::vector<float> sizes{size};
    std::vector<Color> colours{color};
    int boldDepth = bold ? 1 : 0;
    int italicDepth = 0;
    // Applies a tag; false when it is not one the labels use (then it is shown as text).
    auto applyTag = [&](std::string_view tag) {
        if (tag == "b") return ++boldDepth, true;
        // A label that is bold by itself starts at depth 1, and a stray closing tag cannot take it
        // below that; it is shown as text.
        if (tag == "/b") return boldDepth > (bold ? 1 : 0) ? (--boldDepth, true) : false;
        // StyledChar carries no italic flag, so the depth only decides whether a closing tag has a
        // partner.
        if (tag == "i") return ++italicDepth, true;
        if (tag == "/i") return italicDepth > 0 ? (--italicDepth, true) : false;
        if (tag == "/color") return colours.size() > 1 ? (colours.pop_back(), true) : false;
        if (tag == "/size") return sizes.size() > 1 ? (sizes.pop_back(), true) : false;
        if (tag.starts_with("color=")) {
            Color c;
            if (!parseColour(tag.substr(6), &c)) return false;
            colours.push_back(c);
            return true;
        }
        if (tag.starts_with("size=")) {
            std::string_view v = tag.substr(5);
            float n = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // The whole value must be a number, so "12px" is refused. Writing the test as !(n > 0)
            // refuses NaN as well.
            if (ec != std::errc() || end != v.data() + v.size() || !(n > 0) || n > 1000) return false;
            sizes.push_back(n);
            return true;
        }
        return false;
    };
    for (size_t i = 0; i < text.size();) {
        if (rich && text[i] == '<') {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            // Another '<' before the next '>' means this one opens no tag: in "a < b <b>c" the
            // first is shown and the second is applied.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || nextOpen > close) &&
                applyTag(text.substr(i + 1, close - i - 1))) {
                i = close + 1;
                continue;
            }
        }
        uint32_t cp = decodeUtf8(text, i);
        // Dropped so that "\r\n" makes one line break.
        if (cp == '\r') continue;
        out.push_back(StyledChar{cp, sizes.back(), colours.back(), boldDepth > 0});
    }
    return out;
}

TextLayout layoutText(const Fonts& fonts, const std::vector<StyledChar>& chars, float boxX, float boxY, float boxW,
                      float boxH, TextAlign align, float scale) {
    TextLayout out;
    if (chars.empty()) return out;
    auto px = [&](const StyledChar& c) { return c.size * scale; };
    // Kerning counts only towards a neighbour with the same face and size. Measuring and placing
    // both use this function, so line widths agree with pen positions.
    auto advance = [&](size_t i) {
        const StyledChar& c = chars[i];
        float a = fonts.face(c.bold).advance(px(c), c.codepoint);
        if (i + 1 < chars.size() && chars[i + 1].bold == c.bold && chars[i + 1].size == c.size)
            a += fonts.face(c.bold).kerning(px(c), c.codepoint, chars[i + 1].codepoint);
        return a;
    };

    // Break into lines of [begin, end) character ranges; spaces at a wrap are dropped.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    const float maxW = std::max(1.0f, boxW);
    size_t lineBegin = 0;
    float lineW = 0;
    size_t i = 0;
    // Reads `lineBegin` as it stands, so callers move it only after the call.
    auto finish = [&](size_t end, float w) { lines.push_back(Line{lineBegin, end, w}); };
    while (i < chars.size()) {
        if (chars[i].codepoint == '\n') {
            finish(i, lineW);
            // The break belongs to neither line; two in a row give an empty line, as does one at
            // the end.
            lineBegin = ++i;
            lineW = 0;
            continue;
        }
        if (chars[i].codepoint == ' ') {
            lineW += advance(i);
            ++i;
            continue;
        }
        // A word: up to the next space or line break.
        size_t wordEnd = i;
        float wordW = 0;
        while (wordEnd < chars.size() && chars[wordEnd].codepoint != ' ' && chars[wordEnd].codepoint != '\n')
            wordW += advance(wordEnd++);
        // With 60 used and a word of 50, a width of 100 wraps. The 0.01 absorbs rounding, and a
        // word at the line's very start does not wrap.
        if (lineW + wordW > maxW + 0.01f && i > lineBegin) {
            // Wrap before the word; the spaces before it are not part of either line.
            size_t trimmed = i;
            float trimmedW = lineW;
            while (trimmed > lineBegin && chars[trimmed - 1].codepoint == ' ') trimmedW -= advance(--trimmed);
            finish(trimmed, trimmedW);
            lineBegin = i;
            lineW = 0;
        }
        if (wordW > maxW + 0.01f) {
            // Too long for any line: break between characters.
            while (i < wordEnd) {
                float a = advance(i);
                // The `i > lineBegin` test puts at least one character on each line, so a box
                // narrower than a glyph still finishes.
                if (lineW + a > maxW + 0.01f && i > lineBegin) {
                    finish(i, lineW);
                    lineBegin = i;
                    lineW = 0;
                }
                lineW += a;
                ++i;
            }
            continue;
        }
        lineW += wordW;
        i = wordEnd;
    }
    finish(chars.size(), lineW);

    // Line heights follow the largest character on each line.
    std::vector<float> ascents(lines.size()), heights(lines.size());
    const float basePx = chars.front().size * scale;
    for (size_t l = 0; l < lines.size(); ++l) {
        float asc = 0, h = 0;
        for (size_t k = lines[l].begin; k < lines[l].end; ++k) {
            auto m = fonts.face(chars[k].bold).line(px(chars[k]));
            asc = std::max(asc, m.ascent);
            h = std::max(h, m.height());
        }
        // A line without characters takes its height from the label's first character in the
        // regular face, so blank lines keep their space.
        if (h == 0) {
            auto m = fonts.regular.line(basePx);
            asc = m.ascent, h = m.height();
        }
        ascents[l] = asc, heights[l] = h;
        out.height += h;
        out.width = std::max(out.width, lines[l].width);
    }
    out.lines = int(lines.size());
    // Text taller than the box sticks out equally at both ends: 60 in a box of 40 starts 10 above
    // it.
    float y = boxY + (boxH - out.height) / 2;
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& ln = lines[l];
        float x = boxX;
        if (align == TextAlign::Center) x = boxX + (boxW - ln.width) / 2;
        if (align == TextAlign::Right) x = boxX + boxW - ln.width;
        // Only the baseline is rounded to a whole pixel; x keeps its fraction so spacing stays
        // even.
        const float baseline = std::round(y + ascents[l]);
        for (size_t k = ln.begin; k < ln.end; ++k) {
            const StyledChar& c = chars[k];
            if (c.codepoint != ' ') out.glyphs.push_back(PlacedGlyph{x, baseline, px(c), c.codepoint, c.color, c.bold});
            x += advance(k);
        }
        y += heights[l];
    }
    return out;
}

}  // namespace sc::gl
