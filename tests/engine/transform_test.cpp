/*
 * Pins down the rotation conventions, the parent and child transform arithmetic and the seeded
 * random source. The Euler cases fix the order of the axes and the 0 to 360 range of angles read
 * back. The Transform cases build small hierarchies in a fresh engine and compare world and local
 * values worked out by hand. Results are compared within a tolerance, as they pass through float
 * trigonometry.
 */
#include <gtest/gtest.h>

#include "support/test_engine.hpp"

namespace {

using sc::Quat;
using sc::Vec3;

// Compares component by component as plain numbers, so angles of 359.99 and 0 count as far apart.
// Callers that read angles back pass a wider tolerance.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, AppliesZThenXThenY) {
    // Yaw 90 turns forward to +X; pitch 90 turns forward to -Y (looking down).
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), {1, 0, 0});
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
    expectNear(Quat::euler(0, 0, 90) * Vec3::right(), {0, 1, 0});
    // Roll first, then pitch, then yaw: up rolled onto -X stays there under pitch, then yaw turns it.
    Quat q = Quat::euler(30, 40, 50);
    // The rightmost factor acts first: roll 50 about forward, then pitch 30 about right, then yaw
    // 40 about up.
    Quat manual = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) * Quat::angleAxis(50, Vec3::forward());
    expectNear(q * Vec3{0.3f, 0.5f, 0.8f}, manual * Vec3{0.3f, 0.5f, 0.8f});
}

TEST(Euler, ReadsBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},     {{-10, -20, -30}, {350, 340, 330}},
        {{0, 450, 0}, {0, 90, 0}},      {{80, 359, 1}, {80, 359, 1}},     {{0, 180, 0}, {0, 180, 0}},
        {{350, 10, 0}, {350, 10, 0}},
    };
    // Negative angles gain a full turn (-10 reads as 350) and larger ones lose it (450 reads as
    // 90).
    for (auto& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        expectNear(e, c.out, 2e-2f);
        EXPECT_GE(e.x, 0);
        EXPECT_LT(e.x, 360);
        EXPECT_GE(e.y, 0);
        EXPECT_LT(e.y, 360);
    }
}

TEST(Euler, RoundTripsAnyRotation) {
    sc::Random r(7);
    for (int i = 0; i < 500; ++i) {
        // Pitch stays short of 90 degrees either way, where yaw and roll stop being distinct. The
        // rotations are compared, not the angles, because a yaw of -300 properly reads back as 60.
        Quat q = Quat::euler(r.range(-89.f, 89.f), r.range(-360.f, 360.f), r.range(-360.f, 360.f));
        Quat back = Quat::euler(q.eulerAngles());
        EXPECT_LT(sc::angleBetween(q, back), 0.05f);
    }
}

TEST(Transform, WorldAndLocalFollowTheParent) {
    sc::test::TestEngine t;
    sc::Object& parent = t.engine.create("P");
    sc::Object& child = t.engine.create("C", &parent);
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    child.setLocalPosition({0, 0, 1});
    // The offset (0, 0, 1) is doubled by the parent's scale, turned onto +X by its yaw of 90 and
    // added to x = 10, giving 12.
    expectNear(child.position(), {12, 0, 0});
    child.setPosition({10, 5, 0});
    // The world offset of 5 upwards is untouched by yaw and halved by the scale of 2.
    expectNear(child.localPosition(), {0, 2.5f, 0});
    expectNear(parent.inverseTransformPoint(parent.transformPoint({1, 2, 3})), {1, 2, 3});
    child.setRotation(Quat::identity());
    // To face world forward under a parent yawed by 90, the child needs a local yaw of -90, read
    // back as 270.
    expectNear(child.localEulerAngles(), {0, 270, 0}, 2e-2f);
}

TEST(Transform, ReparentingKeepsTheWorldPose) {
    sc::test::TestEngine t;
    sc::Object& a = t.engine.create("A");
    sc::Object& b = t.engine.create("B");
    a.setPosition({1, 2, 3});
    b.setPosition({-5, 0, 0});
    b.setEulerAngles({0, 45, 0});
    a.setParent(&b);
    expectNear(a.position(), {1, 2, 3});
    EXPECT_EQ(t.engine.find("B/A"), &a);
    EXPECT_EQ(a.path(), "B/A");
    a.setParent(nullptr);
    expectNear(a.position(), {1, 2, 3});
    EXPECT_EQ(t.engine.find("A"), &a);
}

TEST(Transform, ReparentingUnderADescendantIsRefused) {
    sc::test::TestEngine t;
    sc::Object& a = t.engine.create("A");
    sc::Object& b = t.engine.create("B", &a);
    a.setParent(&b);
    // The refused call leaves both links as they were; accepting it would have made a cycle.
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    sc::test::TestEngine t;
    sc::Object& cam = t.engine.create("Cam");
    cam.setPosition({0, 10, -10});
    cam.lookAt({0, 0, 0});
    // From (0, 10, -10) to the origin is (0, -10, 10), which is 45 degrees downwards, and looking
    // down is positive pitch.
    expectNear(cam.forward(), Vec3{0, -1, 1}.normalized());
    expectNear(cam.eulerAngles(), {45, 0, 0}, 2e-2f);
}

TEST(RandomSource, IsReproducibleAndStaysInRange) {
    sc::Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        // Both sources must be asked for the same ranges in the same order to stay in step. The
        // integer range excludes its upper end, while the float range may include it.
        int x = a.range(2, 11);
        EXPECT_EQ(x, b.range(2, 11));
        EXPECT_GE(x, 2);
        EXPECT_LT(x, 11);
        float f = a.range(0.5f, 1.5f);
        EXPECT_EQ(f, b.range(0.5f, 1.5f));
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    // An empty range gives back its lower end.
    EXPECT_EQ(a.range(5, 5), 5);
    // Every value of a small range turns up.
    std::array<int, 5> seen{};
    for (int i = 0; i < 500; ++i) ++seen[static_cast<size_t>(a.range(0, 5))];
    // 500 draws over five values average 100 each, so more than 50 is a loose bound.
    for (int n : seen) EXPECT_GT(n, 50);
}

}  // namespace
