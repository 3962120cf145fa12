/*
 * Checks which view ViewSelector gives for a scene and a time: an ordinary camera, a rig's
 * sequence of shots, or a default when there is neither. ViewWorld builds the common scene, and
 * each test switches objects on and off and calls select again. The selector keeps the state of a
 * running sequence between calls, so the order of the calls and their rising times are part of
 * each case. The player's presentation settings are changed on the engine and must show in the
 * next result.
 */
#include <gtest/gtest.h>

#include "backends/gl/view.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "support/test_engine.hpp"

namespace {

using sc::Vec3;

// A car at z = 50 with the chase camera ten behind it. The second camera and the rig are built
// switched off, so a test starts with the chase camera live and wakes what it needs. The pointers
// refer to objects created in the engine's scene, which t has to keep alive.
struct ViewWorld {
    sc::test::TestEngine t;
    sc::Object* chase = nullptr;
    sc::Object* car = nullptr;
    sc::Object* lookAt = nullptr;
    sc::Object* rig = nullptr;

    ViewWorld() {
        t.loadScene("views", [this](sc::Engine& e) {
            car = &e.create("Car");
            car->setPosition({0, 0, 50});
            chase = &e.create("ChaseCamera");
            chase->setPosition({0, 3, 40});
            chase->add<sc::Camera>().fieldOfView = 70;
            chase->add<sc::ChaseCamera>().target = car;
            lookAt = &e.create("LookAt", chase);
            lookAt->add<sc::Camera>().depth = 1;
            lookAt->setActive(false);
            rig = &e.create("Rig");
            const Vec3 shots[3] = {{0, 2, 60}, {-9, 3, 50}, {9, 3, 50}};
            for (int k = 0; k < 3; ++k) {
                sc::Object& shot = e.create("Shot" + std::to_string(k), rig);
                shot.setPosition(shots[k]);
                auto& v = shot.add<sc::VirtualCamera>();
                // Priorities 10, 9 and 8 make the playing order the same as the order in shots.
                v.priority = 10 - k;
                v.lookAt = car;
            }
            rig->setActive(false);
        });
    }
};

TEST(Views, TheLiveCameraIsTheEnabledOneHighestInDepthAndItsFocusIsTheChasedCar) {
    ViewWorld w;
    sc::gl::ViewSelector views;
    sc::gl::ViewPoint v = views.select(w.t.engine, 0);
    EXPECT_TRUE(v.hasCamera);
    EXPECT_FLOAT_EQ(v.fieldOfView, 70);
    EXPECT_EQ(v.focus, (Vec3{0, 0, 50}));
    EXPECT_NEAR(v.eye.z, w.chase->position().z, 1e-4f);

    w.lookAt->setActive(true);
    // The object is a child of the chase camera, yet the eye is expected at exactly this point, so
    // the position is meant in world space.
    w.lookAt->setPosition({5, 5, 5});
    v = views.select(w.t.engine, 0);
    EXPECT_EQ(v.eye, (Vec3{5, 5, 5})) << "depth 1 wins over the chase camera";
    EXPECT_EQ(v.focus, (Vec3{0, 0, 50})) << "a child of the chase camera still frames its car";
}

TEST(Views, ARigComingAlivePlaysItsShotsInPriorityOrderThenHandsBackToTheCamera) {
    ViewWorld w;
    sc::gl::ViewSelector views;
    // One call while the rig is still off, so that the next one meets a rig that has just come
    // alive.
    views.select(w.t.engine, 0);
    w.rig->setActive(true);
    const double start = 10, step = sc::gl::ViewSelector::kShotSeconds;
    struct Case {
        double at;
        Vec3 eye;
        bool rig;
    };
    // The first call at 10 begins the sequence. The later times fall halfway through a shot, at
    // 1.5 and 2.5 shot lengths, clear of the cuts, and 3.5 lies past the last of the three.
    const Case cases[] = {
        {start, {0, 2, 60}, true},
        {start + step * 1.5, {-9, 3, 50}, true},
        {start + step * 2.5, {9, 3, 50}, true},
        {start + step * 3.5, {}, false},
    };
    for (const Case& c : cases) {
        sc::gl::ViewPoint v = views.select(w.t.engine, c.at);
        EXPECT_EQ(views.showingRig(), c.rig) << c.at;
        if (c.rig) {
            EXPECT_EQ(v.eye, c.eye) << c.at;
            EXPECT_EQ(v.focus, (Vec3{0, 0, 50})) << c.at;
            // The shot on screen is aimed at the car when it is drawn.
            EXPECT_GT(sc::dot(v.rotation * Vec3::forward(), (Vec3{0, 0, 50} - c.eye).normalized()), 0.9999f) << c.at;
        } else {
            EXPECT_NEAR(v.eye.z, w.chase->position().z, 1e-4f) << "the chase camera again";
        }
    }
    // Switched off and on again (the versus race's start), the rig plays from its first shot.
    w.rig->setActive(false);
    // Without this call the selector would not be asked for a view while the rig is off. The time
    // also moves on, so the first shot at 21 must come from a fresh start.
    views.select(w.t.engine, 20);
    w.rig->setActive(true);
    EXPECT_EQ(views.select(w.t.engine, 21).eye, (Vec3{0, 2, 60}));
}

// The player's field of view is the chase camera's at rest; the nitro's widening comes on
// top of it unless they turned it off. Other cameras keep their own.
TEST(Views, ThePlayersFieldOfViewIsWhatTheChaseCameraProjects) {
    ViewWorld w;
    sc::gl::ViewSelector views;
    sc::Presentation& look = w.t.engine.presentation;
    look.fieldOfView = 80;
    auto& camera = *w.chase->get<sc::Camera>();
    camera.fieldOfView = 60;
    // At 60 the camera adds nothing and the player's 80 comes out alone. At 75 it is 15 over its
    // rest, which gives 80 + 15 = 95.
    EXPECT_FLOAT_EQ(views.select(w.t.engine, 0).fieldOfView, 80);
    camera.fieldOfView = 75;  // the nitro widens it by 15
    EXPECT_FLOAT_EQ(views.select(w.t.engine, 0).fieldOfView, 95);
    look.nitroWidening = false;
    EXPECT_FLOAT_EQ(views.select(w.t.engine, 0).fieldOfView, 80);
    w.lookAt->setActive(true);
    w.lookAt->get<sc::Camera>()->fieldOfView = 40;
    EXPECT_FLOAT_EQ(views.select(w.t.engine, 0).fieldOfView, 40) << "the finish camera keeps its own";
}

TEST(Views, TheIntroFlightIsSkippedByTheOptionOrByAKey) {
    ViewWorld w;
    sc::gl::ViewSelector views;
    views.select(w.t.engine, 0);
    w.rig->setActive(true);
    views.select(w.t.engine, 10);
    EXPECT_TRUE(views.showingRig());
    // Ends only the sequence now running. The rig itself stays active, so the selector has to
    // remember the skip until the rig is switched off.
    views.skipSequence();  // a key
    views.select(w.t.engine, 10.1);
    EXPECT_FALSE(views.showingRig());
    // The next start of the rig plays again, unless the option skips every one.
    w.rig->setActive(false);
    views.select(w.t.engine, 20);
    w.rig->setActive(true);
    views.select(w.t.engine, 21);
    EXPECT_TRUE(views.showingRig());
    w.rig->setActive(false);
    views.select(w.t.engine, 30);
    // Set while the rig is off, so the option is already in force when the rig next wakes and no
    // shot is shown.
    w.t.engine.presentation.skipIntro = true;
    w.rig->setActive(true);
    views.select(w.t.engine, 31);
    EXPECT_FALSE(views.showingRig());
}

TEST(Views, TheChaseCameraKeepsThePlayersDistanceAndHeight) {
    ViewWorld w;
    auto& chase = *w.chase->get<sc::ChaseCamera>();
    chase.snap();
    // A copy, so the second snap, which moves the same camera, leaves this first position to
    // compare with.
    const Vec3 near = w.chase->position();
    w.t.engine.presentation.chaseDistance = 2;
    w.t.engine.presentation.chaseHeight = 0.5f;
    chase.snap();
    const Vec3 far = w.chase->position();
    // The settings are factors, not lengths. The car stands at z = 50 and y = 0, so 50 - z is the
    // distance behind it, which doubles, and y is the height, which halves.
    EXPECT_NEAR(50 - far.z, 2 * (50 - near.z), 1e-3f);
    EXPECT_NEAR(far.y, 0.5f * near.y, 1e-3f);
}

TEST(Views, WithoutAnyCameraTheRigOrADefaultViewStillDraws) {
    sc::test::TestEngine t;
    t.loadScene("empty", [](sc::Engine&) {});
    sc::gl::ViewSelector views;
    sc::gl::ViewPoint v = views.select(t.engine, 0);
    EXPECT_FALSE(v.hasCamera);
    // Even with no camera the depth range must not be empty or reversed, since a projection is
    // made from it.
    EXPECT_GT(v.farZ, v.nearZ);
}

}  // namespace
