// The sprites the scenes name, drawn from shapes so they stay sharp at any size.
#include <algorithm>
#include <cmath>
#include <functional>

#include "backends/gl/ui_painter.hpp"

namespace sc::gl {

namespace {

// Multiplies the colour channels by `f` and keeps alpha. The clamp holds each channel within 0 to
// 1, so a factor above 1 brightens up to full; 0.5 at 0.72 gives 0.36.
Color shade(Color c, float f) { return Color{std::clamp(c.r * f, 0.f, 1.f), std::clamp(c.g * f, 0.f, 1.f), std::clamp(c.b * f, 0.f, 1.f), c.a}; }
// Replaces alpha outright, so callers that want a fixed colour to fade with the tint pass the
// tint's own alpha or a multiple of it.
Color withAlpha(Color c, float a) { return Color{c.r, c.g, c.b, a}; }

// The largest square centred in `r`, shrunk by `f`.
ScreenRect square(const ScreenRect& r, float f) {
    float s = std::min(r.width, r.height) * f;
    return {r.x + (r.width - s) / 2, r.y + (r.height - s) / 2, s, s};
}

// Layers discs from back to front: dark rim, face, inner ring, then a highlight up and to the
// left. Reordering them would bury the smaller ones.
void coin(UiPainter& p, const ScreenRect& r, Color c) {
    ScreenRect q = square(r, 1);
    float cx = q.x + q.width / 2, cy = q.y + q.height / 2, rad = q.width / 2;
    p.circle(cx, cy, rad, shade(c, 0.72f));
    p.circle(cx, cy, rad * 0.86f, c);
    p.circle(cx, cy, rad * 0.62f, shade(c, 0.8f), rad * 0.07f);
    p.circle(cx - rad * 0.3f, cy - rad * 0.32f, rad * 0.16f, withAlpha(Color::white(), 0.55f * c.a));
}

void lockIcon(UiPainter& p, const ScreenRect& r, Color c) {
    ScreenRect q = square(r, 1);
    float s = q.width;
    // Shackle: a ring whose lower half hides behind the body.
    p.rect(ScreenRect{q.x + s * 0.25f, q.y + s * 0.06f, s * 0.5f, s * 0.56f}, c, s * 0.25f, s * 0.09f);
    // The body starts at 0.42 of the side while the shackle reaches down to 0.62, and that overlap
    // is what closes the ring.
    ScreenRect body{q.x + s * 0.16f, q.y + s * 0.42f, s * 0.68f, s * 0.52f};
    p.rect(body, c, s * 0.08f);
    Color hole = shade(c, 0.35f);
    p.circle(q.x + s * 0.5f, q.y + s * 0.62f, s * 0.07f, hole);
    p.rect(ScreenRect{q.x + s * 0.475f, q.y + s * 0.64f, s * 0.05f, s * 0.16f}, hole, s * 0.02f);
}

void lock(UiPainter& p, const ScreenRect& r, Color c) {
    // A translucent lock image covers what it locks (a level or mode button) and shows
    // the padlock on top; an opaque one is the padlock itself.
    if (c.a < 0.99f) {
        // The cover's corners are a fifth of the shorter side, up to 18: a side of 60 gives 12, a
        // side of 200 gives 18 and not 40.
        const float s = std::min(r.width, r.height);
        p.rect(r, c, std::min(18.0f, s * 0.2f));
        // In the corner, so the label under the cover can still be read.
        const float icon = s * 0.34f;
        // White and 0.3 more opaque than the cover, so it stands out: a cover at 0.5 gets a
        // padlock at 0.8.
        lockIcon(p, ScreenRect{r.x + r.width - icon - s * 0.06f, r.y + s * 0.06f, icon, icon},
                 withAlpha(Color::white(), std::min(1.0f, c.a + 0.3f)));
        return;
    }
    lockIcon(p, r, c);
}

// The line is 5% of the shorter side but at least 3 thick, so it stays visible on small buttons: a
// side of 40 would give 2 and gets 3.
void selectionFrame(UiPainter& p, const ScreenRect& r, Color c) {
    p.rect(r, c, std::min(r.width, r.height) * 0.14f, std::max(3.0f, std::min(r.width, r.height) * 0.05f));
}

// A chevron pointing along (dx, dy).
void arrow(UiPainter& p, const ScreenRect& r, Color c, float dx, float dy) {
    ScreenRect q = square(r, 0.8f);
    float cx = q.x + q.width / 2, cy = q.y + q.height / 2, h = q.width / 2;
    Point tip{cx + dx * h, cy + dy * h};
    // The back corners sit 0.6h behind the centre and h to either side, along the perpendicular
    // (-dy, dx). For (1, 0) they are (cx - 0.6h, cy + h) and (cx - 0.6h, cy - h). (dx, dy) must
    // have length 1.
    Point back1{cx - dx * h * 0.6f - dy * h, cy - dy * h * 0.6f + dx * h};
    Point back2{cx - dx * h * 0.6f + dy * h, cy - dy * h * 0.6f - dx * h};
    p.triangle(tip, back1, back2, c);
}

void car(UiPainter& p, const ScreenRect& r, Color c) {
    float w = r.width, h = r.height;
    // Keeps a 2.2 to 1 shape inside any box: 220x50 gives a car 110 wide and 50 high, moved in by
    // 55 on the left.
    float s = std::min(w, h * 2.2f);
    float x = r.x + (w - s) / 2, y = r.y + (h - s / 2.2f) / 2, ch = s / 2.2f;
    // Cabin and windows come first because the body, starting at 0.42 of the height, covers their
    // lower edges. The wheels go over the body.
    p.rect(ScreenRect{x + s * 0.25f, y + ch * 0.08f, s * 0.45f, ch * 0.45f}, shade(c, 0.75f), ch * 0.15f);
    p.rect(ScreenRect{x + s * 0.32f, y + ch * 0.16f, s * 0.15f, ch * 0.3f}, withAlpha(Color{0.7f, 0.85f, 1, 1}, c.a), ch * 0.05f);
    p.rect(ScreenRect{x + s * 0.5f, y + ch * 0.16f, s * 0.15f, ch * 0.3f}, withAlpha(Color{0.7f, 0.85f, 1, 1}, c.a), ch * 0.05f);
    p.rect(ScreenRect{x, y + ch * 0.42f, s, ch * 0.36f}, c, ch * 0.14f);
    Color tyre = withAlpha(Color{0.08f, 0.08f, 0.08f, 1}, c.a);
    for (float fx : {0.22f, 0.78f}) {
        p.circle(x + s * fx, y + ch * 0.78f, ch * 0.2f, tyre);
        p.circle(x + s * fx, y + ch * 0.78f, ch * 0.09f, withAlpha(Color{0.7f, 0.7f, 0.72f, 1}, c.a));
    }
}

void star(UiPainter& p, const ScreenRect& r, Color c) {
    ScreenRect q = square(r, 1);
    float cx = q.x + q.width / 2, cy = q.y + q.height / 2 + q.height * 0.04f, outer = q.width / 2, inner = outer * 0.42f;
    constexpr float kPi = 3.14159265f;
    Point pts[10];
    // Starts straight up, as y grows downwards, and turns 36 degrees a step; even points lie on
    // the outer radius, odd ones on the inner.
    for (int i = 0; i < 10; ++i) {
        float a = -kPi / 2 + float(i) * kPi / 5;
        float rad = i % 2 ? inner : outer;
        pts[i] = {cx + std::cos(a) * rad, cy + std::sin(a) * rad};
    }
    // The outline is concave, so it is filled as a fan from the centre. The modulo joins point 9
    // back to point 0.
    for (int i = 0; i < 10; ++i) p.triangle(Point{cx, cy}, pts[i], pts[(i + 1) % 10], c);
}

void pause(UiPainter& p, const ScreenRect& r, Color c) {
    ScreenRect q = square(r, 0.6f);
    p.rect(ScreenRect{q.x + q.width * 0.12f, q.y, q.width * 0.26f, q.height}, c, q.width * 0.06f);
    p.rect(ScreenRect{q.x + q.width * 0.62f, q.y, q.width * 0.26f, q.height}, c, q.width * 0.06f);
}

void flame(UiPainter& p, const ScreenRect& r, Color c) {
    ScreenRect q = square(r, 0.9f);
    float cx = q.x + q.width / 2, s = q.width;
    p.circle(cx, q.y + s * 0.66f, s * 0.28f, c);
    // The base is 0.27 to each side at height 0.6, nearly the circle's half width there (about
    // 0.273), so tip and bulb join without a step.
    p.triangle(Point{cx, q.y}, Point{cx - s * 0.27f, q.y + s * 0.6f}, Point{cx + s * 0.27f, q.y + s * 0.6f}, c);
    p.circle(cx, q.y + s * 0.72f, s * 0.14f, withAlpha(Color{1, 0.95f, 0.6f, 1}, c.a));
}

}  // namespace

bool UiPainter::sprite(std::string_view name, const ScreenRect& r, Color c) {
    using Draw = std::function<void(UiPainter&, const ScreenRect&, Color)>;
    struct Entry {
        std::string_view name;
        Draw draw;
    };
    // Built on the first call and kept. The lambdas fix an arrow's direction so that it fits the
    // same signature as the other shapes.
    static const Entry sprites[] = {
        {"coin", coin},
        {"lock", lock},
        {"selection_frame", selectionFrame},
        {"arrow_left", [](UiPainter& p, const ScreenRect& box, Color col) { arrow(p, box, col, -1, 0); }},
        {"arrow_right", [](UiPainter& p, const ScreenRect& box, Color col) { arrow(p, box, col, 1, 0); }},
        {"arrow_up", [](UiPainter& p, const ScreenRect& box, Color col) { arrow(p, box, col, 0, -1); }},
        {"arrow_down", [](UiPainter& p, const ScreenRect& box, Color col) { arrow(p, box, col, 0, 1); }},
        {"car", car},
        {"star", star},
        {"pause", pause},
        {"nitro", flame},
    };
    // The nitro's screen-edge glow is the world renderer's: the image only says when it shows.
    if (name == "vignette") return true;
    for (const Entry& e : sprites)
        if (e.name == name) {
            e.draw(*this, r, c);
            return true;
        }
    // Nothing has been drawn at this point, so the caller is free to draw something else instead.
    return false;
}

}  // namespace sc::gl
