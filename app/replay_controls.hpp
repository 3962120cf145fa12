#pragma once
#include <functional>
#include <string>

#include "backends/gl/ui_painter.hpp"
#include "platform/ui.hpp"
#include "replay_viewer.hpp"

namespace app {

// The replay viewer's controls over a watched run: pause (Space or P), a frame at a time
// (.), 5 s back and on (Left, Right), the start (Home), speed x0.25 to x4 ([ and ], - and
// =), and a time bar to press or drag; drawn as a "REPLAY" label and a bar at the bottom.
class ReplayControls {
public:
    explicit ReplayControls(ReplayViewer& viewer) : viewer_(viewer) {}

    // Called after a seek that took a fresh replay (the window shows that one from then
    // on); the one before is let go right after.
    std::function<void()> onFreshReplay;

    // An SDL key code, and whether it is a held key's repeat.
    void key(int sdlKey, bool repeat);
    // The left button at a point of the reference layout: 0 down, 1 moved, 2 up.
    void pointer(float x, float y, int kind);
    // Plays the recorded frames that `realSeconds` at the chosen speed bring due.
    void advance(double realSeconds);
    void seek(double seconds);
    void draw(sc::gl::UiPainter& painter) const;

    bool paused() const { return paused_; }
    float speed() const { return kSpeeds[speed_]; }
    // "0:12.3 / 2:05.0   x1   PAUSED".
    std::string stateText() const;

    static constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4};
    static constexpr double kSeekStep = 5;  // seconds
    static constexpr sc::ScreenRect kTimeBar{140, 668, 1000, 22};

private:
    ReplayViewer& viewer_;
    bool paused_ = false;
    bool dragging_ = false;
    int speed_ = 2;  // x1
    double owed_ = 0;
};

}  // namespace app
