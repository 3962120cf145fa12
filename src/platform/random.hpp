#pragma once
#include <cstdint>

namespace sc {

// The seeded random source. Same seed, same sequence, on every machine: the generator
// (splitmix64 seeding a xoshiro256**) and the range mappings are our own, not the
// standard library's implementation-defined distributions.
class Random {
public:
    explicit Random(uint64_t seed = 1) { reseed(seed); }
    void reseed(uint64_t seed);
    uint64_t next();
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    // Uniform float in [min, max].
    float range(float min, float max);
    // Uniform float in [0, 1].
    float value();

    // The generator's whole state: a source set to a state it had goes on exactly as it
    // did from there (a replay starts a level from the state it started with).
    struct State {
        uint64_t s[4]{};
        bool operator==(const State&) const = default;
    };
    State state() const { return {{s_[0], s_[1], s_[2], s_[3]}}; }
    void setState(const State& state) {
        for (int i = 0; i < 4; ++i) s_[i] = state.s[i];
    }

private:
    uint64_t s_[4]{};
};

}  // namespace sc
