#pragma once
#include <array>
#include <unordered_map>
#include <vector>

#include "backends/gl/particles.hpp"
#include "platform/object.hpp"

namespace sc::gl {

// What the renderer saw of a car this frame.
struct CarSample {
    const void* id = nullptr;  // the car's object: one track of effects per car
    Vec3 position;
    Quat rotation;
    float speed = 0;  // along the car, m/s
    bool braking = false, handbrake = false, nitro = false;
    bool onRoad = true;  // over a piece of track (else dust)
    int wheelsOnGround = 4;
    std::array<Vec3, 4> contacts{};  // where each wheel meets the ground: front left, right, rear left, right
};

// One stretch of rubber left on the road.
struct SkidMark {
    Vec3 from, to;
    float age = 0;
};

// The effects a car's driving makes in the window: tyre smoke and skid marks when its
// tyres slide (a skid, the handbrake, a locked brake), dust off the road, sparks when it
// hits something hard, a puff and a camera shake when it lands hard, heat shimmer
// behind the nitro and speed streaks past the camera. Only a look, on the field's own
// random source; the game never hears of it.
class CarEffects {
public:
    static constexpr size_t kMaxSkidMarks = 600;
    static constexpr float kSkidSeconds = 14;  // how long a mark stays on the road

    // A car seen this frame, before update().
    void observe(const CarSample& car);
    // Moves `dt` seconds of game time on: bits into `field` (scaled by its share), the
    // marks aged, the shake let down. `eye` and `forward` are the camera's.
    void update(float dt, ParticleField& field, Vec3 eye, Vec3 forward);
    const std::vector<SkidMark>& skidMarks() const { return skids_; }
    // Whether the air streaks past at speed (off for a player who asked for less motion).
    void setStreaks(bool on) { streaksOn_ = on; }
    // 0 .. 1: how hard the camera shakes now.
    float shake() const { return shake_; }
    void clear();

private:
    struct Track {
        CarSample now;
        Vec3 velocity, lastPosition;
        float airborne = 0, fallSpeed = 0;
        bool seen = false, fresh = true, sliding = false, settled = false;
        std::array<Vec3, 2> markFrom{};
        float smokeDue = 0, dustDue = 0, shimmerDue = 0;
    };
    void effectsOf(Track& t, float dt, ParticleField& field);
    void streaks(const Track& fastest, float dt, ParticleField& field, Vec3 eye, Vec3 forward);

    std::unordered_map<const void*, Track> tracks_;
    std::vector<SkidMark> skids_;
    float shake_ = 0, streakDue_ = 0;
    bool streaksOn_ = true;
};

}  // namespace sc::gl
