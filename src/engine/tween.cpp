/*
 * Changes sliders, object positions and texts gradually over time. The Tweens factories append a
 * tween to tweens_ and hand the caller a shared handle to it. Each update() then calls advance(),
 * which does the timing and easing, while the subclasses only read the start value in begin() and
 * write the value for a given progress in apply(). A tween leaves the list once it completes or
 * its target is gone.
 */
#include "platform/tween.hpp"

#include <cmath>

#include "platform/object.hpp"
#include "platform/random.hpp"
#include "platform/ui.hpp"

namespace sc {

// Expects t from 0 to 1, and each curve maps 0 to 0 and 1 to 1. InOutQuad's halves meet at 0.5: t
// 0.25 gives 0.125 and t 0.75 gives 0.875.
float applyEase(Ease e, float t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

// Returns true while the tween must stay in the list. The target is checked before begin() or
// apply() dereferences it, and a lost target ends the tween without calling onComplete_.
bool Tween::advance(float scaledDelta, float realDelta) {
    if (done_) return false;
    if (!targetAlive()) {
        done_ = true;
        return false;
    }
    if (!started_) {
        // Tweens pick up their start value on their first update, like a player sees it.
        started_ = true;
        // This call's delta is not counted. With a duration of 1 and steps of 0.4, the tween
        // completes on its fourth call.
        begin();
        return true;
    }
    elapsed_ += realTime_ ? realDelta : scaledDelta;
    // A duration of zero or less jumps to the end and avoids the division. Clamping to 1 makes the
    // last apply() land on the end value.
    float t = duration_ <= 0 ? 1.0f : std::min(1.0f, elapsed_ / duration_);
    apply(applyEase(ease_, t));
    if (t >= 1.0f) {
        // Set before the callback, so the tween already counts as finished while onComplete_ runs,
        // after the end value has been applied.
        done_ = true;
        if (onComplete_) onComplete_();
        return false;
    }
    return true;
}

namespace {

class SliderTween final : public Tween {
public:
    SliderTween(Slider& s, float to, float seconds, bool snap) : Tween(seconds), target_(&s), to_(to), snap_(snap) {}

private:
    bool targetAlive() const override { return target_.get() != nullptr; }
    void begin() override { from_ = target_->value(); }
    void apply(float t) override {
        float v = from_ + (to_ - from_) * t;
        // Rounds the end value too: a target of 2.6 finishes at 3.
        if (snap_) v = std::round(v);
        target_->setValue(v);
    }
    Ref<Slider> target_;
    float from_ = 0, to_;
    bool snap_;
};

class MoveTween final : public Tween {
public:
    MoveTween(Object& o, Vec3 to, float seconds) : Tween(seconds), target_(&o), to_(to) {}

private:
    bool targetAlive() const override { return target_.get() != nullptr; }
    void begin() override { from_ = target_->position(); }
    void apply(float t) override { target_->setPosition(lerp(from_, to_, t)); }
    Ref<Object> target_;
    Vec3 from_, to_;
};

// Splits rich text into tags (kept whole) and visible characters (UTF-8 sequences).
struct Piece {
    std::string text;
    bool tag;
};
// For example, rich "<b>Hé</b>" becomes a tag, "H", "é" and a tag. A '<' with no '>' after it is
// an ordinary character.
std::vector<Piece> splitText(const std::string& s, bool rich) {
    std::vector<Piece> out;
    for (size_t i = 0; i < s.size();) {
        if (rich && s[i] == '<') {
            size_t close = s.find('>', i);
            if (close != std::string::npos) {
                out.push_back({s.substr(i, close - i + 1), true});
                i = close + 1;
                continue;
            }
        }
        // The lead byte gives the sequence length. If the text ends mid-sequence, substr takes
        // what is left and the loop ends.
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0xf0) len = 4;
        else if (c >= 0xe0) len = 3;
        else if (c >= 0xc0) len = 2;
        out.push_back({s.substr(i, len), false});
        i += len;
    }
    return out;
}

class TextTween final : public Tween {
public:
    TextTween(Text& t, std::string to, float seconds, bool rich, Scramble scramble, std::string chars, Random& rnd)
        : Tween(seconds), target_(&t), to_(splitText(to, rich)), scramble_(scramble), chars_(std::move(chars)),
          random_(rnd) {
        if (scramble_ == Scramble::Numerals) chars_ = "0123456789";
        // Without characters to draw from, scrambling would index into an empty string.
        if (chars_.empty()) scramble_ = Scramble::None;
        // Tags take no share of the duration, so only visible characters are counted.
        for (auto& p : to_) visible_ += p.tag ? 0 : 1;
    }

private:
    bool targetAlive() const override { return target_.get() != nullptr; }
    void begin() override { from_ = splitText(target_->text, true); }
    void apply(float t) override {
        // The small addend keeps a product that rounds just below a whole number from revealing
        // one character late.
        size_t reveal = static_cast<size_t>(std::floor(t * static_cast<float>(visible_) + 1e-4f));
        if (t >= 1.0f) reveal = visible_;
        std::string s;
        size_t shown = 0;
        for (auto& p : to_) {
            if (p.tag) {
                s += p.text;
                continue;
            }
            // Stops at the first hidden character, so tags after it are left out as well:
            // "<b>Hi</b>" with one character revealed gives "<b>H".
            if (shown >= reveal) break;
            s += p.text;
            ++shown;
        }
        if (reveal < visible_) {
            if (scramble_ != Scramble::None) {
                // Drawn afresh on every apply(), so the hidden part flickers. Each draw also
                // advances the shared random_.
                for (size_t i = reveal; i < visible_; ++i)
                    s += chars_[static_cast<size_t>(random_.range(0, static_cast<int>(chars_.size())))];
            } else {
                // The old text shows through where the new one has not been written yet.
                size_t skipped = 0;
                // Skips as many old characters as are revealed: "abcd" turning into "xy" shows
                // "xbcd" halfway. Old tags are dropped, and any surplus old text disappears at the
                // last step.
                for (auto& p : from_) {
                    if (p.tag) continue;
                    if (skipped++ < reveal) continue;
                    s += p.text;
                }
            }
        }
        target_->text = s;
    }
    Ref<Text> target_;
    std::vector<Piece> to_, from_;
    size_t visible_ = 0;
    Scramble scramble_;
    std::string chars_;
    // Held by reference, so the generator must outlive the tween.
    Random& random_;
};

}  // namespace

TweenHandle Tweens::slider(Slider& s, float to, float seconds, bool snapping) {
    auto t = std::make_shared<SliderTween>(s, to, seconds, snapping);
    tweens_.push_back(t);
    return t;
}

TweenHandle Tweens::text(Text& t, std::string to, float seconds, bool richText, Scramble scramble,
                         std::string scrambleChars) {
    auto tw = std::make_shared<TextTween>(t, std::move(to), seconds, richText, scramble, std::move(scrambleChars),
                                          random_);
    tweens_.push_back(tw);
    return tw;
}

TweenHandle Tweens::move(Object& o, Vec3 to, float seconds) {
    auto t = std::make_shared<MoveTween>(o, to, seconds);
    tweens_.push_back(t);
    return t;
}

// Looping over a copy keeps the iteration valid when a callback appends to tweens_.
void Tweens::update(float scaledDelta, float realDelta) {
    // Completion callbacks may start new tweens; those begin next frame.
    auto current = tweens_;
    std::vector<TweenHandle> keep;
    keep.reserve(current.size());
    for (auto& t : current)
        if (t->advance(scaledDelta, realDelta)) keep.push_back(t);
    // Tweens added during the loop sit behind the copied ones. If one of three finishes and its
    // callback starts another, keep holds two and gains the one at index 3.
    for (size_t i = current.size(); i < tweens_.size(); ++i) keep.push_back(tweens_[i]);
    tweens_ = std::move(keep);
}

}  // namespace sc
