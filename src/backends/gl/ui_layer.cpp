/*
 * Turns pointer, wheel and focus-key input into clicks, scrolls and held keys on the engine's UI
 * objects, and draws those objects with the toast, adverts and overlay on top. The input methods
 * convert to reference coordinates, find what was hit and record it in the shared Impl; update()
 * then moves flung lists on, and draw() shows the recorded hover, press and focus. A full-screen
 * advert is asked first and keeps input from the screens behind it. draw() also stores the
 * viewport that later pointer events are converted with.
 */
#include "backends/gl/ui_layer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backends/gl/ad_overlay.hpp"
#include "backends/gl/ui_device.hpp"
#include "backends/gl/ui_painter.hpp"
#include "backends/gl/ui_scene_draw.hpp"
#include "backends/gl/ui_tree.hpp"
#include "platform/ads.hpp"
#include "platform/ui.hpp"

namespace sc::gl {

namespace {
// A press that moves further than this (reference pixels) over a scroll view drags it.
constexpr float kDragThreshold = 12;
// Reference pixels one wheel notch scrolls.
constexpr float kWheelStep = 120;
// A flung scroll view keeps this share of its speed after one second.
constexpr float kDecelerationPerSecond = 0.135f;
// Reference pixels per second; a slower fling ends.
constexpr float kStopSpeed = 8;
constexpr float kToastFade = 0.25f;
}  // namespace

// State shared by the input methods, update() and draw(). Positions are in reference pixels,
// speeds in reference pixels per second, and a heldKey of -1 means no key is down.
struct UiLayer::Impl {
    Engine& engine;
    UiPainter painter;
    DesktopDevice device;
    std::optional<AdOverlay> ads;
    UiViewport viewport;
    std::function<void(UiPainter&)> overlay;

    bool touchControls = true;
    bool showFocus = false;
    Ref<Button> focused, hovered, pressed;
    Ref<Object> pressedObject;
    Ref<Object> modalSeen;  // the dialogue that last took the focus
    int heldKey = -1;

    // Pointer and scrolling.
    bool pointerIsDown = false;
    float downX = 0, downY = 0, lastX = 0, lastY = 0;
    Ref<ScrollView> dragCandidate, dragging, flung;
    float dragAccumX = 0, dragAccumY = 0;
    float velocityX = 0, velocityY = 0;
    int lastDrawCalls = 0;
    std::set<std::string> warnedSprites;

    Impl(Engine& e, const std::filesystem::path& contentDir)
        : engine(e), painter(locateFonts(contentDir)), device(e.device(), "xdg-open", [&e](const std::string& line) {
              e.toast().showLong(line, e.time().unscaledTime());
          }) {
        if (AdScreen* screen = e.service<AdScreen>()) ads.emplace(*screen);
    }

    // Uses the viewport of the last draw(). Before the first one, or after one with no width, a
    // 1280x720 window is assumed so that input still gets coordinates.
    Point toReference(float x, float y) const {
        UiViewport vp = viewport.fbWidth > 0 ? viewport : fitReference(1280, 720);
        return {vp.toReferenceX(x), vp.toReferenceY(y)};
    }

    // While touch controls are hidden, a hit on one or on anything inside it becomes an empty hit,
    // scroll view included; nothing behind it is looked for.
    TouchHit hitAt(float x, float y) {
        TouchHit h = touchAt(engine, x, y);
        if (!touchControls && h.target) {
            for (const Object* o = h.target; o; o = o->parent())
                if (isTouchControl(*o)) return TouchHit{};
        }
        return h;
    }

    void releaseKey() {
        if (heldKey >= 0) engine.input().release(heldKey);
        heldKey = -1;
    }

    // A button scrolled out of its list that a player could press once it is scrolled to.
    bool pressableOnceScrolledTo(const Button& b) const {
        const Object& o = b.object();
        if (!o.activeInHierarchy() || !b.enabled() || !b.interactable || looksDisabled(b)) return false;
        bool inScroll = false;
        for (const Object* p = o.parent(); p; p = p->parent())
            if (p->get<ScrollView>()) inScroll = true;
        if (!inScroll) return false;
        if (const Object* modal = topModal(engine)) {
            bool inside = false;
            for (const Object* p = &o; p; p = p->parent())
                if (p == modal) inside = true;
            if (!inside) return false;
        }
        return true;
    }

    std::vector<Button*> focusable() {
        std::vector<Button*> out;
        for (Button* b : engine.findAll<Button>()) {
            const Object& o = b->object();
            if (!o.rect || isTouchControl(o)) continue;
            // Buttons scrolled out of their list stay reachable: focusing one scrolls to it.
            if (b->whyNotClickable().empty() || (!visibleRect(o) && pressableOnceScrolledTo(*b))) out.push_back(b);
        }
        return out;
    }

    // A dialogue that has just come up gives its first button the focus, so a player
    // without a pointer can answer it at once.
    void focusNewDialogue() {
        Object* modal = topModal(engine);
        if (modal == modalSeen.get()) return;
        // Remembered before a button is found, so a dialogue takes the focus once and the player
        // can then move it away. When no dialogue is up this stores null, which lets the same one
        // take the focus when it comes back.
        modalSeen = modal;
        if (!modal) return;
        std::vector<Button*> candidates = focusable();
        if (const Object* first = modal->get<Modal>()->focusFirst.get()) {
            for (Button* b : candidates)
                if (&b->object() == first) {
                    focused = b;
                    showFocus = true;
                    return;
                }
        }
        for (Button* b : candidates) {
            for (const Object* p = &b->object(); p; p = p->parent())
                if (p == modal) {
                    focused = b;
                    showFocus = true;
                    return;
                }
        }
    }

    // Walks out through the enclosing scroll views, moving each just far enough to leave 16 pixels
    // beside the button. With a view from y 100, 300 high, and a button from 420, 60 high, the
    // bottom at 480 passes the limit of 384, so dy is 96 and the content moves by -96.
    void bringIntoView(Button& b) {
        for (Object* p = b.object().parent(); p; p = p->parent()) {
            ScrollView* s = p->get<ScrollView>();
            if (!s || !p->rect) continue;
            ScreenRect view = screenRect(*p), r = screenRect(b.object());
            const float margin = 16;
            float dx = 0, dy = 0;
            if (r.x < view.x + margin) dx = r.x - view.x - margin;
            else if (r.x + r.width > view.x + view.width - margin) dx = r.x + r.width - (view.x + view.width - margin);
            if (r.y < view.y + margin) dy = r.y - view.y - margin;
            else if (r.y + r.height > view.y + view.height - margin) dy = r.y + r.height - (view.y + view.height - margin);
            s->scrollBy(-dx, -dy);
        }
    }
};

UiLayer::UiLayer(Engine& engine, const std::filesystem::path& contentDir)
    : impl_(std::make_unique<Impl>(engine, contentDir)) {}

UiLayer::~UiLayer() {
    // A key still held would otherwise stay pressed in the engine's input after the layer is gone.
    if (impl_) impl_->releaseKey();
}

void UiLayer::pointerDown(float x, float y) {
    Impl& m = *impl_;
    Point p = m.toReference(x, y);
    m.showFocus = false;
    m.velocityX = m.velocityY = 0;
    m.flung = nullptr;
    // Returns before pointerIsDown is set, so the release that follows a press taken by an advert
    // clicks nothing underneath.
    if (m.ads && m.ads->press(p.x, p.y)) return;
    m.pointerIsDown = true;
    m.downX = m.lastX = p.x, m.downY = m.lastY = p.y;
    m.dragAccumX = m.dragAccumY = 0;
    TouchHit hit = m.hitAt(p.x, p.y);
    m.pressed = hit.button;
    m.hovered = hit.button;
    m.dragCandidate = hit.scroll;
    if (hit.button && isTouchControl(hit.button->object())) {
        // A driving control holds its key while the finger stays down; its other
        // listeners (the nitro's burst) run at the touch, as on a phone.
        int key = hit.button->object().get<KeyControl>()->key;
        hit.button->click();
        m.releaseKey();
        m.engine.input().press(key);
        m.heldKey = key;
        // Without a candidate, a sliding finger cannot turn the held control into a scroll.
        m.dragCandidate = nullptr;
    }
}

void UiLayer::pointerMove(float x, float y) {
    Impl& m = *impl_;
    Point p = m.toReference(x, y);
    const float dx = p.x - m.lastX, dy = p.y - m.lastY;
    // Updated before the advert check, so the first move after an advert closes makes no jump.
    m.lastX = p.x, m.lastY = p.y;
    if (m.ads && m.ads->fullScreenUp()) return;
    // A move from 100 to 109 stays a press, while 113 passes the threshold of 12 and scrolls by
    // the whole 13.
    if (m.pointerIsDown && !m.dragging.get() && m.dragCandidate.get() &&
        std::hypot(p.x - m.downX, p.y - m.downY) > kDragThreshold) {
        // The press became a drag: the button under it is not pressed after all.
        m.dragging = m.dragCandidate.get();
        m.pressed = nullptr;
        // The content follows the finger from where the press began.
        m.dragging.get()->scrollBy(p.x - m.downX, p.y - m.downY);
        m.dragAccumX += p.x - m.downX, m.dragAccumY += p.y - m.downY;
    } else if (ScrollView* s = m.dragging.get()) {
        s->scrollBy(dx, dy);
        m.dragAccumX += dx, m.dragAccumY += dy;
    }
    if (m.heldKey >= 0) return;
    TouchHit hit = m.hitAt(p.x, p.y);
    m.hovered = m.dragging.get() ? nullptr : hit.button;
}

void UiLayer::pointerUp(float x, float y) {
    Impl& m = *impl_;
    Point p = m.toReference(x, y);
    // Done before the pointerIsDown test so that no release can leave a driving key down.
    m.releaseKey();
    if (!m.pointerIsDown) return;
    m.pointerIsDown = false;
    if (ScrollView* s = m.dragging.get()) {
        m.flung = s;
        m.dragging = nullptr;
        m.pressed = nullptr;
        return;
    }
    Button* pressed = m.pressed.get();
    m.pressed = nullptr;
    m.dragCandidate = nullptr;
    if (!pressed || isTouchControl(pressed->object())) return;
    TouchHit hit = m.hitAt(p.x, p.y);
    if (hit.button == pressed) pressed->click();
}

void UiLayer::wheel(float dx, float dy) {
    Impl& m = *impl_;
    if (m.ads && m.ads->fullScreenUp()) return;
    TouchHit hit = m.hitAt(m.lastX, m.lastY);
    ScrollView* s = hit.scroll;
    if (!s) return;
    // The content moves as a drag would: the wheel turned towards the player (dy < 0)
    // brings up what lies below, or, in a list that only scrolls sideways, to the right.
    float sx = -dx * kWheelStep, sy = dy * kWheelStep;
    if (s->horizontal && !s->vertical && dx == 0) sx = sy, sy = 0;
    s->scrollBy(sx, sy);
    m.flung = s;
    // One notch moves 120 pixels at once, then starts a glide at 480 per second, which covers
    // roughly 240 more before it stops. The speed is set, not added, so quick notches do not build
    // it up.
    m.velocityX = sx * 4, m.velocityY = sy * 4;
}

void UiLayer::focusMove(int dx, int dy) {
    Impl& m = *impl_;
    if (m.ads && m.ads->fullScreenUp()) return;
    m.focusNewDialogue();
    m.showFocus = true;
    std::vector<Button*> candidates = m.focusable();
    if (candidates.empty()) {
        m.focused = nullptr;
        return;
    }
    Button* current = m.focused.get();
    if (!current || std::find(candidates.begin(), candidates.end(), current) == candidates.end()) {
        // No focus yet: start at the button nearest the middle of the screen.
        Button* best = nullptr;
        float bestD = 1e30f;
        for (Button* b : candidates) {
            ScreenRect r = screenRect(b->object());
            float d = std::hypot(r.x + r.width / 2 - 640, r.y + r.height / 2 - 400);
            if (d < bestD) bestD = d, best = b;
        }
        m.focused = best;
        if (best) m.bringIntoView(*best);
        return;
    }
    if (dx == 0 && dy == 0) return;
    ScreenRect from = screenRect(current->object());
    const float fx = from.x + from.width / 2, fy = from.y + from.height / 2;
    const float ux = float((dx > 0) - (dx < 0)), uy = float((dy > 0) - (dy < 0));
    // First the buttons level with this one across the move (a row or a column), then
    // those within 45 degrees of the direction; the nearest wins.
    Button* best = nullptr;
    float bestScore = 1e30f;
    bool bestLevel = false;
    for (Button* b : candidates) {
        if (b == current) continue;
        ScreenRect r = screenRect(b->object());
        const float vx = r.x + r.width / 2 - fx, vy = r.y + r.height / 2 - fy;
        const float along = vx * ux + vy * uy;
        // Skips buttons whose centre is not more than a pixel ahead, those behind included.
        if (along <= 1) continue;
        const float across = std::fabs(vx * uy - vy * ux);
        const bool level = ux != 0 ? (r.y < from.y + from.height && r.y + r.height > from.y)
                                   : (r.x < from.x + from.width && r.x + r.width > from.x);
        if (!level && across > along) continue;
        // Sideways distance costs 2.5 times as much: 100 along and 20 across scores 150, so a
        // button 140 straight ahead wins.
        const float score = along + 2.5f * across;
        // A level button beats one that is not level whatever their scores; the score decides only
        // between two of the same kind.
        if ((level && !bestLevel) || (level == bestLevel && score < bestScore)) bestScore = score, best = b, bestLevel = level;
    }
    if (best) {
        m.focused = best;
        m.bringIntoView(*best);
    }
}

void UiLayer::focusPress() {
    Impl& m = *impl_;
    if (m.ads && m.ads->fullScreenUp()) {
        m.ads->pressClose();
        return;
    }
    // Runs first so that a press right after a dialogue appears goes to its button, not to one
    // behind it.
    m.focusNewDialogue();
    if (Button* b = m.focused.get()) {
        m.showFocus = true;
        b->click();
    }
}

void UiLayer::focusNext(bool backwards) {
    Impl& m = *impl_;
    if (m.ads && m.ads->fullScreenUp()) return;
    m.focusNewDialogue();
    std::vector<Button*> candidates = m.focusable();
    if (candidates.empty()) {
        m.focused = nullptr;
        return;
    }
    auto at = std::find(candidates.begin(), candidates.end(), m.focused.get());
    size_t i = 0;
    if (at != candidates.end()) {
        const size_t n = candidates.size(), here = size_t(at - candidates.begin());
        // n is added before the subtraction because size_t has no negative values: backwards from
        // 0 of 5 gives (0 + 5 - 1) % 5 = 4.
        i = backwards ? (here + n - 1) % n : (here + 1) % n;
    } else if (backwards) {
        i = candidates.size() - 1;
    }
    m.showFocus = true;
    m.focused = candidates[i];
    m.bringIntoView(*candidates[i]);
}

bool UiLayer::backPressed() {
    Impl& m = *impl_;
    if (!m.ads || !m.ads->fullScreenUp()) return false;
    m.ads->pressClose();
    return true;
}

void UiLayer::setTouchControlsVisible(bool visible) {
    Impl& m = *impl_;
    m.touchControls = visible;
    if (!visible) m.releaseKey();
}

bool UiLayer::touchControlsVisible() const { return impl_->touchControls; }

bool UiLayer::blocksGame() const { return impl_->ads && impl_->ads->fullScreenUp(); }

void UiLayer::update(float realSeconds) {
    Impl& m = *impl_;
    const float dt = std::max(0.0f, realSeconds);
    if (m.ads) m.ads->update(dt);
    m.device.reap();
    // With no time passed there is no speed to measure and dt cannot be divided by; adverts and
    // openers have been served above.
    if (dt <= 0) return;
    if (m.dragging.get()) {
        // The fling speed follows the drag's recent speed.
        m.velocityX = 0.5f * m.velocityX + 0.5f * m.dragAccumX / dt;
        m.velocityY = 0.5f * m.velocityY + 0.5f * m.dragAccumY / dt;
        m.dragAccumX = m.dragAccumY = 0;
    } else if (ScrollView* s = m.flung.get()) {
        s->scrollBy(m.velocityX * dt, m.velocityY * dt);
        // Raising to dt makes the slowdown independent of the frame rate: two steps of half a
        // second keep 0.135, just as one of a second does. From 480 the stop speed is reached
        // after about two seconds.
        const float keep = std::pow(kDecelerationPerSecond, dt);
        m.velocityX *= keep, m.velocityY *= keep;
        if (std::hypot(m.velocityX, m.velocityY) < kStopSpeed) {
            m.velocityX = m.velocityY = 0;
            m.flung = nullptr;
        }
    }
}

void UiLayer::draw(int fbWidth, int fbHeight) {
    Impl& m = *impl_;
    m.viewport = fitReference(fbWidth, fbHeight);
    if (fbWidth <= 0 || fbHeight <= 0) return;
    // A focused button that can no longer be pressed (its panel closed) loses the focus.
    if (Button* f = m.focused.get(); f && !f->whyNotClickable().empty()) m.focused = nullptr;
    if (Button* h = m.hovered.get(); h && !h->whyNotClickable().empty()) m.hovered = nullptr;
    // Runs after a stale focus is dropped, so a dialogue opened since the last frame shows its
    // focused button in this one.
    m.focusNewDialogue();

    m.painter.begin(m.viewport);
    ControlLooks looks;
    looks.hovered = m.hovered.get();
    looks.pressed = m.pressed.get();
    looks.focused = m.showFocus ? m.focused.get() : nullptr;
    looks.touchControls = m.touchControls;
    drawScene(m.painter, m.engine, looks, m.warnedSprites);

    const double now = m.engine.time().unscaledTime();
    if (const Toast::Shown* t = m.engine.toast().visibleAt(now)) {
        const float age = float(now - t->atRealTime);
        // Rises and falls over kToastFade: at age 0.1 it is 0.4, in the middle it is held at 1,
        // and 0.05 s before the end it is 0.2.
        const float fade = std::clamp(std::min(age, Toast::kLongSeconds - age) / kToastFade, 0.0f, 1.0f);
        ScreenRect box{240, 590, 800, 70};
        m.painter.rect(box, Color{0.08f, 0.08f, 0.1f, 0.88f * fade}, 35);
        m.painter.text(ScreenRect{box.x + 30, box.y, box.width - 60, box.height}, t->text,
                       TextStyle{24, Color{1, 1, 1, fade}, TextAlign::Center, false, false, false});
    }
    // The order matters: adverts cover the scene and the toast, and the overlay covers the
    // adverts.
    if (m.ads) m.ads->draw(m.painter);
    if (m.overlay) m.overlay(m.painter);
    m.painter.end();
    m.lastDrawCalls = m.painter.drawCalls();
}

// An empty function takes the overlay away, since draw() tests it before calling.
void UiLayer::setOverlay(std::function<void(UiPainter&)> overlay) { impl_->overlay = std::move(overlay); }

// Reported even while the highlight is hidden; null when no button has the focus.
const Button* UiLayer::focusedButton() const { return impl_->focused.get(); }
const Button* UiLayer::hoveredButton() const { return impl_->hovered.get(); }
int UiLayer::lastDrawCalls() const { return impl_->lastDrawCalls; }

}  // namespace sc::gl
