#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/ref.hpp"

namespace sc {

class Object;
class Slider;
class Text;
class Random;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
// How the not-yet-written part of a text tween is filled: with nothing, or with random
// characters (digits, or the caller's own set).
enum class Scramble { None, Numerals, Custom };

// A running value animation. It plays on game time unless setRealTime(true), starts at
// the frame after it was made, and dies quietly with its target.
class Tween {
public:
    virtual ~Tween() = default;
    Tween& setEase(Ease e) { ease_ = e; return *this; }
    Tween& setRealTime(bool real) { realTime_ = real; return *this; }
    Tween& onComplete(std::function<void()> f) { onComplete_ = std::move(f); return *this; }
    bool isActive() const { return !done_; }
    void kill() { done_ = true; }
    float duration() const { return duration_; }
    float elapsed() const { return elapsed_; }

    // Advances by the frame's deltas; returns false once finished or killed.
    bool advance(float scaledDelta, float realDelta);

protected:
    explicit Tween(float duration) : duration_(duration < 0 ? 0 : duration) {}
    virtual bool targetAlive() const = 0;
    virtual void begin() = 0;            // captures the start value
    virtual void apply(float eased) = 0;  // 0..1 after easing

private:
    float duration_;
    float elapsed_ = 0;
    bool started_ = false;
    bool done_ = false;
    bool realTime_ = false;
    Ease ease_ = Ease::Linear;
    std::function<void()> onComplete_;
};

using TweenHandle = std::shared_ptr<Tween>;

float applyEase(Ease e, float t);

// The value animations of the game.
class Tweens {
public:
    explicit Tweens(Random& random) : random_(random) {}
    // Slider value from its current value to `to` over `seconds`; snapping rounds each step.
    TweenHandle slider(Slider& s, float to, float seconds, bool snapping = false);
    // Text from its current content to `to`, written character by character over `seconds`.
    // Rich-text tags are copied whole; scrambling fills the rest with random characters.
    TweenHandle text(Text& t, std::string to, float seconds, bool richText = true,
                     Scramble scramble = Scramble::None, std::string scrambleChars = {});
    // World position from where it is to `to` over `seconds` (linear unless eased).
    TweenHandle move(Object& o, Vec3 to, float seconds);

    void update(float scaledDelta, float realDelta);
    size_t running() const { return tweens_.size(); }

private:
    Random& random_;
    std::vector<TweenHandle> tweens_;
};

}  // namespace sc
