#include "replay_controls.hpp"

#include <SDL.h>

#include <algorithm>

namespace app {

namespace {

std::string clockText(double seconds) {
    const int tenths = static_cast<int>(seconds * 10);
    const int s = tenths / 10 % 60, m = tenths / 600;
    return std::to_string(m) + ":" + (s < 10 ? "0" : "") + std::to_string(s) + "." + std::to_string(tenths % 10);
}

std::string speedName(float speed) {
    if (speed == 0.25f) return "x0.25";
    if (speed == 0.5f) return "x0.5";
    return "x" + std::to_string(static_cast<int>(speed));
}

}  // namespace

void ReplayControls::seek(double seconds) {
    if (viewer_.seek(seconds)) {
        if (onFreshReplay) onFreshReplay();
        viewer_.releasePrevious();
    }
    owed_ = 0;
}

void ReplayControls::key(int sdlKey, bool repeat) {
    constexpr int kLast = static_cast<int>(std::size(kSpeeds)) - 1;
    switch (sdlKey) {
        case SDLK_SPACE:
        case SDLK_p: if (!repeat) paused_ = !paused_; break;
        case SDLK_LEFT: seek(viewer_.seconds() - kSeekStep); break;
        case SDLK_RIGHT: seek(viewer_.seconds() + kSeekStep); break;
        case SDLK_PERIOD:
            paused_ = true;
            viewer_.step();
            break;
        case SDLK_LEFTBRACKET:
        case SDLK_MINUS: speed_ = std::max(speed_ - 1, 0); break;
        case SDLK_RIGHTBRACKET:
        case SDLK_EQUALS: speed_ = std::min(speed_ + 1, kLast); break;
        case SDLK_HOME: seek(0); break;
        default: break;
    }
}

void ReplayControls::pointer(float x, float y, int kind) {
    const sc::ScreenRect& bar = kTimeBar;
    const bool onBar = x >= bar.x - 10 && x <= bar.x + bar.width + 10 && y >= bar.y - 14 && y <= bar.y + bar.height + 14;
    if (kind == 0 && onBar) dragging_ = true;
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
    if (owed_ > 1) owed_ = 0;
}

std::string ReplayControls::stateText() const {
    return clockText(viewer_.seconds()) + " / " + clockText(viewer_.length()) + "   " + speedName(kSpeeds[speed_]) +
           (paused_ ? "   PAUSED" : "");
}

void ReplayControls::draw(sc::gl::UiPainter& p) const {
    using sc::ScreenRect;
    using sc::gl::TextStyle;
    p.rect(ScreenRect{24, 20, 190, 56}, sc::Color{0.75f, 0.1f, 0.1f, 0.9f}, 10);
    p.text(ScreenRect{24, 20, 190, 56}, "REPLAY", TextStyle{34, sc::Color::white(), sc::TextAlign::Center, false, true});
    p.rect(ScreenRect{120, 618, 1040, 90}, sc::Color{0.05f, 0.06f, 0.1f, 0.75f}, 12);
    p.text(ScreenRect{140, 624, 520, 38}, stateText(), TextStyle{24, sc::Color::white(), sc::TextAlign::Left, false, false});
    p.text(ScreenRect{640, 624, 500, 38}, "SPACE pause   LEFT RIGHT 5 s   . frame   [ ] speed",
           TextStyle{18, sc::Color{0.8f, 0.85f, 0.95f, 1}, sc::TextAlign::Right, false, false});
    const ScreenRect& bar = kTimeBar;
    p.rect(bar, sc::Color{0.25f, 0.27f, 0.35f, 1}, 11);
    const float share = viewer_.length() > 0 ? static_cast<float>(viewer_.seconds() / viewer_.length()) : 0;
    p.rect(ScreenRect{bar.x, bar.y, bar.width * share, bar.height}, sc::Color{1, 0.8f, 0.15f, 1}, 11);
    p.circle(bar.x + bar.width * share, bar.y + bar.height / 2, 15, sc::Color::white());
}

}  // namespace app
