/*
 * Drives a simulated car through CarEffects at 60 frames a second and checks the particles, skid
 * marks and camera shake that result. Each test gives Drive a pose as a function of time; the run
 * loop turns it into samples, feeds them to the effects and advances the particle field the
 * effects write into. Position and speed are set separately, so a pose can slide, stop dead or
 * jump.
 */
#include <gtest/gtest.h>

#include <functional>

#include "backends/gl/car_effects.hpp"

namespace {

using sc::Vec3;
using sc::gl::CarEffects;
using sc::gl::CarSample;
using sc::gl::ParticleField;
using Kind = sc::ParticleEmitter::Kind;

constexpr float kFrame = 1.0f / 60;
const int kCar = 0;

// A car drawn at 60 frames a second, its path given by a function of time.
struct Drive {
    CarEffects effects;
    ParticleField field;
    // Never reset between runs, so a pose gets the time since the Drive began, not since its run
    // began. A second run carries on a path such as 20 * t without a jump.
    float t = 0;
    // Runs `seconds`; `pose` sets the sample for the time (position, pedals, wheels down).
    void run(float seconds, const std::function<void(float, CarSample&)>& pose) {
        for (float end = t + seconds; t < end; t += kFrame) {
            // A fresh sample each frame: what a pose leaves unset goes back to its default, so a
            // brake or nitro flag does not linger from an earlier run.
            CarSample c;
            c.id = &kCar;
            pose(t, c);
            // Placed after the pose because the contacts follow its position. Odd wheels are at
            // +0.8 in x, wheels 0 and 1 at +1.3 in z; a car at height 0.7 has its contacts at 0.
            for (size_t w = 0; w < 4; ++w)
                c.contacts[w] = c.position + Vec3{w % 2 ? 0.8f : -0.8f, -0.7f, w < 2 ? 1.3f : -1.3f};
            // The effects get the field only in their update, which runs after the field's own, so
            // a frame's new particles have not aged yet when a test counts them.
            effects.observe(c);
            field.update(kFrame);
            effects.update(kFrame, field, c.position + Vec3{0, 3, -7}, {0, 0, 1});
        }
    }
    int count(Kind kind) const {
        int n = 0;
        for (const auto& p : field.particles()) n += p.kind == kind ? 1 : 0;
        return n;
    }
};

TEST(CarEffects, RollingStraightOnTheRoadLeavesNoSmokeNoMarksAndNoShake) {
    Drive d;
    d.run(2, [](float t, CarSample& c) {
        c.position = {0, 0.7f, 15 * t};
        c.speed = 15;
    });
    EXPECT_TRUE(d.field.particles().empty());
    EXPECT_TRUE(d.effects.skidMarks().empty());
    EXPECT_EQ(d.effects.shake(), 0);
}

TEST(CarEffects, SlidingTyresSmokeAndLeaveMarksThatFadeAway) {
    const struct {
        const char* name;
        std::function<void(float, CarSample&)> pose;
    } cases[] = {
        {"sideways", [](float t, CarSample& c) { c.position = {8 * t, 0.7f, 10 * t}, c.speed = 10; }},
        {"handbrake", [](float t, CarSample& c) { c.position = {0, 0.7f, 10 * t}, c.speed = 10, c.handbrake = true; }},
        {"locked brakes", [](float t, CarSample& c) { c.position = {0, 0.7f, 20 * t}, c.speed = 20, c.braking = true; }},
    };
    for (const auto& c : cases) {
        Drive d;
        d.run(1, c.pose);
        EXPECT_GT(d.count(Kind::Smoke), 15) << c.name;
        // Both rear tyres, a stretch every 0.35 m: about 2 x 10 m / 0.35 in a second.
        EXPECT_GT(d.effects.skidMarks().size(), 30u) << c.name;
        const size_t marks = d.effects.skidMarks().size();
        // Marks are laid during the first second, so at this check the oldest is about
        // kSkidSeconds - 1 old and none is due to go. Three seconds later even the newest is about
        // kSkidSeconds + 1 old.
        d.run(CarEffects::kSkidSeconds - 2, [](float t, CarSample& s) { s.position = {0, 0.7f, 100 + 0 * t}; });
        EXPECT_EQ(d.effects.skidMarks().size(), marks) << c.name << ": the marks stay a while";
        d.run(3, [](float, CarSample& s) { s.position = {0, 0.7f, 100}; });
        EXPECT_TRUE(d.effects.skidMarks().empty()) << c.name << ": and then go";
    }
}

TEST(CarEffects, AHardLandingPuffsAndShakesTheCameraASoftOneDoesNot) {
    for (const float fall : {2.0f, 12.0f}) {
        Drive d;
        // A second in the air coming down at `fall` m/s, then on the ground.
        d.run(1, [fall](float t, CarSample& c) {
            c.position = {0, 20 - fall * t, 20 * t};
            c.speed = 20;
            c.wheelsOnGround = 0;
        });
        const int before = d.count(Kind::Smoke);
        d.run(kFrame, [fall](float t, CarSample& c) { c.position = {0, 20 - fall * t, 20 * t}, c.speed = 20; });
        if (fall < 4) {
            EXPECT_EQ(d.effects.shake(), 0);
            EXPECT_EQ(d.count(Kind::Smoke), before);
        } else {
            EXPECT_GT(d.effects.shake(), 0.5f);
            EXPECT_GT(d.count(Kind::Smoke), before + 20);
            // Height 8 is where the 12 m/s fall ended (20 - 12 * 1), so the car rolls on level and
            // does not land again.
            d.run(1, [](float t, CarSample& c) { c.position = {0, 8, 20 * t}, c.speed = 20; });
            EXPECT_EQ(d.effects.shake(), 0) << "a short shake";
        }
    }
}

TEST(CarEffects, AHitThrowsSparksButAResetOrATeleportDoesNothing) {
    Drive d;
    d.run(0.5f, [](float t, CarSample& c) { c.position = {0, 0.7f, 25 * t}, c.speed = 25; });
    // Jumped a long way in a frame (a reset): no hit, no landing, no marks.
    d.run(0.5f, [](float t, CarSample& c) { c.position = {300, 0.7f, 25 * t}, c.speed = 25; });
    EXPECT_EQ(d.count(Kind::Sparkle), 0);
    EXPECT_TRUE(d.effects.skidMarks().empty());
    // Stopped dead against a wall where the next frame would have taken it: sparks.
    const float wall = 25 * d.t;
    // The first frame still moves about 0.42 m, as 25 m/s would; the next does not move at all, so
    // the whole speed is lost between two frames.
    d.run(0.2f, [wall](float, CarSample& c) { c.position = {300, 0.7f, wall}; });
    EXPECT_GT(d.count(Kind::Sparkle), 10);
}

TEST(CarEffects, DustOffTheRoadShimmerBehindTheNitroAndStreaksOnlyWhenFast) {
    Drive off;
    off.run(1, [](float t, CarSample& c) { c.position = {0, 0.7f, 12 * t}, c.speed = 12, c.onRoad = false; });
    EXPECT_GT(off.count(Kind::Smoke), 10) << "dust";

    Drive nitro;
    nitro.run(0.5f, [](float t, CarSample& c) { c.position = {0, 0.7f, 20 * t}, c.speed = 20, c.nitro = true; });
    EXPECT_GT(nitro.count(Kind::Smoke), 8) << "shimmer";

    Drive slow, fast;
    slow.run(1, [](float t, CarSample& c) { c.position = {0, 0.7f, 25 * t}, c.speed = 25; });
    fast.run(1, [](float t, CarSample& c) { c.position = {0, 0.7f, 50 * t}, c.speed = 50; });
    // Streaks and sparks share the Sparkle kind. The hit test drives at 25 m/s, where this shows
    // no streaks, so its count holds sparks alone.
    EXPECT_EQ(slow.count(Kind::Sparkle), 0);
    EXPECT_GT(fast.count(Kind::Sparkle), 20) << "streaks";
    for (const auto& p : fast.field.particles()) EXPECT_GT(p.stretch, 0) << "drawn long";
}

TEST(CarEffects, TheQualityShareScalesHowManyBitsTheEffectsMake) {
    auto smokeWith = [](float share) {
        Drive d;
        d.field.setScale(share);
        d.run(1, [](float t, CarSample& c) { c.position = {8 * t, 0.7f, 10 * t}, c.speed = 10; });
        return d.count(Kind::Smoke);
    };
    const int low = smokeWith(0.25f), medium = smokeWith(1), high = smokeWith(1.5f);
    EXPECT_GT(low, 0);
    // The counts are whole particles still alive, so the ratios are only near the shares: with 100
    // at medium, 18 to 32 pass for low.
    EXPECT_NEAR(float(low) / float(medium), 0.25f, 0.08f);
    EXPECT_NEAR(float(high) / float(medium), 1.5f, 0.15f);
}

}  // namespace
