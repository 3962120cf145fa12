/*
 * Paints the UI tree through a UiPainter, depth first, so children land over their parent and
 * later siblings over earlier ones. drawScene starts a Walk at each root with a neutral Tint. On
 * the way down, visit multiplies group opacity into the Tint, sets the button states at each
 * enabled button, draws the object's own elements and then hands a copy of the Tint to the
 * children, so nothing leaks to siblings. Rectangles are in the 1280x720 reference units
 * throughout.
 */
#include "backends/gl/ui_scene_draw.hpp"

#include <algorithm>
#include <cmath>

#include "backends/gl/ui_tree.hpp"

namespace sc::gl {

namespace {

// Blends the three colour channels, t = 0 giving a and t = 1 giving b; the alpha stays a's.
Color mix(Color a, Color b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}
Color scaled(Color c, float f) { return Color{c.r * f, c.g * f, c.b * f, c.a}; }
Color grey(Color c) {
    float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return mix(c, Color{l, l, l, c.a}, 0.7f);
}

bool fullScreen(const ScreenRect& r) { return r.x <= 0 && r.y <= 0 && r.x + r.width >= 1280 && r.y + r.height >= 720; }

// A fifth of the shorter side, at most 18: a 200x50 button gets 10. A full-screen panel stays
// square, since rounded corners would show what lies behind it.
float cornerRadius(const ScreenRect& r) {
    if (fullScreen(r)) return 0;
    return std::min(18.0f, std::min(r.width, r.height) * 0.2f);
}

// An image whose edges lie on the reference screen's edges reaches the window's edges, so
// a full-screen panel also covers the letterbox margins.
ScreenRect bleed(const ScreenRect& r, const UiViewport& vp) {
    // The window's edges in reference units: a 1600x720 framebuffer at scale 1 has offsetX 160, so
    // left is -160 and right is 1440.
    const float left = vp.toReferenceX(0), top = vp.toReferenceY(0);
    const float right = vp.toReferenceX(float(vp.fbWidth)), bottom = vp.toReferenceY(float(vp.fbHeight));
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    // Each axis widens on its own and only when the rectangle spans it: a bar 1280 wide and 80
    // high gains the side margins but keeps its height.
    if (x0 <= 0 && x1 >= 1280) x0 = std::min(x0, left), x1 = std::max(x1, right);
    if (y0 <= 0 && y1 >= 720) y0 = std::min(y0, top), y1 = std::max(y1, bottom);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Whether a label sits on something of its own drawn behind it (a button, a panel), rather
// than straight over the world.
bool overOwnBackdrop(const Object& o) {
    // The search starts at the parent, so the caller has to check the object's own image. An
    // ancestor without a rectangle is passed over and does not end the search.
    for (const Object* p = o.parent(); p; p = p->parent()) {
        if (!p->rect) continue;
        for (const Image* img : p->getAll<Image>())
            if (img->isActiveAndEnabled() && img->color.a >= 0.5f) return true;
    }
    return false;
}

struct Walk {
    UiPainter& p;
    const ControlLooks& looks;
    Engine& engine;
    std::set<std::string>& warned;

    // State a button passes to its own elements.
    struct Tint {
        float alpha = 1;
        bool disabled = false, hovered = false, pressed = false;
        float dy = 0;  // a pressed button sinks a little
    };

    // One state wins, in the order disabled, pressed, hovered. Opacity multiplies in last: a
    // disabled colour of alpha 0.8 in a group at 0.5 ends at 0.8 * 0.55 * 0.5 = 0.22.
    Color tinted(Color c, const Tint& t) const {
        if (t.disabled) c = grey(c), c.a *= 0.55f;
        else if (t.pressed) c = scaled(c, 0.78f);
        else if (t.hovered) c = mix(c, Color::white(), 0.15f);
        c.a *= t.alpha;
        return c;
    }

    // A colour as the player's palette shows it.
    Color shown(Color c) const { return engine.presentation.colourSafe ? colourSafe(c) : c; }

    // Draws an image as its sprite, or as a rounded panel when it names none or the painter does
    // not know the name. The palette's colour is taken before the button's state shades it.
    void image(const Image& img, ScreenRect r, const Tint& t, bool clipped) {
        Color c = tinted(shown(img.color), t);
        if (c.a <= 0) return;
        if (!img.sprite.empty()) {
            if (p.sprite(img.sprite, r, c)) return;
            // insert reports true only the first time a name goes in, so a missing sprite costs
            // one log line and not one a frame.
            if (warned.insert(img.sprite).second)
                engine.log().warning("no sprite named '" + img.sprite + "' (image " + img.object().path() +
                                     "): drawn as a plain panel");
        }
        if (!clipped) r = bleed(r, p.viewport());
        const float fill = std::clamp(img.fillAmount, 0.0f, 1.0f);
        if (fill <= 0) return;
        // The bar fills from the left: a fill of 0.25 on a width of 200 paints the first 50. The
        // radius comes from the whole rectangle, so the corners do not change as the bar empties.
        p.rect(ScreenRect{r.x, r.y, r.width * fill, r.height}, c, cornerRadius(r));
    }

    void slider(const Slider& s, const ScreenRect& r, const Tint& t) {
        const float radius = r.height / 2;
        p.rect(r, tinted(Color{0, 0, 0, 0.5f}, t), radius);
        const float v = std::clamp(s.normalizedValue(), 0.0f, 1.0f);
        if (v > 0) {
            // The fill is never narrower than it is high, which leaves room for its round ends: a
            // 300x20 slider at 0.02 shows 20 units, not 6. At zero no fill is drawn.
            const float w = std::max(r.height, r.width * v);
            p.rect(ScreenRect{r.x, r.y, w, r.height}, tinted(Color{0.25f, 0.85f, 0.35f, 1}, t), radius);
            p.rect(ScreenRect{r.x + 2, r.y + 2, w - 4, r.height * 0.35f}, tinted(Color{1, 1, 1, 0.25f}, t), radius);
        }
    }

    // Draws one object and everything under it. The Tint arrives by value, so changes made here
    // reach the children only; clipped stays true for all that lies below a scroll view.
    void visit(const Object& o, Tint t, bool clipped) {
        if (!o.activeInHierarchy()) return;
        if (!looks.touchControls && isTouchControl(o)) return;
        for (const Group* g : o.getAll<Group>())
            if (g->enabled()) t.alpha *= g->alpha;
        // Opacity only multiplies downwards from here, so a group faded out hides its whole
        // subtree, the focus ring included.
        if (t.alpha <= 0.002f) return;

        const Button* button = o.get<Button>();
        if (button && button->enabled()) {
            // An enabled button sets these three states afresh, in place of those of a button
            // further up.
            t.disabled = looksDisabled(*button);
            t.hovered = looks.hovered == button;
            // The pressed look also needs the pointer over the button, so sliding off while
            // holding lifts it again.
            t.pressed = looks.pressed == button && t.hovered;
            if (t.pressed) t.dy = 3;
        }
        ScreenRect r{};
        // An object without a rectangle draws nothing itself, but its children are still visited.
        if (o.rect) {
            r = screenRect(o);
            r.y += t.dy;
            for (const Image* img : o.getAll<Image>())
                if (img->isActiveAndEnabled()) image(*img, r, t, clipped);
            for (const Slider* s : o.getAll<Slider>())
                if (s->isActiveAndEnabled()) slider(*s, r, t);
            for (const Text* text : o.getAll<Text>())
                if (text->isActiveAndEnabled()) {
                    TextStyle style;
                    const float scale = interfaceScaleOf(o);
                    style.fontSize = static_cast<int>(std::lround(static_cast<float>(text->fontSize) * scale));
                    style.color = t.disabled ? grey(text->color) : shown(text->color);
                    if (engine.presentation.highContrast && !o.get<Image>() && !overOwnBackdrop(o)) {
                        // A label straight over the world: a dark plate behind it, plain white on top.
                        p.rect(r, Color{0, 0, 0, 0.8f * t.alpha}, 6);
                        style.color = Color{1, 1, 1, 1};
                    }
                    // This comes after the high-contrast white is chosen, so that label still
                    // fades with its groups and dims when disabled.
                    style.color.a *= t.alpha * (t.disabled ? 0.6f : 1.0f);
                    style.align = text->align;
                    style.rich = text->richText;
                    // The unscaled size decides, so enlarging the interface does not turn small
                    // labels bold.
                    style.bold = text->fontSize >= 30;
                    p.text(r, text->text, style);
                }
        }
        const bool scrolls = o.rect && o.get<ScrollView>();
        // The clip starts after the scroll view's own elements are drawn and holds for its
        // children alone. Each push needs its pop, so no return may come between them.
        if (scrolls) p.pushClip(r);
        for (const Object* c : o.children()) visit(*c, t, clipped || scrolls);
        if (scrolls) p.popClip();
        // The ring follows the children and the pop, so the button's own content cannot cover it
        // and its own clip cannot cut it. A 200x50 button gets a white ring of 214x64 and a blue
        // one of 220x70 around it; the radii grow by the same steps (10, 17, 20) to keep the
        // corners parallel.
        if (button && button == looks.focused && o.rect) {
            const float grow = 7;
            ScreenRect ring{r.x - grow, r.y - grow, r.width + 2 * grow, r.height + 2 * grow};
            p.rect(ring, Color{1, 1, 1, 0.95f * t.alpha}, cornerRadius(r) + grow, 4);
            p.rect(ScreenRect{ring.x - 3, ring.y - 3, ring.width + 6, ring.height + 6},
                   Color{0.1f, 0.5f, 1, 0.8f * t.alpha}, cornerRadius(r) + grow + 3, 3);
        }
    }
};

}  // namespace

// The walk starts at the button's own object, so a group beside the button counts too. One enabled
// group that is not interactable is enough, whatever the groups nearer the button say; a
// switched-off group has no say.
bool looksDisabled(const Button& b) {
    if (!b.enabled() || !b.interactable) return true;
    for (const Object* p = &b.object(); p; p = p->parent())
        for (const Group* g : p->getAll<Group>())
            if (g->enabled() && !g->interactable) return true;
    return false;
}

void drawScene(UiPainter& painter, Engine& engine, const ControlLooks& looks, std::set<std::string>& warned) {
    Walk w{painter, looks, engine, warned};
    for (const Object* root : engine.roots()) w.visit(*root, Walk::Tint{}, false);
}

}  // namespace sc::gl
