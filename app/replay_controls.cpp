/*
 * Turns keys, pointer events and elapsed real time into steps and seeks of a ReplayViewer, picks
 * the viewpoint to draw from, and paints the label and the time bar. advance() adds real time to
 * owed_ and spends it on recorded frames, while seek() clears that debt because it jumps
 * elsewhere. view() creates the free camera from the live shot, so the flying keys do nothing
 * until it has run once with that camera chosen. pointer() and draw() share kTimeBar, which keeps
 * the pressed place and the painted one the same.
 */
#include "replay_controls.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "replay/level_probe.hpp"

namespace app {

namespace {

// Works in whole tenths, cut and not rounded: 125.07 s gives 1250 tenths, so m is 2, s is 5 and
// the text is "2:05.0".
std::string clockText(double seconds) {
    const int tenths = static_cast<int>(seconds * 10);
    const int s = tenths / 10 % 60, m = tenths / 600;
    return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s) + "." + std::to_string(tenths % 10);
}

// The two fractions need their own text, since the cast to int would turn both into "x0". Both are
// exact as floats, so comparing with == is sound here.
std::string speedName(float speed) {
    if (speed == 0.25f) return "x0.25";
    if (speed == 0.5f) return "x0.5";
    return "x" + std::to_string(static_cast<int>(speed));
}

const char* cameraName(ReplayControls::Camera c) {
    switch (c) {
        case ReplayControls::Camera::Chase: return "CHASE";
        case ReplayControls::Camera::Orbit: return "ORBIT";
        case ReplayControls::Camera::Trackside: return "TRACKSIDE";
        case ReplayControls::Camera::Free: return "FREE";
    }
    return "";
}

sc::gl::ViewPoint lookingAt(const sc::gl::ViewPoint& live, sc::Vec3 eye, sc::Vec3 target) {
    sc::gl::ViewPoint v = live;
    v.eye = eye;
    const sc::Vec3 to = target - eye;
    // With the eye almost on the target there is no direction to normalise, so the live rotation
    // stays.
    if (to.length() > 1e-3f) v.rotation = sc::Quat::lookRotation(to * (1 / to.length()));
    v.focus = target;
    return v;
}

}  // namespace

ReplayControls::ReplayControls(ReplayViewer& viewer) : viewer_(viewer) {
    // Beside the run's own path, on its right, a point every kTracksideMetres.
    const std::vector<game::GhostPose>& poses = viewer.replay().run.ghost.poses;
    // Starting at the full spacing places a point at the first pair of poses, so a run with two
    // poses or more has at least one.
    float since = kTracksideMetres;
    for (size_t i = 1; i < poses.size(); ++i) {
        since += (poses[i].position - poses[i - 1].position).length();
        if (since < kTracksideMetres) continue;
        // The overshoot is dropped, so kTracksideMetres is the least spacing: poses 15 m apart
        // give a point every 45 m.
        since = 0;
        const sc::Vec3 right = poses[i].rotation * sc::Vec3::right();
        trackside_.push_back(poses[i].position + right * kTracksideSide + sc::Vec3::up() * kTracksideUp);
    }
}

std::optional<sc::gl::ViewPoint> ReplayControls::view(const sc::gl::ViewPoint& live, double realSeconds) {
    const sc::Object* car = game::level_probe::playerCar(viewer_.replay().host->engine());
    // Leaving free flight forgets its place, so the next time it starts from the shot live at that
    // moment.
    if (camera_ != Camera::Free) free_.reset();
    // Without a car the free camera still holds its last shot, if it has one; the others fall back
    // to the live shot.
    if (camera_ == Camera::Chase || !car) return camera_ == Camera::Free ? free_ : std::nullopt;
    const sc::Vec3 at = car->position() + sc::Vec3::up() * 0.8f;
    if (camera_ == Camera::Orbit) {
        // A full turn takes 12 s. The wrap at 360 keeps the angle small, so that a float still
        // resolves the tiny step of one frame.
        orbitDegrees_ = std::fmod(orbitDegrees_ + static_cast<float>(realSeconds) * kOrbitDegreesPerSecond, 360.0f);
        const float a = orbitDegrees_ * 0.0174533f;
        return lookingAt(live, at + sc::Vec3{std::sin(a) * kOrbitMetres, 3.5f, std::cos(a) * kOrbitMetres}, at);
    }
    // With no points, as for a run of fewer than two poses, this falls through to the last return
    // and the live shot is drawn.
    if (camera_ == Camera::Trackside && !trackside_.empty()) {
        const sc::Vec3* nearest = &trackside_.front();
        for (const sc::Vec3& p : trackside_)
            if ((p - at).length() < (*nearest - at).length()) nearest = &p;
        return lookingAt(live, *nearest, at);
    }
    if (camera_ == Camera::Free) {
        if (!free_) free_ = live;
        return free_;
    }
    return std::nullopt;
}

void ReplayControls::seek(double seconds) {
    if (viewer_.seek(seconds)) {
        // The callback comes before the release, so that the window can move to the new replay
        // while the one it was drawing is still alive.
        if (onFreshReplay) onFreshReplay();
        viewer_.releasePrevious();
    }
    owed_ = 0;
}

void ReplayControls::key(int sdlKey, bool repeat) {
    constexpr int kLast = static_cast<int>(std::size(kSpeeds)) - 1;
    switch (sdlKey) {
        case SDLK_SPACE:
        // A held key's repeats are ignored, or the pause would flicker on and off.
        case SDLK_p: if (!repeat) paused_ = !paused_; break;
        case SDLK_LEFT: seek(viewer_.seconds() - kSeekStep); break;
        case SDLK_RIGHT: seek(viewer_.seconds() + kSeekStep); break;
        case SDLK_PERIOD:
            // Pausing first keeps advance() from playing on past the single frame asked for.
            paused_ = true;
            viewer_.step();
            break;
        case SDLK_LEFTBRACKET:
        case SDLK_MINUS: speed_ = std::max(speed_ - 1, 0); break;
        case SDLK_RIGHTBRACKET:
        case SDLK_EQUALS: speed_ = std::min(speed_ + 1, kLast); break;
        case SDLK_HOME: seek(0); break;
        case SDLK_c:
            // The 4 is the number of Camera values and must change with them.
            if (!repeat) camera_ = static_cast<Camera>((static_cast<int>(camera_) + 1) % 4);
            break;
        default: moveFree(sdlKey); break;
    }
}

void ReplayControls::moveFree(int sdlKey) {
    if (camera_ != Camera::Free || !free_) return;
    sc::gl::ViewPoint& v = *free_;
    const sc::Vec3 ahead = v.rotation * sc::Vec3::forward(), right = v.rotation * sc::Vec3::right();
    constexpr float kStep = 1.5f, kTurn = 5;
    switch (sdlKey) {
        case SDLK_w: v.eye = v.eye + ahead * kStep; break;
        case SDLK_s: v.eye = v.eye - ahead * kStep; break;
        case SDLK_a: v.eye = v.eye - right * kStep; break;
        case SDLK_d: v.eye = v.eye + right * kStep; break;
        case SDLK_q: v.eye = v.eye - sc::Vec3::up() * kStep; break;
        case SDLK_e: v.eye = v.eye + sc::Vec3::up() * kStep; break;
        // The turn is multiplied in from the left, so it is about the world's vertical axis and
        // not the camera's own.
        case SDLK_j: v.rotation = sc::Quat::euler(0, -kTurn, 0) * v.rotation; break;
        case SDLK_l: v.rotation = sc::Quat::euler(0, kTurn, 0) * v.rotation; break;
        default: return;
    }
    v.focus = v.eye + v.rotation * sc::Vec3{0, 0, 12};
}

void ReplayControls::pointer(float x, float y, int kind) {
    const sc::ScreenRect& bar = kTimeBar;
    // The margins make the thin bar easier to hit: presses count from x 130 to 1150 and y 654 to
    // 704.
    const bool onBar = x >= bar.x - 10 && x <= bar.x + bar.width + 10 && y >= bar.y - 14 && y <= bar.y + bar.height + 14;
    if (kind == 0 && onBar) dragging_ = true;
    // Once begun, a drag follows the pointer anywhere and is clamped to the bar's ends. At x 640
    // the share is (640 - 140) / 1000, the middle of the run.
    if (dragging_ && kind != 2) seek(viewer_.length() * std::clamp((x - bar.x) / bar.width, 0.0f, 1.0f));
    if (kind == 2) dragging_ = false;
}

void ReplayControls::advance(double realSeconds) {
    if (paused_) return;
    owed_ += realSeconds * kSpeeds[speed_];
    // A slow display skips drawing, never the run's own frames.
    for (int i = 0; i < 32 && !viewer_.done() && owed_ >= viewer_.replay().player->nextFrameTime(); ++i) {
        owed_ -= viewer_.replay().player->nextFrameTime();
        viewer_.step();
    }
    // One call plays at most 32 frames. If more than a second is still owed after that, it is
    // dropped, so a machine that can't keep up plays slower instead of chasing a growing debt.
    if (owed_ > 1) owed_ = 0;
}

std::string ReplayControls::stateText() const {
    return clockText(viewer_.seconds()) + " / " + clockText(viewer_.length()) + "   " + speedName(kSpeeds[speed_]) +
           "   " + cameraName(camera_) + (paused_ ? "   PAUSED" : "");
}

void ReplayControls::draw(sc::gl::UiPainter& p) const {
    using sc::ScreenRect;
    using sc::gl::TextStyle;
    p.rect(ScreenRect{24, 20, 190, 56}, sc::Color{0.75f, 0.1f, 0.1f, 0.9f}, 10);
    p.text(ScreenRect{24, 20, 190, 56}, "REPLAY", TextStyle{34, sc::Color::white(), sc::TextAlign::Center, false, true});
    p.rect(ScreenRect{120, 618, 1040, 90}, sc::Color{0.05f, 0.06f, 0.1f, 0.75f}, 12);
    p.text(ScreenRect{140, 624, 520, 38}, stateText(), TextStyle{24, sc::Color::white(), sc::TextAlign::Left, false, false});
    p.text(ScreenRect{640, 624, 500, 38}, "SPACE pause   LEFT RIGHT 5 s   . frame   [ ] speed   C camera",
           TextStyle{16, sc::Color{0.8f, 0.85f, 0.95f, 1}, sc::TextAlign::Right, false, false});
    const ScreenRect& bar = kTimeBar;
    p.rect(bar, sc::Color{0.25f, 0.27f, 0.35f, 1}, 11);
    // A run of no length would divide by zero, so its bar is drawn empty.
    const float share = viewer_.length() > 0 ? static_cast<float>(viewer_.seconds() / viewer_.length()) : 0;
    p.rect(ScreenRect{bar.x, bar.y, bar.width * share, bar.height}, sc::Color{1, 0.8f, 0.15f, 1}, 11);
    p.circle(bar.x + bar.width * share, bar.y + bar.height / 2, 15, sc::Color::white());
}

}  // namespace app
