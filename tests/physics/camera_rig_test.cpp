/*
 * Runs the chase camera and the virtual cameras on a test engine and compares their poses with
 * ones worked out from the target's position and heading. The chase camera tests share a rig
 * holding one target and one camera, and move time on by frames or seconds so that easing can
 * settle. Expected positions use the camera's own distance and height, so tuning those values does
 * not break the tests. The virtual camera test builds its own scene and follows one car through
 * moving, being hidden and being destroyed.
 */
#include <gtest/gtest.h>

#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "support/test_engine.hpp"

namespace {

using sc::ChaseCamera;
using sc::Object;
using sc::Quat;
using sc::Vec3;
using sc::VirtualCamera;

// Members are initialised in declaration order: the engine must come first, then the objects it
// creates, and `chase` last because it refers to a component added to `cam`.
struct Rig {
    sc::test::TestEngine t;
    Object& target = t.engine.create("Car");
    Object& cam = t.engine.create("ChaseCam");
    ChaseCamera& chase;

    Rig() : chase(cam.add<ChaseCamera>()) {
        cam.add<sc::Camera>();
        cam.setPosition({0, 10, -40});
        chase.target = target.ref();
    }
    // The camera's forward axis against the direction to its aim point.
    float aimError() const {
        // The aim point lies `lookHeight` above the target's origin. The result is one minus the
        // cosine of the angle off aim, so 0 is dead on and the 1e-4 used below is about 0.8
        // degrees.
        Vec3 aim = target.position() + Vec3{0, chase.lookHeight, 0} - cam.position();
        return 1 - sc::dot(cam.forward(), aim.normalized());
    }
};

TEST(ChaseCamera, SmoothFollowEasesToBehindAndAboveTheTargetAlongItsHeading) {
    Rig r;
    r.target.setRotation(Quat::angleAxis(90, Vec3::up()));  // facing +X
    r.t.engine.runFrames(2);
    Vec3 early = r.cam.position();
    // Behind a target facing +X is -X, so the distance goes on the x axis and z is 0. The rig
    // starts the camera at z -40, well away from this goal.
    Vec3 goal{-r.chase.distance, r.chase.height, 0};
    EXPECT_GT(distance(early, goal), 5.0f);  // eased, not jumped
    r.t.engine.advance(5);
    EXPECT_LT(distance(r.cam.position(), goal), 0.01f);
    EXPECT_LT(r.aimError(), 1e-4f);
}

TEST(ChaseCamera, LookAtViewStaysWhereItIsAndTurnsTowardsTheTarget) {
    Rig r;
    r.chase.view = ChaseCamera::View::LookAt;
    r.cam.setPosition({20, 5, 0});
    r.t.engine.advance(0.5);
    // The target moves after the camera has had time to aim, so the view must turn again while its
    // position stays exactly the same.
    r.target.setPosition({0, 0, 30});
    r.t.engine.advance(3);
    EXPECT_EQ(r.cam.position(), (Vec3{20, 5, 0}));
    EXPECT_LT(r.aimError(), 1e-4f);
    r.chase.view = ChaseCamera::View::SmoothFollow;
    r.t.engine.advance(5);
    EXPECT_LT(distance(r.cam.position(), r.target.position() + Vec3{0, r.chase.height, -r.chase.distance}), 0.01f);
}

TEST(ChaseCamera, DisabledOrPausedItHoldsStill) {
    Rig r;
    r.chase.setEnabled(false);
    r.t.engine.advance(1);
    EXPECT_EQ(r.cam.position(), (Vec3{0, 10, -40}));
    r.chase.setEnabled(true);
    // Second way of holding still: the camera is enabled again but game time stands. Both checks
    // use the rig's starting position, as neither second may move it.
    r.t.engine.time().setTimeScale(0);
    r.t.engine.advance(1);
    EXPECT_EQ(r.cam.position(), (Vec3{0, 10, -40}));
}

TEST(ChaseCamera, SnapJumpsToTheRestingPoseAndFieldOfViewIsTheCameras) {
    Rig r;
    r.target.setPosition({5, 0, 5});
    // No frame is run between the snap and the check, so the pose has to be reached in the call
    // itself.
    r.chase.snap();
    EXPECT_LT(distance(r.cam.position(), Vec3{5, r.chase.height, 5 - r.chase.distance}), 1e-4f);
    r.chase.setFieldOfView(100);
    EXPECT_EQ(r.cam.get<sc::Camera>()->fieldOfView, 100);
    // Written on the camera component directly and read back through the chase camera, which shows
    // the two share one value and no copy is kept.
    r.cam.get<sc::Camera>()->fieldOfView = 75;
    EXPECT_EQ(r.chase.fieldOfView(), 75);
}

TEST(ChaseCamera, FlippedTargetKeepsTheLastHeading) {
    Rig r;
    r.t.engine.advance(4);
    Vec3 settled = r.cam.position();
    // Pointing straight up, the forward axis has no horizontal part to take a heading from, so the
    // camera must stay where it had settled.
    r.target.setRotation(Quat::angleAxis(-90, Vec3::right()));  // nose straight up
    r.t.engine.advance(2);
    EXPECT_LT(distance(r.cam.position(), settled), 0.01f);
}

TEST(VirtualCameras, AimAtTheirTargetAndTheHighestPriorityIsLive) {
    sc::test::TestEngine t;
    Object& car = t.engine.create("Car");
    car.setPosition({10, 0, 10});
    Object& a = t.engine.create("Vcam0");
    Object& b = t.engine.create("Vcam1");
    b.setPosition({0, 5, 0});
    auto& va = a.add<VirtualCamera>();
    auto& vb = b.add<VirtualCamera>();
    va.lookAt = car.ref();
    vb.lookAt = car.ref();
    // Only `vb` is given a priority; `va` keeps its default, which is lower, and becomes live once
    // `b` is hidden.
    vb.priority = 20;
    t.engine.runFrames(2);
    // Every live shot aims by itself from frame to frame, drawn or not, on screen or not.
    EXPECT_GT(sc::dot(b.forward(), (car.position() - b.position()).normalized()), 0.9999f);
    EXPECT_GT(sc::dot(a.forward(), (car.position() - a.position()).normalized()), 0.9999f);
    // No frame has run since the car moved, so `aimedRotation` must work from current positions,
    // while the object itself turns only in the next frame.
    car.setPosition({-10, 0, 10});
    EXPECT_GT(sc::dot(va.aimedRotation() * sc::Vec3::forward(), (car.position() - a.position()).normalized()), 0.9999f);
    t.engine.runFrames(1);
    EXPECT_GT(sc::dot(a.forward(), (car.position() - a.position()).normalized()), 0.9999f) << "it follows the car";
    EXPECT_EQ(sc::liveVirtualCamera(t.engine), &vb);
    b.setActive(false);
    EXPECT_EQ(sc::liveVirtualCamera(t.engine), &va);
    t.engine.destroy(car);
    t.engine.runFrames(2);  // a destroyed target is simply not followed
    const sc::Quat before = a.rotation();
    // Calling `aim` with its target gone must leave the rotation exactly as it was.
    va.aim();
    EXPECT_EQ(a.rotation(), before);
    a.setActive(false);
    EXPECT_EQ(sc::liveVirtualCamera(t.engine), nullptr);
}

}  // namespace
