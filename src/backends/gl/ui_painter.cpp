/*
 * Converts shapes, text and clip rectangles from reference coordinates to framebuffer pixels and
 * passes them to the batch. The viewport given to begin() places what is drawn until the next
 * begin(), so it has to come first in a frame. Text is parsed into styled characters, laid out in
 * pixels, shrunk if it does not fit, and sent as glyph quads from the atlas.
 */
#include "backends/gl/ui_painter.hpp"

#include <algorithm>
#include <cmath>

#include "backends/gl/ui_text.hpp"

namespace sc::gl {

namespace {
// Lines a label would have with one word on each (more means a word was broken).
int countWords(const std::vector<StyledChar>& chars) {
    // A word counts at its first character, so repeated, leading or trailing spaces add nothing.
    int words = 0;
    bool inWord = false;
    for (const StyledChar& c : chars) {
        const bool space = c.codepoint == ' ' || c.codepoint == '\n';
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}
}  // namespace

// The largest 1280x720 area that fits, centred. A 1920x1200 window gives a scale of 1.5 and
// margins of 60 pixels above and below. An empty window returns with only its size filled in.
UiViewport fitReference(int fbWidth, int fbHeight) {
    UiViewport v;
    v.fbWidth = fbWidth, v.fbHeight = fbHeight;
    if (fbWidth <= 0 || fbHeight <= 0) return v;
    v.scale = std::min(float(fbWidth) / 1280.0f, float(fbHeight) / 720.0f);
    v.offsetX = std::round((float(fbWidth) - 1280.0f * v.scale) / 2);
    v.offsetY = std::round((float(fbHeight) - 720.0f * v.scale) / 2);
    return v;
}

UiPainter::UiPainter(const std::filesystem::path& fontDir)
    : fonts_(std::make_unique<Fonts>(fontDir)), atlas_(*fonts_) {
    batch_.setGlyphTexture(atlas_.texture());
}

UiPainter::~UiPainter() = default;

void UiPainter::begin(const UiViewport& viewport) {
    viewport_ = viewport;
    clips_.clear();
    batch_.begin(viewport.fbWidth, viewport.fbHeight);
}

void UiPainter::end() { batch_.end(); }

void UiPainter::rect(const ScreenRect& r, Color c, float radius, float border) {
    const float s = viewport_.scale;
    // A ring is kept at least one pixel wide so that a small window does not lose it; a border of
    // 0 stays 0, which means filled.
    batch_.roundedRect(viewport_.toPixelX(r.x), viewport_.toPixelY(r.y), r.width * s, r.height * s, radius * s, c,
                       border > 0 ? std::max(1.0f, border * s) : 0);
}

void UiPainter::pixelRect(float x, float y, float w, float h, Color c) { batch_.roundedRect(x, y, w, h, 0, c); }

void UiPainter::triangle(Point a, Point b, Point c, Color col) {
    auto px = [&](Point p) { return Point{viewport_.toPixelX(p.x), viewport_.toPixelY(p.y)}; };
    batch_.triangle(px(a), px(b), px(c), col);
}

// A square whose corner radius is half its side.
void UiPainter::circle(float cx, float cy, float radius, Color c, float border) {
    rect(ScreenRect{cx - radius, cy - radius, radius * 2, radius * 2}, c, radius, border);
}

void UiPainter::text(const ScreenRect& r, std::string_view s, const TextStyle& style) {
    if (s.empty() || style.color.a <= 0) return;
    const float scale = viewport_.scale;
    std::vector<StyledChar> chars = parseRichText(s, style.rich, float(style.fontSize), style.color, style.bold);
    const float boxX = viewport_.toPixelX(r.x), boxY = viewport_.toPixelY(r.y), boxW = r.width * scale,
                boxH = r.height * scale;
    TextLayout layout = layoutText(*fonts_, chars, boxX, boxY, boxW, boxH, style.align, scale);
    // A label too big for its box shrinks until it fits (down to half its size), rather
    // than spilling over its neighbours or breaking a word.
    auto fits = [&](const TextLayout& l) {
        // More lines than words means a word was broken. Half a pixel of height is forgiven for
        // rounding.
        return l.height <= boxH + 0.5f && l.lines <= std::max<int>(1, countWords(chars));
    };
    // Each try scales the original sizes, not the previous try's: 0.92, 0.84 and so on down to
    // 0.52. If none fits, the last layout is drawn anyway.
    for (float shrink = 0.92f; !fits(layout) && shrink > 0.5f; shrink -= 0.08f) {
        std::vector<StyledChar> smaller = chars;
        for (StyledChar& c : smaller) c.size *= shrink;
        layout = layoutText(*fonts_, smaller, boxX, boxY, boxW, boxH, style.align, scale);
    }
    auto draw = [&](float dx, float dy, bool shadow) {
        for (const PlacedGlyph& g : layout.glyphs) {
            const FontAtlas::Glyph& a = atlas_.glyph(g.bold, int(std::lround(g.px)), g.codepoint);
            if (a.width == 0) continue;
            Color c = g.color;
            if (shadow) c = Color{0, 0, 0, g.color.a * 0.45f};
            const float x = std::round(g.x) + float(a.offsetX) + dx, y = g.y + float(a.offsetY) + dy;
            batch_.glyph(x, y, float(a.width), float(a.height), a.u0, a.v0, a.u1, a.v1, c);
        }
    };
    if (style.shadow) {
        // At size 28 and scale 1.5 this is 2.52, rounded to 3, so the shadow lies 1.5 pixels right
        // and 3 down. It is drawn first, to end up under the letters.
        const float off = std::max(1.0f, std::round(float(style.fontSize) * scale * 0.06f));
        draw(off * 0.5f, off, true);
    }
    draw(0, 0, false);
}

void UiPainter::pushClip(const ScreenRect& r) {
    PixelRect p{viewport_.toPixelX(r.x), viewport_.toPixelY(r.y), viewport_.toPixelX(r.x + r.width),
                viewport_.toPixelY(r.y + r.height)};
    // Stored already intersected, so popClip() only has to put back the entry below.
    if (!clips_.empty()) p = p.intersect(clips_.back());
    clips_.push_back(p);
    batch_.setClip(p);
}

void UiPainter::popClip() {
    // A pop without a matching push is ignored.
    if (clips_.empty()) return;
    clips_.pop_back();
    if (clips_.empty()) batch_.clearClip();
    else batch_.setClip(clips_.back());
}

}  // namespace sc::gl
