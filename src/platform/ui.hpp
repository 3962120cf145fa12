#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/object.hpp"

namespace sc {

enum class TextAlign { Left, Center, Right };

// A label. Rich-text tags (<b>, <color=...>, <size=...>) are kept in `text` as written.
class Text : public Component {
public:
    std::string text;
    int fontSize = 28;
    Color color = Color::white();
    TextAlign align = TextAlign::Center;
    bool richText = true;
};

// A filled rectangle or sprite. `fillAmount` draws a horizontal fill bar (0..1).
// An image catches touches where it is drawn unless `catchesTouches` is off.
class Image : public Component {
public:
    Color color = Color::white();
    std::string sprite;
    float fillAmount = 1;
    bool catchesTouches = true;
};

// Where an object's rectangle lies on the 1280x720 reference screen, following the
// anchors of its parents and the position of every scroll view it sits in; the whole
// screen for an object without a rectangle.
struct ScreenRect {
    float x = 0, y = 0, width = 1280, height = 720;
    bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    // The common part of two rectangles; empty when they do not overlap.
    std::optional<ScreenRect> intersect(const ScreenRect& o) const;
};
ScreenRect screenRect(const Object& o);
// The interface scale the object is drawn at: 1, or the engine's presentation.uiScale for
// an object inside an element it grew (text sizes follow it).
float interfaceScaleOf(const Object& o);
// The part of the object's rectangle a player can see: inside the viewport of every scroll
// view it sits in and inside the screen. Empty when no part is.
std::optional<ScreenRect> visibleRect(const Object& o);

class Button;
// The topmost object a touch at a reference point reaches (later in tree order is on top):
// an active object, inside its clipping, whose image catches touches or that is a button,
// and not in a subtree whose Group lets touches through. While a modal dialogue is up,
// whatever lies under it is out of reach: the dialogue itself takes those touches.
Object* touchTarget(Engine& engine, float x, float y);
// The button a touch at that point would press: the touch target or its nearest ancestor
// with a Button; null when there is none. Interactability is not checked here.
Button* buttonAt(Engine& engine, float x, float y);

// Marks a dialogue panel as modal: while it is active in the hierarchy only its own
// controls take touches (the topmost modal wins when several are up). A dialogue belongs
// to the screen it is a child of; when that screen is hidden the dialogue closes with it,
// so it never comes back by itself over a screen the player returns to.
class Modal : public Component {
protected:
    void onDisabled() override;
};
// The modal dialogue drawn on top of all others, or null.
Object* topModal(Engine& engine);

// Marks a screen whose buttons change nothing the game simulates (the help screen): a run
// recorder leaves their presses out, so a run plays back the same with or without them.
class Unrecorded : public Component {};

// A value in [minValue, maxValue]; with wholeNumbers every value is rounded to an integer.
class Slider : public Component {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;

    float value() const { return value_; }
    // Clamps (and rounds when wholeNumbers), then tells the listeners if it changed.
    void setValue(float v);
    float normalizedValue() const;
    std::vector<std::function<void(float)>> onValueChanged;

private:
    float value_ = 0;
};

// Hears every press of a button that went through (a run recorder), before its listeners
// run. An engine service: `engine.provide<ClickWatcher>(...)`.
class ClickWatcher {
public:
    virtual ~ClickWatcher() = default;
    virtual void clicked(Button& button) = 0;
};

// A control the player presses. A click runs the listeners in the order they were added;
// `description` names what each does ("GameManager.Restart") for the scene map.
class Button : public Component {
public:
    bool interactable = true;

    struct Listener {
        std::string description;
        std::function<void()> call;
    };
    void addListener(std::string description, std::function<void()> call);
    void removeAllListeners() { listeners_.clear(); }
    const std::vector<Listener>& listeners() const { return listeners_; }

    // Why a player could not press this button now, or empty when they could: the button
    // must be active in the hierarchy, enabled, interactable, no enclosing Group may block
    // it, some of it must lie inside every enclosing scroll viewport and the screen, and a
    // touch at the centre of its visible part must reach it (not a modal dialogue above it,
    // nor a panel drawn on top).
    std::string whyNotClickable() const;
    // Exactly what a player's press does: runs the listeners when the button can be pressed.
    bool click();

private:
    std::vector<Listener> listeners_;
};

// A scrolling area. Its own rectangle is the viewport; `content` (an object under it) is
// shifted by the normalised positions: horizontal 0 shows the left end of the content,
// 1 the right end; vertical 1 shows the top, 0 the bottom. The content's extent is its rect.
class ScrollView : public Component {
public:
    float horizontalPosition = 0;
    float verticalPosition = 1;
    bool horizontal = true, vertical = false;
    Ref<Object> content;

    // How far the content can travel inside the viewport, in reference pixels (0 when it fits
    // or the axis does not scroll).
    float scrollableWidth() const;
    float scrollableHeight() const;
    // The content's offset from its resting place, in reference pixels (<= 0).
    float offsetX() const;
    float offsetY() const;
    // Moves the content by (dx, dy) reference pixels as a drag does (positive dx moves it
    // right, positive dy down), held within the ends of the content.
    void scrollBy(float dx, float dy);
};

// Groups UI elements: whether they take touches, and their common opacity.
class Group : public Component {
public:
    bool interactable = true;
    bool blocksTouches = true;
    float alpha = 1;
};

// A two-state switch shown as a button with an on and an off look.
class Toggle : public Component {
public:
    bool isOn = false;
};

// An on-screen driving control: the key it holds down while it is touched. A renderer or
// the automation interface presses and releases the key; the control's Button taps it.
class KeyControl : public Component {
public:
    explicit KeyControl(int keyCode = 0) : key(keyCode) {}
    int key;
};

}  // namespace sc
