#include "platform/ui.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine.hpp"

namespace sc {

void Slider::setValue(float v) {
    if (v < minValue) v = minValue;
    if (v > maxValue) v = maxValue;
    if (wholeNumbers) v = std::round(v);
    // A listener that sets the same value again stops here, so it cannot start an endless round of
    // calls.
    if (v == value_) return;
    value_ = v;
    // Each listener gets the v of this call, even if an earlier listener has called setValue and
    // moved value_ on.
    for (size_t i = 0; i < onValueChanged.size(); ++i) onValueChanged[i](v);
}

float Slider::normalizedValue() const {
    // Equal bounds read as 0 to avoid dividing by zero. With bounds 2 and 6, a value of 3 gives
    // 0.25.
    return maxValue == minValue ? 0.0f : (value_ - minValue) / (maxValue - minValue);
}

void Button::addListener(std::string description, std::function<void()> call) {
    listeners_.push_back(Listener{std::move(description), std::move(call)});
}

std::optional<ScreenRect> ScreenRect::intersect(const ScreenRect& o) const {
    const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
    // Edges that merely touch are no overlap: spans 0..10 and 10..20 give nullopt.
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return ScreenRect{x0, y0, x1 - x0, y1 - y0};
}

float ScrollView::scrollableWidth() const {
    const Object* c = content.get();
    if (!horizontal || !c || !c->rect || !object().rect) return 0;
    // Content 500 wide in a view 300 wide can travel 200; content narrower than the view cannot
    // travel.
    return std::max(0.0f, c->rect->width - object().rect->width);
}

float ScrollView::scrollableHeight() const {
    const Object* c = content.get();
    if (!vertical || !c || !c->rect || !object().rect) return 0;
    return std::max(0.0f, c->rect->height - object().rect->height);
}

float ScrollView::offsetX() const { return -std::clamp(horizontalPosition, 0.0f, 1.0f) * scrollableWidth(); }
// Vertical runs the other way from horizontal: 1 is the top with no offset. With a travel of 200,
// a position of 0.75 gives -50.
float ScrollView::offsetY() const { return -(1 - std::clamp(verticalPosition, 0.0f, 1.0f)) * scrollableHeight(); }

void ScrollView::scrollBy(float dx, float dy) {
    // Both axes move the content by the given distance, though the signs differ. With a travel of
    // 200, dx = 50 takes 0.5 to 0.25, and offsetX goes from -100 to -50. The test above zero
    // guards the division.
    if (const float w = scrollableWidth(); w > 0) horizontalPosition = std::clamp(horizontalPosition - dx / w, 0.0f, 1.0f);
    if (const float h = scrollableHeight(); h > 0) verticalPosition = std::clamp(verticalPosition + dy / h, 0.0f, 1.0f);
}

namespace {

// A rectangle and the scale its children are laid out at.
struct Placed {
    ScreenRect rect;
    float scale = 1;
    bool scaled = false;  // the interface scale took hold here or above (if only at 1, as no room was left)
};

// One axis of an element scaled by `k` inside its parent's span [from, from + span): an
// element in the first third keeps its distance to the near edge in proportion, one in the
// last third to the far edge, one in the middle to the centre; then it is kept inside.
void scaleAxis(float& pos, float& size, float from, float span, float k) {
    const float centre = pos + size / 2 - from;
    const float grown = size * k;
    if (centre < span / 3)
        pos = from + (pos - from) * k;
    else if (centre > span * 2 / 3)
        pos = from + span - (from + span - (pos + size)) * k - grown;
    else
        pos = from + span / 2 + (centre - span / 2) * k - grown / 2;
    size = grown;
    if (size <= span) pos = std::clamp(pos, from, from + span - size);
}

// Where an element of the scaled level lies at scale 1, on its parent's screen rectangle.
ScreenRect unscaled(const UiRect& r, const ScreenRect& p) {
    return {p.x + r.anchorX * p.width + r.x, p.y + r.anchorY * p.height + r.y, r.width, r.height};
}

bool smallerThan(const UiRect& r, const ScreenRect& p) { return r.width < p.width || r.height < p.height; }

// The line of siblings `o` stands in along one axis (across: a row, the siblings its height
// overlaps; else a column): the run of them with no gap wider than a quarter of the parent
// between neighbours (the two clusters of a level's driving buttons, at either side, are
// two lines). Dialogues stand alone. A line grows by the interface scale as one, as far as
// it still fits in its parent, so its members keep their order and their gaps.
struct Line {
    float from = 0, to = 0;  // the line's extent along the axis, at scale 1
    float scale = 1;
};
Line lineOf(const Object& o, const ScreenRect& p, float ui, bool across) {
    auto along = [across](const ScreenRect& r) { return across ? std::pair{r.x, r.x + r.width} : std::pair{r.y, r.y + r.height}; };
    auto other = [across](const ScreenRect& r) { return across ? std::pair{r.y, r.y + r.height} : std::pair{r.x, r.x + r.width}; };
    const ScreenRect me = unscaled(*o.rect, p);
    const float span = across ? p.width : p.height;
    std::vector<std::pair<float, float>> spans{along(me)};
    if (!o.get<Modal>() && o.parent()) {
        const auto [lo, hi] = other(me);
        for (const Object* s : o.parent()->children()) {
            if (s == &o || !s->rect || !s->activeSelf() || s->get<Modal>() || !smallerThan(*s->rect, p)) continue;
            const ScreenRect r = unscaled(*s->rect, p);
            if (other(r).first >= hi || other(r).second <= lo) continue;
            spans.push_back(along(r));
        }
    }
    std::sort(spans.begin(), spans.end());
    const auto mine = along(me);
    Line line{spans[0].first, spans[0].second, ui};
    bool found = false;
    for (size_t i = 1; i <= spans.size(); ++i) {
        const bool breaks = i == spans.size() || spans[i].first - line.to > span / 4;
        if (breaks) {
            if (mine.first >= line.from && mine.second <= line.to) {
                found = true;
                break;
            }
            if (i < spans.size()) line.from = spans[i].first, line.to = spans[i].second;
        } else {
            line.to = std::max(line.to, spans[i].second);
        }
    }
    if (!found) line.from = mine.first, line.to = mine.second;
    if (ui > 1 && line.to > line.from) line.scale = std::clamp(0.96f * span / (line.to - line.from), 1.0f, ui);
    return line;
}

Placed place(const Object& o) {
    Placed parent = o.parent() ? place(*o.parent()) : Placed{};
    if (!o.rect) return parent;
    const UiRect& r = *o.rect;
    const float k = parent.scale;
    const ScreenRect& p = parent.rect;
    Placed s{{p.x + r.anchorX * p.width + r.x * k, p.y + r.anchorY * p.height + r.y * k, r.width * k, r.height * k},
             k, parent.scaled};
    for (const Object* a = o.parent(); a; a = a->parent())
        if (const ScrollView* view = a->get<ScrollView>(); view && view->content.get() == &o) {
            s.rect.x += view->offsetX() * k;
            s.rect.y += view->offsetY() * k;
            break;
        }
    // The interface scale takes hold at the first element smaller than its parent (a
    // button on a screen, a dialogue's box on its backdrop): everything inside it grows
    // with it, so what is drawn and what a touch finds stay one. Its row places it across,
    // its column down; it grows by the smaller of their scales, centred in its place.
    const float ui = o.engine().presentation.uiScale;
    if (!parent.scaled && ui != 1 && smallerThan(r, p)) {
        const Line row = lineOf(o, p, ui, true), column = lineOf(o, p, ui, false);
        const float grow = std::min(row.scale, column.scale);
        float x = row.from, w = row.to - row.from;
        scaleAxis(x, w, p.x, p.width, row.scale);
        float y = column.from, h = column.to - column.from;
        scaleAxis(y, h, p.y, p.height, column.scale);
        s.rect.x = x + (s.rect.x - row.from) * row.scale + r.width * (row.scale - grow) / 2;
        s.rect.y = y + (s.rect.y - column.from) * column.scale + r.height * (column.scale - grow) / 2;
        s.rect.width = r.width * grow;
        s.rect.height = r.height * grow;
        s.scale = grow;
        s.scaled = true;
    }
    return s;
}

}  // namespace

ScreenRect screenRect(const Object& o) { return place(o).rect; }

float interfaceScaleOf(const Object& o) { return place(o).scale; }

namespace {

// A scroll view shows what lies under it only inside its own rectangle.
bool clips(const Object& o) { return o.rect && o.get<ScrollView>(); }

}  // namespace

std::optional<ScreenRect> visibleRect(const Object& o) {
    std::optional<ScreenRect> r = screenRect(o).intersect(ScreenRect{});
    for (const Object* a = o.parent(); a && r; a = a->parent())
        if (clips(*a)) r = r->intersect(screenRect(*a));
    return r;
}

namespace {

bool takesTouches(const Object& o) {
    // One enabled group that lets touches through is enough to refuse, and touchTarget then skips
    // the whole subtree.
    for (const Group* g : o.getAll<Group>())
        if (g->enabled() && !g->blocksTouches) return false;
    return true;
}

bool catchesTouches(const Object& o) {
    if (!o.rect) return false;
    for (const Image* img : o.getAll<Image>())
        if (img->isActiveAndEnabled() && img->catchesTouches && img->color.a > 0) return true;
    for (const Button* b : o.getAll<Button>())
        if (b->isActiveAndEnabled()) return true;
    return false;
}

bool isWithin(const Object& o, const Object& ancestor) {
    for (const Object* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

template <class Visit>
void walk(Engine& engine, Visit&& visit) {
    // The lambda receives itself as self because it cannot name itself. Parents come before
    // children, and a false from visit prunes the subtree.
    auto step = [&](auto& self, Object& o) -> void {
        if (!o.activeInHierarchy() || !visit(o)) return;
        for (Object* c : o.children()) self(self, *c);
    };
    for (Object* root : engine.roots()) step(step, *root);
}

}  // namespace

// Switching its own flag off keeps the dialogue from reappearing when the screen above it is shown
// again.
void Modal::onDisabled() {
    Object& o = object();
    // Hidden with its screen (not closed by itself, nor switched off as a component).
    if (!o.destroyed() && o.activeSelf() && !o.activeInHierarchy()) o.setActive(false);
}

Object* topModal(Engine& engine) {
    Object* top = nullptr;
    walk(engine, [&](Object& o) {
        // Later matches replace earlier ones, so a nested or later dialogue is the top one.
        for (const Modal* m : o.getAll<Modal>())
            if (m->isActiveAndEnabled()) top = &o;
        return true;
    });
    return top;
}

Object* touchTarget(Engine& engine, float x, float y) {
    Object* modal = topModal(engine);
    Object* hit = nullptr;
    walk(engine, [&](Object& o) {
        if (!takesTouches(o)) return false;
        // The dialogue is taken without testing the point, so a touch beside it still lands on it.
        // Objects visited afterwards, such as its own children, can replace it.
        if (&o == modal) {
            hit = &o;  // everything drawn before it is out of reach
        } else if (catchesTouches(o)) {
            if (std::optional<ScreenRect> v = visibleRect(o); v && v->contains(x, y)) hit = &o;
        }
        return true;
    });
    return hit;
}

Button* buttonAt(Engine& engine, float x, float y) {
    // Climbing from the target lets a touch on an image inside a button find that button.
    for (Object* o = touchTarget(engine, x, y); o; o = o->parent())
        if (Button* b = o->get<Button>()) return b;
    return nullptr;
}

std::string Button::whyNotClickable() const {
    const Object& o = object();
    const std::string me = "the button '" + o.path() + "'";
    if (o.destroyed()) return me + " is destroyed";
    if (!o.activeInHierarchy()) return me + " is not active in the hierarchy";
    if (!enabled()) return me + " is disabled";
    if (!interactable) return me + " is not interactable";
    for (const Object* p = &o; p; p = p->parent())
        for (const Group* g : p->getAll<Group>())
            if (g->enabled() && (!g->interactable || !g->blocksTouches))
                return "the group '" + p->path() + "' does not take touches";
    const Object* modal = topModal(o.engine());
    auto underModal = [&] { return me + " is under the modal dialogue '" + modal->path() + "'"; };
    if (!o.rect) {
        // Nothing to aim at: only a modal dialogue keeps it from a touch.
        if (modal && !isWithin(o, *modal)) return underModal();
        return {};
    }
    // This repeats the clipping of visibleRect step by step, so that the message can name the view
    // that hides the button.
    std::optional<ScreenRect> visible = screenRect(o).intersect(ScreenRect{});
    if (!visible) return me + " is off screen";
    for (const Object* a = o.parent(); a; a = a->parent())
        if (clips(*a) && !(visible = visible->intersect(screenRect(*a))))
            return me + " is outside the visible part of '" + a->path() + "'";
    // The aim is the centre of the visible part: a button spanning -40..60 is tried at 30.
    const float cx = visible->x + visible->width / 2, cy = visible->y + visible->height / 2;
    const Object* target = touchTarget(o.engine(), cx, cy);
    // The nearest button at or above the target decides, so another button nested inside this one
    // takes the touch.
    for (const Object* t = target; t; t = t->parent())
        if (const Button* b = t->get<Button>()) {
            if (b == this) return {};
            break;
        }
    if (modal && target && isWithin(*target, *modal) && !isWithin(o, *modal)) return underModal();
    if (target) return me + " is covered by '" + target->path() + "'";
    return me + " is not reached by a touch";
}

bool Button::click() {
    if (!whyNotClickable().empty()) return false;
    // The watcher is told first, because a listener may destroy this button.
    if (ClickWatcher* watcher = engine().service<ClickWatcher>()) watcher->clicked(*this);
    // A listener may add or remove listeners (or destroy the button): run a copy.
    auto calls = listeners_;
    for (auto& l : calls) l.call();
    return true;
}

}  // namespace sc
