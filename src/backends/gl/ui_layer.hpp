#pragma once
#include <functional>
#include <filesystem>
#include <memory>

#include "backends/gl/ui_viewport.hpp"
#include "platform/engine.hpp"

namespace sc {
class Button;
}

namespace sc::gl {

// The game's screens in the window: every element of the UI model drawn over the world,
// the player's pointer, wheel and focus keys turned into presses and scrolls, the
// simulated network's adverts, the toast, and the desktop side of the device services
// (web addresses, the screen kept awake).
class UiPainter;

class UiLayer {
public:
    // Needs a current OpenGL 3.3 core context; loads fonts from contentDir/fonts.
    UiLayer(sc::Engine& engine, const std::filesystem::path& contentDir);
    ~UiLayer();
    UiLayer(const UiLayer&) = delete;
    UiLayer& operator=(const UiLayer&) = delete;

    // Pointer in framebuffer pixels; a press acts on release inside the same button.
    void pointerDown(float x, float y);
    void pointerMove(float x, float y);
    void pointerUp(float x, float y);
    // Wheel notches (SDL's sign: y > 0 away from the player); scrolls what is under the pointer.
    void wheel(float dx, float dy);
    // Keyboard / gamepad focus between clickable buttons; the press clicks the focused one.
    // A dialogue that comes up takes the focus on its first button; a full-screen advert's
    // close control takes it as soon as it shows, and the press closes the advert.
    void focusMove(int dx, int dy);
    void focusPress();
    // Tab: the next (or previous) button in the order the screen lists them, wrapping.
    void focusNext(bool backwards = false);
    // The back key (Escape, the pad's Back): closes a full-screen advert once it may be
    // closed. True when an advert took the key, so nothing behind it hears it.
    bool backPressed();
    void setTouchControlsVisible(bool visible);
    bool touchControlsVisible() const;
    // A full-screen advert overlay is up: the game stands still behind it.
    bool blocksGame() const;
    // Momentum, advert countdowns, toast timer.
    void update(float realSeconds);
    // Over the world, blending on; restores the GL state it changes.
    void draw(int fbWidth, int fbHeight);
    // Drawn over everything else each frame, in reference coordinates (the replay viewer's
    // controls, which are no part of the game's screens).
    void setOverlay(std::function<void(UiPainter&)> overlay);

    // What the player sees of the controls (tests, the developer overlay).
    const sc::Button* focusedButton() const;
    const sc::Button* hoveredButton() const;
    int lastDrawCalls() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sc::gl
