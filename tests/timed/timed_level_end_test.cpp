// The timed level's ends, told to the one service both level kinds end through.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/level_end.hpp"
#include "support/heard_ends.hpp"
#include "timed_world.hpp"

namespace {

using game::LevelOutcome;
using timedtest::TimedWorld;

// One way for a timed level to end: `end` drives the world there, and `told` is the single outcome
// that must be heard. The name becomes the test's suffix, so it needs plain identifier characters
// and must differ from case to case.
struct TimedEndCase {
    const char* name;
    LevelOutcome told;
    std::function<void(TimedWorld&)> end;
};

class TimedLevelEnd : public ::testing::TestWithParam<TimedEndCase> {};

TEST_P(TimedLevelEnd, IsToldOnceWithTheLevelAndTheCarPlayed) {
    TimedWorld w;
    w.prefs.setInt(game::keys::level, 4);
    game::Selections::vehicleIndex = 1;
    sc::test::HeardEnds heard(w.engine);
    w.startPlaying();
    // Taken before the end is driven, so that the report is compared with the car that was played.
    sc::Object* car = w.gm().activeCar.get();
    GetParam().end(w);
    // Three more seconds give a late second report time to arrive. The whole list is compared
    // below, so a duplicate fails the test just as a wrong outcome does.
    w.runSeconds(3);
    ASSERT_EQ(heard.outcomes(), std::vector<LevelOutcome>{GetParam().told});
    const game::LevelRun& run = heard.heard.back().run;
    EXPECT_TRUE(run.timed);
    EXPECT_EQ(run.mode, 0);
    EXPECT_EQ(run.chosen, 4);
    EXPECT_EQ(run.played, 4);
    EXPECT_EQ(heard.heard.back().car, car);
    EXPECT_EQ(run.carIndex, 1);
    EXPECT_TRUE(run.endIsFinish) << "the timed level's finish volume is the track's own";
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TimedLevelEnd,
    ::testing::Values(
        TimedEndCase{"Completed", LevelOutcome::Won,
                     [](TimedWorld& w) {
                         w.gm().LevelCompleted();
                         w.gm().LevelFailed();  // nothing fails a completed level
                         w.gm().RestartButton();
                     }},
        TimedEndCase{"TimeOver", LevelOutcome::Failed,
                     [](TimedWorld& w) {
                         // Below zero the time is up, and the one frame that follows has to notice
                         // it.
                         w.gm().levelTime = -1;
                         w.engine.frame();
                     }},
        TimedEndCase{"Declined", LevelOutcome::Failed,
                     [](TimedWorld& w) {
                         w.gm().GameFailed();
                         // Declining again must not be told as a second end.
                         w.gm().GameFailed();
                     }},
        TimedEndCase{"FailedOnceIsNoEnd", LevelOutcome::Left,
                     [](TimedWorld& w) {
                         w.gm().LevelFailed();  // the second chance is on its way
                         // The failure before it is not told by itself, so leaving here counts as
                         // Left and not as Failed.
                         w.gm().HomeButton();
                     }},
        TimedEndCase{"Restarted", LevelOutcome::Left, [](TimedWorld& w) { w.gm().RestartButton(); }}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
