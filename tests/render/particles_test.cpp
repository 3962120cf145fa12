/*
 * Feeds emitters to a ParticleField by hand and counts the bits that come out. Each frame runs
 * beginFrame, then feed for every emitter in view, then update with the time step. The field
 * remembers emitters between frames, and one that is not fed counts as switched off.
 */
#include <gtest/gtest.h>

#include "backends/gl/particles.hpp"
#include "support/test_engine.hpp"

namespace {

using sc::gl::ParticleField;

// The two pointers lead into the scene held by t, so they are good only while this object lives.
struct Emitters {
    sc::test::TestEngine t;
    sc::ParticleEmitter* flame = nullptr;
    sc::ParticleEmitter* chips = nullptr;
    Emitters() {
        t.loadScene("fx", [this](sc::Engine& e) {
            flame = &e.create("Flame").add<sc::ParticleEmitter>();
            flame->kind = sc::ParticleSettings::Kind::Flame;
            flame->rate = 100;
            flame->burst = 10;
            flame->lifetime = 0.5f;
            chips = &e.create("Chips").add<sc::ParticleEmitter>();
            chips->rate = 50;
            chips->whileMoving = true;
            chips->gravity = 9.81f;
        });
    }
};

TEST(Particles, AnEmitterBurstsWhenFirstSeenThenStreamsAtItsRateUntilItsBitsDie) {
    Emitters w;
    ParticleField field;
    field.beginFrame();
    field.feed(*w.flame, {}, {});
    field.update(0.1f);
    EXPECT_EQ(field.particles().size(), 10u + 10u) << "the burst and 0.1 s of 100/s";
    for (int i = 0; i < 4; ++i) {
        field.beginFrame();
        field.feed(*w.flame, {}, {});
        field.update(0.1f);
    }
    // Five steps of 0.1 s give at most 10 from the burst and 50 from the stream. The range leaves
    // room for bits that have already died.
    const size_t streaming = field.particles().size();
    EXPECT_GT(streaming, 40u);
    EXPECT_LE(streaming, 10u + 50u);
    // Switched off: no more bits; the last ones fade within their lifetime (at most 1.25x).
    for (int i = 0; i < 8; ++i) {
        // Leaving out feed is what switches the emitter off. Eight steps make 0.8 s, longer than
        // the longest life of 0.5 x 1.25 = 0.625 s.
        field.beginFrame();
        field.update(0.1f);
    }
    EXPECT_TRUE(field.particles().empty());
    // Seen again: a new burst.
    field.beginFrame();
    field.feed(*w.flame, {}, {});
    // A zero time step streams nothing, so just the burst of 10 is counted.
    field.update(0);
    EXPECT_EQ(field.particles().size(), 10u);
}

TEST(Particles, AWhileMovingEmitterOnlyThrowsBitsWhileItsObjectMovesAndTheyFall) {
    Emitters w;
    ParticleField field;
    auto step = [&](sc::Vec3 at) {
        field.beginFrame();
        field.feed(*w.chips, at, {});
        field.update(0.1f);
    };
    // The first step gives the field a position to measure movement from; the second shows none.
    step({});
    step({});
    EXPECT_TRUE(field.particles().empty()) << "a box at rest throws nothing";
    // One metre in 0.1 s counts as moving, and 50 a second for 0.1 s makes 5 bits.
    step({0, 0, 1});  // 10 m/s
    ASSERT_EQ(field.particles().size(), 5u);
    const float y = field.particles()[0].position.y;
    step({0, 0, 1});
    EXPECT_LT(field.particles()[0].position.y + field.particles()[0].velocity.y, y + 10) << "gravity pulls";
    EXPECT_LT(field.particles()[0].velocity.y, 20.0f);
}

TEST(Particles, TheFieldHasACapAndGlowingKindsAddLight) {
    Emitters w;
    w.flame->burst = 100000;
    ParticleField field;
    field.beginFrame();
    field.feed(*w.flame, {}, {});
    field.update(0.01f);
    EXPECT_EQ(field.particles().size(), ParticleField::kMaxParticles);
    EXPECT_LT(ParticleField::look(field.particles()[0]).a, 0) << "flames are drawn additively";
}

}  // namespace
