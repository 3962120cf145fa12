/*
 * Presses the nitro key in a running arena level and checks the car's velocity, the camera's field
 * of view and the flame, sound and vignette effects. The fixture starts the same level for every
 * test and lets it run thirty frames first. The held push and the easing advance by physics ticks,
 * so tests run a few frames after a press before reading results.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "arena_world.hpp"

namespace {

using arenatest::ArenaWorld;
using game::VehicleNitro;

class Nitro : public ::testing::Test {
protected:
    ArenaWorld w;
    void SetUp() override {
        w.start(1, 1, 1);
        w.engine.runFrames(30);
    }
    VehicleNitro& nitro() { return *w.car().get<VehicleNitro>(); }
    float fov() { return w.gm().m_cam->fieldOfView; }
    float speed() { return w.body().velocity().length(); }
    // Wants all four effects on, while effectsOff wants all four off, so a half-switched state
    // fails both checks.
    bool effectsOn() {
        sc::Object& cam = w.chaseObject();
        return nitro().carAfterBurner1->activeSelf() && cam.get<sc::AudioSource>()->enabled() &&
               cam.child(1)->activeSelf() && w.gm().nitroVignetteEffect->activeSelf();
    }
    bool effectsOff() {
        sc::Object& cam = w.chaseObject();
        return !nitro().carAfterBurner1->activeSelf() && !cam.get<sc::AudioSource>()->enabled() &&
               !cam.child(1)->activeSelf() && !w.gm().nitroVignetteEffect->activeSelf();
    }
};

TEST_F(Nitro, TheInstanceIsTheSelectedCarsNitro) {
    EXPECT_EQ(VehicleNitro::instance.get(), &nitro());
}

TEST_F(Nitro, HeldNitroPushesUpToTheCapButNeverPastOnePush) {
    w.launch(30);
    w.engine.input().press(nitro().key);
    w.engine.runFrames(3);  // at least one physics tick
    EXPECT_TRUE(nitro().nitroInput);
    EXPECT_TRUE(effectsOn());
    const float start = speed();
    w.engine.advance(1.0);
    // 10 m/s² for a second, less what air and tyres take.
    EXPECT_GT(speed() - start, 7.5f);
    EXPECT_LT(speed() - start, 10.3f);

    float peak = 0;
    for (int i = 0; i < 64 * 5; ++i) {
        w.engine.frame();
        peak = std::max(peak, speed());
    }
    EXPECT_GT(peak, 49.5f) << "it reaches the cap";
    // A push made just under 50 may end near 50.2, since one tick adds 10 * 0.02; the last 0.05 is
    // slack.
    EXPECT_LE(peak, 50.0f + 10 * 0.02f + 0.05f) << "the cap is checked before each push";
    EXPECT_TRUE(effectsOn()) << "flames, sound and vignette stay on at the cap";

    w.engine.input().release(nitro().key);
    w.engine.runFrames(3);
    EXPECT_FALSE(nitro().nitroInput);
    EXPECT_TRUE(effectsOff());
    const float released = speed();
    w.engine.advance(1.0);
    EXPECT_LT(speed(), released);
}

TEST_F(Nitro, TheFieldOfViewEasesTowardsItsTargetByFourTimesTheTickPerTick) {
    ASSERT_FLOAT_EQ(fov(), 60.0f);
    auto ticks = [&] { return w.engine.time().physicsTickCount(); };
    // Replays the easing tick by tick: each tick closes 8% of the remaining gap, so from 60
    // towards 100 it gives 63.2, then 66.144.
    auto expectAfter = [](float from, float to, uint64_t n) {
        float v = from;
        for (uint64_t i = 0; i < n; ++i) v += (to - v) * (0.02f * 4);
        return v;
    };

    w.engine.input().press(nitro().key);
    // Ticks are counted by the engine, because a number of frames alone does not say how many
    // physics ticks ran.
    uint64_t t0 = ticks();
    w.engine.runFrames(40);
    EXPECT_NEAR(fov(), expectAfter(60, 100, ticks() - t0), 1e-3f);
    EXPECT_EQ(nitro().targetFieldOfView, 100.0f);

    // Held while the car is in the air.
    const float held = fov();
    w.contacts().inair = true;
    w.engine.runFrames(20);
    // Exact equality, because not even one tick of easing may happen in the air, although the key
    // is still held.
    EXPECT_EQ(fov(), held);
    w.contacts().inair = false;

    w.engine.input().release(nitro().key);
    // This frame takes in the release before the starting value and tick count are read, so the
    // counted ticks all ease towards 60.
    w.engine.frame();
    const float from = fov();
    t0 = ticks();
    w.engine.runFrames(40);
    EXPECT_NEAR(fov(), expectAfter(from, 60, ticks() - t0), 1e-3f);
    EXPECT_EQ(nitro().targetFieldOfView, 60.0f);
    w.engine.runFrames(64 * 4);
    EXPECT_NEAR(fov(), 60.0f, 0.01f);
}

TEST_F(Nitro, ImpulseModeAddsTenMetresPerSecondPerPressAndNoEffects) {
    nitro().mode = VehicleNitro::Mode::Impulse;
    // Time stands still, so only the nitro changes the velocity.
    w.engine.time().setTimeScale(0);
    w.launch(20);
    const sc::Vec3 forward = w.car().forward();
    const sc::Vec3 v0 = w.body().velocity();

    w.engine.input().press(nitro().key);
    w.engine.frame();
    EXPECT_LT(sc::distance(w.body().velocity(), v0 + forward * 10), 1e-3f);
    w.engine.runFrames(10);  // still held: nothing more
    EXPECT_LT(sc::distance(w.body().velocity(), v0 + forward * 10), 1e-3f);
    w.engine.input().release(nitro().key);
    w.engine.frame();
    // The frame before this one ran with the key up, so this is a new press and brings the total
    // gain to 20.
    w.engine.input().press(nitro().key);
    w.engine.frame();
    EXPECT_LT(sc::distance(w.body().velocity(), v0 + forward * 20), 1e-3f);
    EXPECT_TRUE(effectsOff());
    EXPECT_FALSE(nitro().nitroInput);

    // At the cap a press adds nothing.
    w.engine.input().release(nitro().key);
    w.launch(55);
    w.engine.frame();
    const sc::Vec3 fast = w.body().velocity();
    w.engine.input().press(nitro().key);
    w.engine.frame();
    EXPECT_LT(sc::distance(w.body().velocity(), fast), 1e-3f);
}

}  // namespace
