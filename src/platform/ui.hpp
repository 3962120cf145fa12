#pragma once
#include <functional>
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
// anchors of its parents; the whole screen for an object without a rectangle.
struct ScreenRect {
    float x = 0, y = 0, width = 1280, height = 720;
    bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
ScreenRect screenRect(const Object& o);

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
    // it, and no image drawn over its centre (a panel on top) may catch the touch first.
    std::string whyNotClickable() const;
    // Exactly what a player's press does: runs the listeners when the button can be pressed.
    bool click();

private:
    std::vector<Listener> listeners_;
};

// A scrolling area; positions are normalised: horizontal 0 is the left end, 1 the right end.
class ScrollView : public Component {
public:
    float horizontalPosition = 0;
    float verticalPosition = 1;
    bool horizontal = true, vertical = false;
    Ref<Object> content;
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

}  // namespace sc
