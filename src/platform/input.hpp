#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace sc {

// Key codes as the game's controls use them (ASCII for printable keys).
namespace key {
inline constexpr int Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32;
inline constexpr int A = 97, B = 98, D = 100, H = 104, N = 110, P = 112, R = 114, S = 115, W = 119;
inline constexpr int UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276;
inline constexpr int LeftShift = 304;
inline constexpr int F5 = 286;
inline constexpr int F1 = 282;
// A pad's buttons as keys of their own, so that bindings, the run recorder and the help
// screen treat a pad and a keyboard alike. The stick's four directions are keys past its
// dead zone; the triggers past their threshold.
inline constexpr int PadA = 400, PadB = 401, PadX = 402, PadY = 403;
inline constexpr int PadLeftShoulder = 404, PadRightShoulder = 405, PadLeftTrigger = 406, PadRightTrigger = 407;
inline constexpr int PadStart = 408, PadBack = 409;
inline constexpr int PadUp = 410, PadDown = 411, PadLeft = 412, PadRight = 413;
inline constexpr int PadStickLeft = 414, PadStickRight = 415, PadStickUp = 416, PadStickDown = 417;
inline constexpr int PadFirst = PadA, PadLast = PadStickDown;
constexpr bool isPadKey(int code) { return code >= PadFirst && code <= PadLast; }
inline constexpr int Count = 512;
}  // namespace key

// A stick's raw position (-1 .. 1) through a dead zone (share of the travel that does
// nothing) and a response curve (the exponent: 1 linear, more is finer near the centre).
inline float shapeStick(float raw, float deadZone, float exponent) {
    const float m = std::fabs(raw);
    if (m <= deadZone || deadZone >= 1) return 0;
    const float shaped = std::pow(std::min((m - deadZone) / (1 - deadZone), 1.0f), std::max(exponent, 1.0f));
    return raw < 0 ? -shaped : shaped;
}

// Which maker's button faces the pad in use has (for the glyphs a help screen shows).
enum class PadLayout { None, Xbox, PlayStation, Nintendo };

// Hears every press and release made on the Input (a run recorder).
class InputWatcher {
public:
    virtual ~InputWatcher() = default;
    virtual void keyChanged(int code, bool down) = 0;
};

// Keyboard and touch-control state. Backends and the automation interface press and
// release keys; the engine turns presses into "went down this frame" at frame start.
class Input {
public:
    bool keyHeld(int code) const { return valid(code) && held_[code]; }
    bool keyDown(int code) const { return valid(code) && down_[code]; }
    bool keyUp(int code) const { return valid(code) && up_[code]; }

    void press(int code) {
        if (!valid(code)) return;
        pendingDown_[code] = true, heldNext_[code] = true, pending_ = true;
        if (watcher_) watcher_->keyChanged(code, true);
    }
    void release(int code) {
        if (!valid(code)) return;
        pendingUp_[code] = true, heldNext_[code] = false, pending_ = true;
        if (watcher_) watcher_->keyChanged(code, false);
    }
    // Everything the keyboard state holds, edges and presses not yet seen included, for a
    // replay to start from the keys a recorded run started with. Restoring tells no watcher.
    struct Snapshot {
        enum Bit : uint8_t { Held = 1, Down = 2, Up = 4, HeldNext = 8, PendingDown = 16, PendingUp = 32 };
        std::vector<std::pair<uint16_t, uint8_t>> keys;  // code and bits, for keys with any set
        bool pending = false, edges = false;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() const {
        Snapshot s{{}, pending_, edges_};
        for (int i = 0; i < key::Count; ++i) {
            const uint8_t bits = (held_[i] ? Snapshot::Held : 0) | (down_[i] ? Snapshot::Down : 0) |
                                 (up_[i] ? Snapshot::Up : 0) | (heldNext_[i] ? Snapshot::HeldNext : 0) |
                                 (pendingDown_[i] ? Snapshot::PendingDown : 0) |
                                 (pendingUp_[i] ? Snapshot::PendingUp : 0);
            if (bits) s.keys.emplace_back(static_cast<uint16_t>(i), bits);
        }
        return s;
    }
    void restore(const Snapshot& s) {
        held_ = down_ = up_ = heldNext_ = pendingDown_ = pendingUp_ = {};
        for (const auto& [code, bits] : s.keys) {
            if (!valid(code)) continue;
            held_[code] = bits & Snapshot::Held, down_[code] = bits & Snapshot::Down, up_[code] = bits & Snapshot::Up;
            heldNext_[code] = bits & Snapshot::HeldNext, pendingDown_[code] = bits & Snapshot::PendingDown;
            pendingUp_[code] = bits & Snapshot::PendingUp;
        }
        pending_ = s.pending;
        edges_ = s.edges;
    }
    // The pad's left stick across, -1 (left) .. 1 (right), after its dead zone and response
    // curve; 0 without a pad. Steers in proportion, where keys steer by ramping.
    float steerAxis() const { return steerAxis_; }
    void setSteerAxis(float v) { steerAxis_ = v < -1 ? -1 : (v > 1 ? 1 : v); }
    PadLayout padLayout() const { return padLayout_; }
    void setPadLayout(PadLayout layout) { padLayout_ = layout; }

    // One watcher at most; null removes it. Not owned.
    void setWatcher(InputWatcher* watcher) { watcher_ = watcher; }
    // Called by the engine at the start of each frame. Most frames nobody touched a key
    // since the last one, which had no edges either: then every array already holds what
    // the copy would write.
    void beginFrame() {
        if (!pending_ && !edges_) return;
        edges_ = pending_;
        pending_ = false;
        for (int i = 0; i < key::Count; ++i) {
            down_[i] = pendingDown_[i];
            up_[i] = pendingUp_[i];
            held_[i] = heldNext_[i] || pendingDown_[i];
            pendingDown_[i] = pendingUp_[i] = false;
        }
    }

private:
    static bool valid(int code) { return code >= 0 && code < key::Count; }
    std::array<bool, key::Count> held_{}, down_{}, up_{}, heldNext_{}, pendingDown_{}, pendingUp_{};
    bool pending_ = false;  // a press or release since the last beginFrame
    bool edges_ = false;    // the last beginFrame saw presses or releases
    float steerAxis_ = 0;
    PadLayout padLayout_ = PadLayout::None;
    InputWatcher* watcher_ = nullptr;
};

}  // namespace sc
