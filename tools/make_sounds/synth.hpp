#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The little synthesiser behind the game's sound clips: oscillators, envelopes, noise and
// filters on mono float buffers at one sample rate, and a recipe per clip.
namespace soundgen {

constexpr int kRate = 22050;
using Wave = std::vector<float>;

// Deterministic noise, so regenerating a clip gives the same file.
class Noise {
public:
    explicit Noise(uint64_t seed) : s_(seed * 0x9e3779b97f4a7c15ull + 1) {}
    float next();  // uniform in [-1, 1)

private:
    uint64_t s_;
};

size_t samplesFor(double seconds);
Wave silence(double seconds);
// Adds `src` × gain into `dst` starting at sample `at`, growing `dst` when needed.
void mixInto(Wave& dst, const Wave& src, size_t at, float gain = 1);
// Scales so the largest magnitude is `peak`.
void normalise(Wave& w, float peak);
// Linear fades over the first / last `seconds`.
void fadeIn(Wave& w, double seconds);
void fadeOut(Wave& w, double seconds);
// One-pole filters; `loop` runs the filter round the buffer once first so its end flows
// into its start (for clips that loop).
void lowPass(Wave& w, float cutoffHz, bool loop = false);
void highPass(Wave& w, float cutoffHz, bool loop = false);
// Soft saturation: tanh(drive × x) / tanh(drive).
void saturate(Wave& w, float drive);
// A feedback echo (delay in seconds, feedback 0..1) that lengthens the wave by its tail.
void echo(Wave& w, double delaySeconds, float feedback, int repeats);

// A tone whose frequency follows `hz(t)` (t in seconds), phase-continuous, with `harmonics`
// odd/even partial weights (index 0 is the fundamental).
Wave tone(double seconds, const std::function<float(float)>& hz, const std::vector<float>& harmonics);
// An attack-decay envelope applied in place: rises over `attack` s, then decays exponentially
// with time constant `decay` s.
void envelope(Wave& w, double attack, double decay);

// A clip the game plays: its name under data/sounds (without extension), whether it is a
// short seamless loop (written uncompressed, so its ends meet exactly; everything else is
// Ogg Vorbis) and how to make it.
struct Recipe {
    std::string name;
    bool loop = false;
    std::function<Wave()> make;
};
// Every synthesised clip (the spoken countdown is made separately, from espeak-ng).
std::vector<Recipe> recipes();

// A spoken word cleaned up for the countdown: leading and trailing quiet cut, a short slap
// echo, normalised, then padded or cut to exactly `seconds`.
Wave announcer(const Wave& speech, double seconds);
// Resamples linearly from `fromRate` to kRate.
Wave resample(const Wave& w, int fromRate);

}  // namespace soundgen
