#pragma once
#include <array>
#include <cstdint>

namespace sc {

// Key codes as the game's controls use them (ASCII for printable keys).
namespace key {
inline constexpr int Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32;
inline constexpr int A = 97, B = 98, D = 100, H = 104, N = 110, P = 112, R = 114, S = 115, W = 119;
inline constexpr int UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276;
inline constexpr int LeftShift = 304;
inline constexpr int Count = 512;
}  // namespace key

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
    InputWatcher* watcher_ = nullptr;
};

}  // namespace sc
