// The hint a player gets when the car is stuck or overturned, on the timed level's
// hand-made scene and the real physics world.
#include <gtest/gtest.h>

#include <string>

#include "timed/timed_world.hpp"

namespace {

using game::StuckCarHint;
using timedtest::TimedWorld;

sc::Object& hintOf(TimedWorld& w) { return *w.engine.find("StuckHint"); }
std::string hintText(TimedWorld& w) { return hintOf(w).get<sc::Text>()->text; }

// Game seconds of play with the car's inputs held as given.
void play(TimedWorld& w, double seconds, float throttle, float handbrake) {
    const double end = w.gameTime() + seconds;
    while (w.gameTime() < end) {
        w.controller().throttleInput = throttle;
        w.controller().handbrakeInput = handbrake;
        w.engine.frame();
    }
}

void overturn(TimedWorld& w) {
    w.teleport(w.car().position() + sc::Vec3{0, 1.5f, 0});
    w.car().setRotation(sc::Quat::euler(0, 0, 180));
    w.body().moveRotation(w.car().rotation());
}

TEST(StuckCarHint, ShowsOnlyForACarThatWillNotMoveUnderThrottleOrLiesOverturned) {
    struct Case {
        const char* what;
        float throttle, handbrake;
        bool overturned;
        double quietFor;  // game seconds in which the hint must stay away
        bool showsAfter;  // and whether it is up a little after them
    } cases[] = {
        {"throttle held against the locked wheels", 1, 1, false, StuckCarHint::stuckSeconds - 0.2, true},
        {"throttle held and driving away", 1, 0, false, 8, false},
        {"standing with no throttle", 0, 1, false, 8, false},
        {"on its roof, no throttle", 0, 0, true, StuckCarHint::tippedSeconds - 0.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimedWorld w;
        w.startPlaying();
        play(w, 1, 0, 1);  // settled on its wheels
        if (c.overturned) overturn(w);
        play(w, c.quietFor, c.throttle, c.handbrake);
        EXPECT_FALSE(hintOf(w).activeSelf());
        play(w, 0.5, c.throttle, c.handbrake);
        EXPECT_EQ(hintOf(w).activeSelf(), c.showsAfter);
        if (c.showsAfter) {
            EXPECT_EQ(hintText(w), StuckCarHint::keyboardText);
        }
    }
}

TEST(StuckCarHint, NeverResetsTheCarAndGoesOnceThePlayerResetsIt) {
    TimedWorld w;
    w.startPlaying();
    play(w, 1, 0, 1);
    overturn(w);
    play(w, 6, 0, 0);
    ASSERT_TRUE(hintOf(w).activeSelf());
    EXPECT_LT(w.car().up().y, StuckCarHint::tippedCosine) << "still where it lay: nothing reset it";
    w.gm().ResetCar();
    play(w, 1, 0, 0);
    EXPECT_FALSE(hintOf(w).activeSelf()) << "upright on the respawn point";
}

TEST(StuckCarHint, NamesThePadsButtonWhenAPadDrivesAndHidesWhileTheCarIsOutOfPlay) {
    TimedWorld w;
    w.startPlaying();
    w.engine.input().setPadInUse(true);
    w.engine.input().setPadLayout(sc::PadLayout::PlayStation);
    play(w, StuckCarHint::stuckSeconds + 0.5, 1, 1);
    ASSERT_TRUE(hintOf(w).activeSelf());
    EXPECT_EQ(hintText(w), "Press Triangle to reset") << "the reset's pad button, as the pad prints it";
    // The level over (the controller switched off): the hint is no longer the player's.
    w.controller().setEnabled(false);
    play(w, 0.1, 1, 1);
    EXPECT_FALSE(hintOf(w).activeSelf());
}

}  // namespace
