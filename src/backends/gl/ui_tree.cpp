#include "backends/gl/ui_tree.hpp"

#include <algorithm>

namespace sc::gl {

namespace {

// The offset a scroll view gives its content, in reference pixels.
void scrollOffset(const ScrollView& view, const Object& viewObj, const Object& content, float* dx, float* dy) {
    *dx = *dy = 0;
    if (!viewObj.rect || !content.rect) return;
    const float spareW = std::max(0.0f, content.rect->width - viewObj.rect->width);
    const float spareH = std::max(0.0f, content.rect->height - viewObj.rect->height);
    *dx = -spareW * std::clamp(view.horizontalPosition, 0.0f, 1.0f);
    *dy = -spareH * (1 - std::clamp(view.verticalPosition, 0.0f, 1.0f));
}

// The scroll view whose content `o` is, if any.
const ScrollView* scrollOwning(const Object& o) {
    for (const Object* p = o.parent(); p; p = p->parent())
        if (const ScrollView* s = p->get<ScrollView>())
            if (s->content.get() == &o) return s;
    return nullptr;
}

bool takesTouches(const Object& o) {
    for (const Group* g : o.getAll<Group>())
        if (g->enabled() && !g->blocksTouches) return false;
    return true;
}

}  // namespace

bool isTouchControl(const Object& o) { return o.get<KeyControl>() != nullptr; }

ScreenRect placedRect(const Object& o) {
    ScreenRect parent = o.parent() ? placedRect(*o.parent()) : ScreenRect{};
    if (!o.rect) return parent;
    const UiRect& r = *o.rect;
    ScreenRect out{parent.x + r.anchorX * parent.width + r.x, parent.y + r.anchorY * parent.height + r.y, r.width,
                   r.height};
    if (const ScrollView* s = scrollOwning(o)) {
        float dx = 0, dy = 0;
        scrollOffset(*s, s->object(), o, &dx, &dy);
        out.x += dx, out.y += dy;
    }
    return out;
}

std::optional<ScreenRect> shownRect(const Object& o) {
    ScreenRect r = placedRect(o);
    float x0 = std::max(0.0f, r.x), y0 = std::max(0.0f, r.y);
    float x1 = std::min(1280.0f, r.x + r.width), y1 = std::min(720.0f, r.y + r.height);
    for (const Object* p = o.parent(); p; p = p->parent())
        if (p->get<ScrollView>() && p->rect) {
            ScreenRect v = placedRect(*p);
            x0 = std::max(x0, v.x), y0 = std::max(y0, v.y);
            x1 = std::min(x1, v.x + v.width), y1 = std::min(y1, v.y + v.height);
        }
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return ScreenRect{x0, y0, x1 - x0, y1 - y0};
}

TouchHit touchAt(Engine& engine, float x, float y) {
    Object* target = nullptr;
    ScrollView* scroll = nullptr;
    int targetOrder = -1, scrollOrder = -1, order = 0;
    auto visit = [&](auto& self, Object& o) -> void {
        if (!o.activeInHierarchy() || !takesTouches(o)) return;
        ++order;
        bool inside = false;
        if (o.rect) {
            auto shown = shownRect(o);
            inside = shown && shown->contains(x, y);
            bool catches = false;
            for (const Image* img : o.getAll<Image>())
                if (img->isActiveAndEnabled() && img->catchesTouches && img->color.a > 0) catches = true;
            if (const Button* b = o.get<Button>(); b && b->enabled()) catches = true;
            if (inside && catches) target = &o, targetOrder = order;
            if (inside)
                if (ScrollView* s = o.get<ScrollView>(); s && s->isActiveAndEnabled()) scroll = s, scrollOrder = order;
        }
        // Nothing of a scroll view's content is reachable outside its viewport.
        if (o.rect && !inside && o.get<ScrollView>()) return;
        for (Object* c : o.children()) self(self, *c);
    };
    for (Object* root : engine.roots()) visit(visit, *root);

    TouchHit hit;
    hit.target = target;
    if (scroll) {
        bool ancestor = false;
        for (const Object* p = target; p; p = p->parent())
            if (p == &scroll->object()) ancestor = true;
        if (ancestor || scrollOrder > targetOrder) hit.scroll = scroll;
    }
    for (Object* p = target; p; p = p->parent())
        if (Button* b = p->get<Button>()) {
            if (b->whyNotClickable().empty()) hit.button = b;
            break;
        }
    return hit;
}

void scrollViewBy(ScrollView& view, float dx, float dy) {
    const Object& o = view.object();
    const Object* content = view.content.get();
    if (!o.rect || !content || !content->rect) return;
    const float spareW = content->rect->width - o.rect->width;
    const float spareH = content->rect->height - o.rect->height;
    if (view.horizontal && spareW > 0)
        view.horizontalPosition = std::clamp(view.horizontalPosition + dx / spareW, 0.0f, 1.0f);
    if (view.vertical && spareH > 0)
        view.verticalPosition = std::clamp(view.verticalPosition - dy / spareH, 0.0f, 1.0f);
}

}  // namespace sc::gl
