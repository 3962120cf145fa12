#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/gl/ui_painter.hpp"
#include "backends/gl/view.hpp"
#include "platform/ui.hpp"
#include "replay_viewer.hpp"

namespace app {

// The replay viewer's controls over a watched run: pause (Space or P), a frame at a time
// (.), 5 s back and on (Left, Right), the start (Home), speed x0.25 to x4 ([ and ], - and
// =), a time bar to press or drag, and the camera (C): the game's chase camera, an orbit
// around the car, trackside (the nearest of points along the run's path, looking at the
// car) and free flight (W A S D, Q E down and up, J L to turn); drawn as a "REPLAY" label
// and a bar at the bottom.
class ReplayControls {
public:
    explicit ReplayControls(ReplayViewer& viewer);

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

    enum class Camera { Chase, Orbit, Trackside, Free };
    // The shot to draw in place of the game's `live` one; none for the chase camera.
    // `realSeconds` since the last shot turn the orbit.
    std::optional<sc::gl::ViewPoint> view(const sc::gl::ViewPoint& live, double realSeconds);
    Camera camera() const { return camera_; }
    // Where the trackside cameras stand: beside the run's path every kTracksideMetres.
    const std::vector<sc::Vec3>& tracksidePoints() const { return trackside_; }

    bool paused() const { return paused_; }
    float speed() const { return kSpeeds[speed_]; }
    // "0:12.3 / 2:05.0   x1   PAUSED".
    std::string stateText() const;

    static constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4};
    static constexpr double kSeekStep = 5;  // seconds
    static constexpr sc::ScreenRect kTimeBar{140, 668, 1000, 22};
    static constexpr float kOrbitMetres = 9, kOrbitDegreesPerSecond = 30;
    static constexpr float kTracksideMetres = 40, kTracksideSide = 10, kTracksideUp = 3;

private:
    void moveFree(int sdlKey);

    ReplayViewer& viewer_;
    bool paused_ = false;
    bool dragging_ = false;
    int speed_ = 2;  // x1
    double owed_ = 0;
    Camera camera_ = Camera::Chase;
    float orbitDegrees_ = 0;
    std::vector<sc::Vec3> trackside_;
    std::optional<sc::gl::ViewPoint> free_;  // the free camera, from the shot it started at
};

}  // namespace app
