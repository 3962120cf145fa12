/*
 * Builds each sound clip from arithmetic alone. recipes() pairs clip names with builder functions;
 * a builder starts from tone() or silence(), layers parts, filters or saturates them, and scales
 * the sum with normalise(), because layers can add up past 1. One-shot effects end in a fade or a
 * swell that reaches zero, while looped clips skip fades and use the filters' loop mode to keep
 * their ends continuous. Noise comes from generators with fixed seeds, so the number and order of
 * draws decide the result.
 */
#include "synth.hpp"

#include <algorithm>
#include <cmath>

namespace soundgen {
namespace {

constexpr float kTwoPi = 6.28318530718f;

float dt() { return 1.0f / static_cast<float>(kRate); }

// Equal-tempered note frequency; 69 is A4 (440 Hz).
float note(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

// `seconds` cuts the note off whether or not it has died away: with attack 0.002, decay 0.2 and a
// length of 0.08 it stops at about exp(-0.078 / 0.2) = 0.68 of its peak.
Wave plucked(double seconds, float hz, const std::vector<float>& harmonics, double attack, double decay) {
    Wave w = tone(seconds, [hz](float) { return hz; }, harmonics);
    envelope(w, attack, decay);
    return w;
}

// ---------------------------------------------------------------- interface sounds

Wave click() {
    Noise n(11);
    Wave w = silence(0.15);
    for (size_t i = 0; i < w.size(); ++i) {
        float t = static_cast<float>(i) * dt();
        w[i] = 0.6f * std::sin(kTwoPi * 1800 * t) * std::exp(-t / 0.012f) + 0.4f * n.next() * std::exp(-t / 0.004f);
    }
    highPass(w, 400);
    normalise(w, 0.7f);
    fadeOut(w, 0.02);
    return w;
}

Wave loading() {
    Noise n(12);
    const double len = 1.2;
    // 1.44 is `len` squared, so the pitch climbs from 260 to 1160 Hz, slowly at first (485 Hz at
    // 0.6 s). Change the two together.
    Wave w = tone(len, [](float t) { return 260 + 900 * t * t / 1.44f; }, {1, 0.4f, 0.2f, 0.1f});
    Wave air = silence(len);
    for (float& s : air) s = n.next();
    lowPass(air, 2500);
    for (size_t i = 0; i < w.size(); ++i) {
        float t = static_cast<float>(i) * dt();
        // Half a sine period over the clip: zero at both ends, so no fade is needed.
        float swell = std::sin(3.14159f * t / static_cast<float>(len));
        w[i] = (0.5f * w[i] + 0.5f * air[i]) * swell;
    }
    normalise(w, 0.6f);
    return w;
}

Wave pop() {
    Wave w = tone(0.3, [](float t) { return 300 + 700 * std::exp(-t / 0.03f); }, {1, 0.3f});
    envelope(w, 0.003, 0.05);
    normalise(w, 0.75f);
    fadeOut(w, 0.03);
    return w;
}

Wave jump() {
    // Odd partials weighted near 1/n give a square-like tone; the pitch rises evenly from 180 to
    // 880 Hz.
    Wave w = tone(0.6, [](float t) { return 180 + 700 * t / 0.6f; }, {1, 0, 0.33f, 0, 0.2f, 0, 0.14f});
    envelope(w, 0.01, 0.25);
    lowPass(w, 3000);
    normalise(w, 0.6f);
    fadeOut(w, 0.05);
    return w;
}

Wave coin() {
    const std::vector<float> square{1, 0, 0.33f, 0, 0.2f, 0, 0.14f};
    Wave w = silence(0.4);
    mixInto(w, plucked(0.08, note(83), square, 0.002, 0.2), 0);
    // Enters at sample 1764, just where the first note is cut off; 1764 + 7056 = 8820 samples, the
    // full 0.4 s.
    mixInto(w, plucked(0.32, note(88), square, 0.002, 0.12), samplesFor(0.08));
    w.resize(samplesFor(0.4));
    lowPass(w, 5000);
    normalise(w, 0.55f);
    fadeOut(w, 0.04);
    return w;
}

Wave checkpoint() {
    const std::vector<float> bell{1, 0.5f, 0.25f, 0.15f, 0.1f};
    Wave w = silence(0.7);
    mixInto(w, plucked(0.7, note(76), bell, 0.004, 0.18), 0);
    mixInto(w, plucked(0.55, note(83), bell, 0.004, 0.22), samplesFor(0.15));
    // Start and length are rounded separately: 3308 + 12128 = 15436 samples, one more than the
    // 15435 of 0.7 s, so the excess is cut.
    w.resize(samplesFor(0.7));
    normalise(w, 0.6f);
    fadeOut(w, 0.08);
    return w;
}

Wave levelComplete() {
    const std::vector<float> brass{1, 0.6f, 0.45f, 0.3f, 0.2f, 0.12f, 0.08f};
    Wave w = silence(2.5);
    const int run[] = {60, 64, 67, 72};
    for (int k = 0; k < 4; ++k) mixInto(w, plucked(0.5, note(run[k]), brass, 0.01, 0.25), samplesFor(0.14 * k), 0.7f);
    // Five notes sound at once here, hence the lower gain than for the single notes of the run.
    for (int m : {60, 64, 67, 72, 76}) mixInto(w, plucked(1.9, note(m), brass, 0.02, 0.7), samplesFor(0.6), 0.45f);
    w.resize(samplesFor(2.5));
    lowPass(w, 4500);
    normalise(w, 0.7f);
    fadeOut(w, 0.4);
    return w;
}

Wave levelFailed() {
    const std::vector<float> reed{1, 0.2f, 0.5f, 0.1f, 0.3f};
    Wave w = silence(2.0);
    const int fall[] = {67, 66, 65};
    for (int k = 0; k < 3; ++k) mixInto(w, plucked(0.45, note(fall[k]), reed, 0.02, 0.3), samplesFor(0.42 * k), 0.7f);
    Wave last = tone(0.9, [](float t) { return note(64) * (1 + 0.015f * std::sin(kTwoPi * 5 * t)); }, reed);
    envelope(last, 0.02, 0.5);
    // This note runs to 1.26 + 0.9 = 2.16 s, past the clip's end. The resize cuts it while it
    // still sounds, and the closing fade keeps that cut from clicking.
    mixInto(w, last, samplesFor(1.26), 0.8f);
    w.resize(samplesFor(2.0));
    lowPass(w, 2500);
    normalise(w, 0.65f);
    fadeOut(w, 0.3);
    return w;
}

// ---------------------------------------------------------------- the car

Wave impact() {
    Noise n(21);
    Wave w = silence(0.5);
    for (size_t i = 0; i < w.size(); ++i) {
        float t = static_cast<float>(i) * dt();
        float thump = std::sin(kTwoPi * (55 + 60 * std::exp(-t / 0.03f)) * t) * std::exp(-t / 0.09f);
        float crunch = n.next() * std::exp(-t / 0.05f);
        // The three frequencies are not multiples of a common audible pitch, which makes the ring
        // metallic rather than a note.
        float clank = (std::sin(kTwoPi * 523 * t) + 0.7f * std::sin(kTwoPi * 1307 * t) + 0.5f * std::sin(kTwoPi * 2219 * t)) *
                      std::exp(-t / 0.12f);
        w[i] = thump + 0.5f * crunch + 0.15f * clank;
    }
    lowPass(w, 3500);
    saturate(w, 1.8f);
    normalise(w, 0.75f);  // the encoder overshoots a sharp hit by a tenth
    fadeOut(w, 0.05);
    return w;
}

// An engine at idle: pulses at the firing frequency, shaped by the character's partials,
// with a slow uneven beat (the burble) of whole cycles so the loop joins up.
struct EngineVoice {
    // Must be a multiple of 4: in the 0.5 s loop 52 Hz gives 26 cycles and its half-rate beat 13,
    // both whole.
    float firingHz;
    // Weights of the multiples of firingHz, starting with firingHz itself.
    std::vector<float> partials;
    float burble;  // depth of the half-rate beat of an uneven firing order, 0..1
    float rasp;    // noise riding on each pulse
    // Passed to saturate(); higher values flatten the peaks more.
    float drive;
    uint64_t seed;
};

Wave engineLoop(const EngineVoice& v) {
    const double len = 0.5;  // holds whole cycles of the firing frequency and of half of it
    Noise n(v.seed);
    Wave w = silence(len);
    for (size_t i = 0; i < w.size(); ++i) {
        float t = static_cast<float>(i) * dt();
        float ph = kTwoPi * v.firingHz * t;
        float s = 0;
        for (size_t k = 0; k < v.partials.size(); ++k) s += v.partials[k] * std::sin(ph * static_cast<float>(k + 1));
        float beat = 1 + v.burble * std::sin(ph * 0.5f);
        // Narrow bursts, one per firing cycle: 1 at the start of the cycle, 0.5^6 = 0.016 a
        // quarter of the way in, 0 at the middle.
        float pulse = std::pow(0.5f + 0.5f * std::cos(ph), 6.0f);
        w[i] = s * beat + v.rasp * n.next() * pulse;
    }
    // Both filters run in loop mode, or their start-up from zero would leave a step at the seam.
    // The saturation after them works sample by sample and cannot add one.
    lowPass(w, 2200, true);
    highPass(w, 25, true);
    saturate(w, v.drive);
    normalise(w, 0.8f);
    return w;
}

Wave skid() {
    // Rubber squeal: a wavering tone in band-limited noise; the waver has whole cycles in the loop.
    const double len = 0.5;
    Noise n(31);
    Wave hiss = silence(len);
    for (float& s : hiss) s = n.next();
    highPass(hiss, 900, true);
    lowPass(hiss, 3500, true);
    // Over 0.5 s the 8 Hz waver makes 4 cycles and averages out, leaving 500 whole cycles of the
    // 1000 Hz tone.
    Wave squeal = tone(len, [](float t) { return 1000 + 40 * std::sin(kTwoPi * 8 * t); }, {1, 0.35f, 0.15f});
    Wave w(hiss.size());
    for (size_t i = 0; i < w.size(); ++i) w[i] = 0.7f * hiss[i] + 0.45f * squeal[i];
    normalise(w, 0.7f);
    return w;
}

Wave nitro() {
    const double len = 1.0;
    Noise n(41);
    Wave roar = silence(len);
    for (float& s : roar) s = n.next();
    // Copied before the low-pass filters change `roar` in place, so both bands come from the same
    // noise.
    Wave hiss = roar;
    lowPass(roar, 350, true);
    // A second pass doubles the slope of the one-pole filter.
    lowPass(roar, 350, true);
    highPass(hiss, 2500, true);
    Wave hum = tone(len, [](float) { return 90.0f; }, {1, 0.5f, 0.3f});
    Wave w(roar.size());
    // The twice-filtered roar has lost most of its level, so it gets the largest gain.
    for (size_t i = 0; i < w.size(); ++i) w[i] = 2.5f * roar[i] + 0.35f * hiss[i] + 0.25f * hum[i];
    saturate(w, 1.5f);
    normalise(w, 0.75f);
    return w;
}

// ---------------------------------------------------------------- music

struct Song {
    float bpm;
    int bars;
    int root;                 // midi note of the key
    // Reused from the start when there are more bars than entries; must not be empty.
    std::vector<int> chords;  // one per bar: semitones above the root
    bool minor;
    // Only compared with 0.5, so values on the same side of it give the same arrangement.
    float drive;              // 0 calm .. 1 busy drums and arpeggio
};

Wave kick() {
    Wave w = tone(0.25, [](float t) { return 50 + 110 * std::exp(-t / 0.025f); }, {1});
    envelope(w, 0.001, 0.09);
    return w;
}

// Takes the caller's generator so that successive hits differ; a local one with a fixed seed would
// repeat the same burst.
Wave snare(Noise& n) {
    Wave w = silence(0.18);
    for (size_t i = 0; i < w.size(); ++i) {
        float t = static_cast<float>(i) * dt();
        w[i] = (0.8f * n.next() + 0.4f * std::sin(kTwoPi * 190 * t)) * std::exp(-t / 0.05f);
    }
    highPass(w, 300);
    return w;
}

Wave hat(Noise& n) {
    Wave w = silence(0.05);
    for (size_t i = 0; i < w.size(); ++i) w[i] = n.next() * std::exp(-static_cast<float>(i) * dt() / 0.012f);
    highPass(w, 5000);
    return w;
}

// One generator feeds the snares and hats of the whole song, so adding or moving a hit changes the
// noise of all later ones. At 104 beats a minute a bar lasts 2.31 s and eight bars 18.5 s.
Wave music(const Song& s, uint64_t seed) {
    Noise n(seed);
    const double beat = 60.0 / s.bpm;
    const double bar = 4 * beat;
    const double len = bar * s.bars;
    Wave w = silence(len);
    const int third = s.minor ? 3 : 4;
    const std::vector<float> pad{1, 0.4f, 0.25f, 0.12f};
    const std::vector<float> bass{1, 0.6f, 0.3f, 0.15f, 0.08f};
    const std::vector<float> lead{1, 0, 0.3f, 0, 0.15f};
    for (int b = 0; b < s.bars; ++b) {
        int chord = s.root + s.chords[static_cast<size_t>(b) % s.chords.size()];
        size_t at = samplesFor(bar * b);
        // A triad an octave above the chord's root. The third follows the song's key mode, not the
        // chord, so all chords are major or all minor.
        for (int iv : {0, third, 7}) mixInto(w, plucked(bar, note(chord + iv + 12), pad, 0.15, 1.2), at, 0.10f);
        for (int q = 0; q < 8; ++q) {
            // Eight half-beat notes on the root, with the fourth and eighth lifted by a fifth.
            int step = (q % 4 == 3) ? 7 : 0;
            mixInto(w, plucked(beat / 2, note(chord - 12 + step), bass, 0.005, 0.12), at + samplesFor(beat / 2 * q), 0.32f);
        }
        const int arp[4] = {0, third, 7, 12};
        int notes = s.drive > 0.5f ? 16 : 8;
        for (int k = 0; k < notes; ++k) {
            double stepLen = bar / notes;
            // Adding the bar number shifts the pattern: bar 0 starts on the root, bar 1 on the
            // third, bar 2 on the fifth.
            int m = chord + 24 + arp[(k + b) % 4];
            mixInto(w, plucked(stepLen, note(m), lead, 0.003, 0.08), at + samplesFor(stepLen * k), 0.09f);
        }
        for (int q = 0; q < 4; ++q) {
            size_t t = at + samplesFor(beat * q);
            // Calm songs get gain 0 on the second and fourth beats, which leaves the kick on the
            // first and third; busy songs have it on all four.
            mixInto(w, kick(), t, q % 2 == 0 || s.drive > 0.5f ? 0.7f : 0.0f);
            if (q % 2 == 1) mixInto(w, snare(n), t, 0.35f);
            // Busy songs play a hat on the beat and one half a beat later; calm songs play just
            // the later one.
            for (int h = 0; h < (s.drive > 0.5f ? 2 : 1); ++h)
                mixInto(w, hat(n), t + samplesFor(beat / 2 * h + (s.drive > 0.5f ? 0 : beat / 2)), 0.25f);
        }
    }
    // Notes ringing past the end sound again at the start, as they do when the music loops.
    const size_t total = samplesFor(len);
    for (size_t i = total; i < w.size(); ++i) w[i - total] += w[i];
    // Comes after the fold, which still needs the tail, and leaves exactly the length of the bars.
    w.resize(total);
    saturate(w, 1.2f);
    normalise(w, 0.6f);
    return w;
}

}  // namespace

// A xorshift step on 64 bits. The state must never be 0, since zero would map to itself and the
// noise would stop.
float Noise::next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    // The top 53 bits divided by 2^52 lie between 0 and 2; subtracting 1 centres them on zero.
    return static_cast<float>(static_cast<double>(s_ >> 11) / 4503599627370496.0 - 1.0);
}

// Rounds to the nearest sample, so sums of separately rounded times can be off by one. `seconds`
// must not be negative, as the result is unsigned.
size_t samplesFor(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

Wave silence(double seconds) { return Wave(samplesFor(seconds), 0.0f); }

// The growth happens even at gain 0. Nothing is clipped, so callers normalise afterwards, and
// those that need an exact length resize.
void mixInto(Wave& dst, const Wave& src, size_t at, float gain) {
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += gain * src[i];
}

void normalise(Wave& w, float peak) {
    float m = 0;
    for (float s : w) m = std::max(m, std::fabs(s));
    // A silent wave stays as it is instead of dividing by zero.
    if (m > 0)
        for (float& s : w) s *= peak / m;
}

void fadeIn(Wave& w, double seconds) {
    size_t n = std::min(w.size(), samplesFor(seconds));
    for (size_t i = 0; i < n; ++i) w[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void fadeOut(Wave& w, double seconds) {
    size_t n = std::min(w.size(), samplesFor(seconds));
    // Counts back from the end: the last sample gets factor 0 and the first faded one (n - 1) / n.
    // A wave shorter than the fade is faded over its whole length.
    for (size_t i = 0; i < n; ++i) w[w.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void lowPass(Wave& w, float cutoffHz, bool loop) {
    if (w.empty()) return;
    // The share of the gap to the input closed at each sample: about 0.51 for a 2500 Hz cutoff,
    // smaller for lower ones.
    float a = 1 - std::exp(-kTwoPi * cutoffHz * dt());
    float y = 0;
    // This pass writes nothing; it only brings `y` to the value it has at the buffer's end, from
    // which the real pass then starts.
    if (loop)
        for (float s : w) y += a * (s - y);
    for (float& s : w) s = y += a * (s - y);
}

void highPass(Wave& w, float cutoffHz, bool loop) {
    Wave low = w;
    // lowPass() works in place, hence the copy; what it removes is what remains after the
    // subtraction.
    lowPass(low, cutoffHz, loop);
    for (size_t i = 0; i < w.size(); ++i) w[i] -= low[i];
}

// Full scale maps to itself, but louder input can end above 1, up to 1 / tanh(drive), or 1.2 for a
// drive of 1.2. `drive` must not be 0, which would divide zero by zero.
void saturate(Wave& w, float drive) {
    float norm = std::tanh(drive);
    for (float& s : w) s = std::tanh(drive * s) / norm;
}

// `repeats` only sets how much room the tail gets; the echoes themselves come from the feedback.
void echo(Wave& w, double delaySeconds, float feedback, int repeats) {
    size_t d = samplesFor(delaySeconds);
    if (d == 0) return;
    size_t n = w.size();
    w.resize(n + d * static_cast<size_t>(repeats), 0.0f);
    // Reads samples that already hold earlier echoes, so running forwards gives a fading series:
    // feedback 0.22 yields 0.22, 0.048, 0.011.
    for (size_t i = d; i < w.size(); ++i) w[i] += feedback * w[i - d];
}

Wave tone(double seconds, const std::function<float(float)>& hz, const std::vector<float>& harmonics) {
    Wave w = silence(seconds);
    float phase = 0;
    const float nyquist = 0.45f * kRate;
    for (size_t i = 0; i < w.size(); ++i) {
        float t = static_cast<float>(i) * dt();
        float f = hz(t);
        float s = 0;
        for (size_t k = 0; k < harmonics.size(); ++k) {
            float m = static_cast<float>(k + 1);
            // Partials near or above half the sample rate would fold back as false pitches. The
            // limit is 9922.5 Hz, so at 1500 Hz the sixth partial (9000) sounds and the seventh
            // (10500) is dropped.
            if (f * m < nyquist) s += harmonics[k] * std::sin(phase * m);
        }
        w[i] = s;
        // Summing the phase step by step keeps a sweep smooth; sin(2π·f·t) would jump ahead as f
        // changes.
        phase += kTwoPi * f * dt();
        // Keeps the float phase small and so precise. Dropping 64 whole cycles is inaudible
        // because each partial multiplies the phase by a whole number.
        if (phase > kTwoPi * 64) phase -= kTwoPi * 64;
    }
    return w;
}

void envelope(Wave& w, double attack, double decay) {
    for (size_t i = 0; i < w.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // With attack 0 the first branch is never taken, so nothing is divided by it. One `decay`
        // after the peak the level is 0.37.
        double g = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        w[i] *= static_cast<float>(g);
    }
}

Wave resample(const Wave& w, int fromRate) {
    if (fromRate == kRate || w.empty()) return w;
    double step = static_cast<double>(fromRate) / kRate;
    // `step` is input samples per output sample: from 44100 Hz it is 2, and 1000 samples become
    // 500.
    Wave out(static_cast<size_t>(static_cast<double>(w.size()) / step));
    for (size_t i = 0; i < out.size(); ++i) {
        double x = static_cast<double>(i) * step;
        size_t k = static_cast<size_t>(x);
        float f = static_cast<float>(x - static_cast<double>(k));
        // When the rate goes up, the last positions lie beyond the final sample (100 samples at
        // step 0.5 end at 99.5), so that sample is held.
        float a = w[k], b = k + 1 < w.size() ? w[k + 1] : a;
        out[i] = a + (b - a) * f;
    }
    return out;
}

Wave announcer(const Wave& speech, double seconds) {
    float peak = 0;
    for (float s : speech) peak = std::max(peak, std::fabs(s));
    // Relative to the loudest sample, so the trimming does not depend on the recording's level.
    // For pure silence it is 0 and nothing is trimmed.
    const float quiet = 0.03f * peak;
    size_t first = 0, last = speech.size();
    while (first < last && std::fabs(speech[first]) < quiet) ++first;
    while (last > first && std::fabs(speech[last - 1]) < quiet) --last;
    Wave w(speech.begin() + static_cast<std::ptrdiff_t>(first), speech.begin() + static_cast<std::ptrdiff_t>(last));
    highPass(w, 120);
    // Follows the trimming, so that the echo's own quiet tail is not cut away as silence.
    echo(w, 0.07, 0.22, 3);
    saturate(w, 1.3f);
    normalise(w, 0.85f);
    // Sets the length last but one: a long word is cut here and the fade then softens the cut,
    // while on a short word the fade may fall on the added zeros.
    w.resize(samplesFor(seconds), 0.0f);
    fadeOut(w, 0.04);
    return w;
}

// Nothing is synthesised until `make` is called. An entry marked as a loop needs a builder whose
// ends already meet, as the engines, skid and nitro do. The name is also the output path, so its
// folder is part of it.
std::vector<Recipe> recipes() {
    return {
        {"sfx/click", false, click},
        {"sfx/loading", false, loading},
        {"sfx/pop", false, pop},
        {"sfx/jump", false, jump},
        {"sfx/coin", false, coin},
        {"sfx/checkpoint", false, checkpoint},
        {"sfx/level_complete", false, levelComplete},
        {"sfx/level_failed", false, levelFailed},
        {"sfx/impact", false, impact},
        {"sfx/skid", true, skid},
        {"sfx/nitro", true, nitro},
        // Three engines: a buzzy four, a smooth six, a burbling eight.
        {"engine/small", true, [] { return engineLoop({52, {1, 0.7f, 0.5f, 0.45f, 0.3f, 0.2f, 0.15f, 0.1f}, 0.1f, 0.25f, 2.2f, 51}); }},
        {"engine/sport", true, [] { return engineLoop({64, {1, 0.45f, 0.6f, 0.2f, 0.35f, 0.1f, 0.2f}, 0.05f, 0.12f, 1.6f, 52}); }},
        {"engine/big", true, [] { return engineLoop({40, {1, 0.85f, 0.5f, 0.55f, 0.25f, 0.3f, 0.12f}, 0.45f, 0.3f, 2.6f, 53}); }},
        {"music/menu", false, [] { return music({104, 8, 57, {0, 5, 3, 7}, false, 0.3f}, 61); }},
        {"music/arena", false, [] { return music({138, 8, 52, {0, 0, 8, 10, 0, 0, 5, 7}, true, 0.9f}, 62); }},
        // Against the clock: faster, in a minor key that keeps climbing.
        {"music/timed", false, [] { return music({152, 8, 50, {0, 3, 5, 7, 0, 3, 8, 10}, true, 1.0f}, 63); }},
    };
}

}  // namespace soundgen
