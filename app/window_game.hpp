#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <iosfwd>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "backends/gl/ui_layer.hpp"
#include "backends/gl/ui_painter.hpp"
#include "backends/gl/world_renderer.hpp"
#include "backends/sdl/window.hpp"
#include "platform/picture.hpp"
#include "frame_stats.hpp"
#include "replay/run_player.hpp"
#include "host/game_host.hpp"

union SDL_Event;

namespace sc {
class Button;
}

namespace app {

class AutomationServer;

// No window could be opened (no usable display, no OpenGL 3.3): the caller may run headless.
class WindowUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The game in a window: SDL events to the game's input and the screens, the engine run
// on real time, the world and the screens drawn every frame. The game itself never learns
// it is windowed: the same GameHost, scenes and behaviours as headless.
class WindowedGame {
public:
    // Opens the window (throws WindowUnavailable when it cannot) and wires the device
    // hooks (vibration to the pad's rumble). The host is not started here.
    WindowedGame(game::GameHost& host, const sc::sdl::WindowOptions& options, const sc::gl::RendererOptions& look = {});
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Takes every pending window, keyboard, mouse and pad event. False once the window
    // was closed.
    bool pumpEvents();
    // A key of the keyboard (an SDL key code) went down or up, handled as the event queue's
    // keys are: the window's own keys, an advert's close keys, the focus keys and the game's.
    void key(int32_t sdlKey, bool down, uint16_t modifiers = 0);
    // One frame: the engine advances by the real time since the last frame (unless a
    // full-screen advert holds the game, or `advance` is false), then the frame is drawn
    // and shown. Records the frame time.
    void frame(bool advance = true);
    // Draws the current state and reads it back (the automation `snapshot` when windowed).
    sc::Picture capture();
    // F12: the frame as drawn, saved as the next free stuntcar-N.png in the data folder's
    // screenshots/ and told in a toast; the file, or nothing when it could not be saved.
    std::optional<std::filesystem::path> screenshot();

    // Focus changes send the app to the background and back, as on a phone; an
    // automation session owns that itself (`app.state`), so it turns this off.
    void setFollowFocus(bool follow) { followFocus_ = follow; }
    // For watching a recorded run: the player's keys, pointer and pads reach nothing (they
    // would change the run); only the window's own keys work, and Escape closes it.
    void setWatchOnly(bool watchOnly);
    bool closed() const { return closed_; }
    // Whether a hard landing shakes the camera a moment (on by default; a setting turns it off).
    void setCameraShake(bool on);
    // A player's first start: without a preset asked for or saved, the first two seconds
    // of a level's world drawn at medium pick the preset, which is saved.
    void measureQualityIfUnset();
    sc::gl::Quality quality() const;
    // Watching a run: the window's keys (an SDL key code, and whether it is a held key's
    // repeat) and the left button's presses, moves and releases (0, 1, 2) at a point of the
    // reference layout, for the replay viewer's controls.
    std::function<void(int key, bool repeat)> onWatchKey;
    std::function<void(float x, float y, int kind)> onWatchPointer;
    // Drawn over the screens each frame (the replay viewer's controls).
    void setOverlay(std::function<void(sc::gl::UiPainter&)> overlay);
    // A camera of the viewer's own in place of the game's (see WorldRenderer).
    void setViewOverride(std::function<std::optional<sc::gl::ViewPoint>(const sc::gl::ViewPoint&)> view);
    // Shows another game from now on (a replay started afresh for a seek back).
    void rebind(game::GameHost& host);
    const FrameStats& frameStats() const { return stats_; }
    // The button the keyboard or pad focus is on (tests).
    const sc::Button* focusedButton() const;
    // Draw calls of the last frame (world and overlay).
    int drawCalls() const;
    sc::sdl::Window& window();
    // The screens' layer: focus and pointer state (tests).
    sc::gl::UiLayer& ui();

    struct Impl;

private:
    void measureFrame(uint64_t drawStart);

    void bind();
    void unbind();
    // A key or pad button went down: the bound menu, help, pause and reset actions.
    void gameKeyDown(int code);
    // One event of a window that only watches (a replay): closing or Escape ends it, F11
    // or Alt+Return toggles full screen, other keys and the pointer go to the viewer.
    void watchEvent(const SDL_Event& e);
    // The mouse or a finger on the screen's controls.
    void pointerEvent(const SDL_Event& e);
    // A pad plugged in, pulled out or moved: its buttons as the game's keys.
    void padEvent(const SDL_Event& e);
    // The player's options as they stand now, when they changed since last applied.
    void applyOptions();
    std::unique_ptr<Impl> impl_;
    game::GameHost* host_;
    std::function<void(sc::gl::UiPainter&)> overlay_;
    int frameCap_ = 0;
    FrameStats stats_;
    bool closed_ = false;
    bool followFocus_ = true;
    bool watchOnly_ = false;
    bool presetGiven_ = false;
};

// The real-time game until the window closes or the game asks to quit. Prints the frame
// figures to `out` at the end when `frameStats`. Returns the exit status (0).
int runWindowed(game::GameHost& host, const sc::sdl::WindowOptions& options, bool frameStats, std::ostream& out,
                std::ostream& err);

// The automation interface with a window: requests from `in` as they come, frames only
// when a request runs them, the window redrawn all along; `snapshot` reads the drawn
// frame. Ends on "quit", at the end of the input, or when the window closes.
int runWindowedAutomation(game::GameHost& host, const sc::sdl::WindowOptions& options, bool frameStats,
                          std::istream& in, std::ostream& out, std::ostream& err);

// A recorded run played again in the window at the pace it was played, with the viewer's
// controls: pause, seek (the time bar, or 5 s back and on), a frame at a time, x0.25 to x4.
// Ends when the run is over or the window closes; prints whether the run reproduced to
// `out` (0) or `err` (1).
class ReplayViewer;
int runWindowedReplay(ReplayViewer& viewer, const sc::sdl::WindowOptions& options, bool frameStats, std::ostream& out,
                      std::ostream& err);

}  // namespace app
