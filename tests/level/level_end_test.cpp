// How a level ends: the one service both level kinds tell, its stages and its transaction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/level_end.hpp"
#include "platform/clock.hpp"
#include "support/heard_ends.hpp"
#include "support/recording_prefs.hpp"

namespace {

using game::LevelEnds;
using game::LevelEndStage;
using game::LevelOutcome;
using Stage = game::LevelEndStage;

struct EndsWorld {
    sc::test::RecordingPrefs prefs;
    sc::FakeClock clock{sc::SystemTime{std::chrono::seconds{1718463845}}};
    sc::Engine engine{sc::EngineConfig{1.0f / 60.0f, 1, &prefs, &clock, sc::Culture::byName("en-US")}};
    sc::Object& car = engine.create("Car");
    LevelEnds& ends = LevelEnds::of(engine);

    void begin() { ends.begin({false, 1, 3, 3, &car, 0, false}); }
};

// Hears one stage and writes a key of its own there.
struct Writer final : game::LevelEndListener {
    Writer(std::string k, std::vector<std::string>& o) : key(std::move(k)), order(&o) {}
    std::string key;
    std::vector<std::string>* order;
    void levelEnded(const game::LevelEnd&, Stage, sc::Prefs& prefs) override {
        order->push_back(key);
        prefs.setInt(key, 1);
    }
};

TEST(LevelEnds, AWinIsHeardStageByStageWithItsWritesAndTheControllersInOneTransaction) {
    EndsWorld w;
    std::vector<std::string> order;
    // Listening in the opposite order of the stages: the stages decide, not who came first.
    Writer results{"Shown", order}, bests{"Best", order}, keep{"KeptRun", order}, measure{"Measured", order};
    w.ends.listen(results, Stage::Results);
    w.ends.listen(bests, Stage::Bests);
    w.ends.listen(keep, Stage::KeepRun);
    w.ends.listen(measure, Stage::Measure);
    w.begin();
    w.ends.end(LevelOutcome::Won, [&] {
        order.push_back("controller");
        w.prefs.setInt("TotalEarning", 600);
    });
    EXPECT_EQ(order, (std::vector<std::string>{"Measured", "KeptRun", "Best", "controller", "Shown"}));
    ASSERT_EQ(w.prefs.transactions.size(), 1u);
    EXPECT_EQ(w.prefs.transactions[0], (std::vector<std::string>{"Measured", "KeptRun", "Best", "TotalEarning"}));
    EXPECT_EQ(w.prefs.loose, std::vector<std::string>{"Shown"}) << "the results come after the save";
    EXPECT_EQ(w.ends.outcome(), LevelOutcome::Won);
}

struct TellingCase {
    const char* name;
    std::vector<LevelOutcome> ends;
    std::vector<LevelOutcome> told;
};

class LevelEndsTelling : public ::testing::TestWithParam<TellingCase> {};

// A run is won once and nothing follows its win; a loss or a leaving is told once and may
// still be followed by a win. The controller's own steps run every time, told or not.
TEST_P(LevelEndsTelling, EachRunIsToldEachOfItsEndsOnceAndNothingAfterItsWin) {
    EndsWorld w;
    sc::test::HeardEnds heard(w.engine);
    w.begin();
    int steps = 0;
    for (LevelOutcome e : GetParam().ends) w.ends.end(e, [&] { ++steps; });
    EXPECT_EQ(heard.outcomes(), GetParam().told);
    EXPECT_EQ(steps, int(GetParam().ends.size()));
    EXPECT_EQ(w.prefs.transactions.size(), GetParam().ends.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelEndsTelling,
    ::testing::Values(
        TellingCase{"WonThenAnything", {LevelOutcome::Won, LevelOutcome::Failed, LevelOutcome::Left, LevelOutcome::Won},
                    {LevelOutcome::Won}},
        TellingCase{"LostTwiceThenWon", {LevelOutcome::Failed, LevelOutcome::Failed, LevelOutcome::Won, LevelOutcome::Left},
                    {LevelOutcome::Failed, LevelOutcome::Won}},
        TellingCase{"LeftThenWon", {LevelOutcome::Left, LevelOutcome::Left, LevelOutcome::Won},
                    {LevelOutcome::Left, LevelOutcome::Won}}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(LevelEnds, NothingIsToldWithoutARunBegunAndASceneLoadEndsTheRun) {
    EndsWorld w;
    sc::test::HeardEnds heard(w.engine);
    int steps = 0;
    w.ends.end(LevelOutcome::Won, [&] { ++steps; });
    EXPECT_EQ(steps, 1) << "the controller's steps run all the same";
    EXPECT_TRUE(heard.heard.empty());

    w.engine.scenes().add("Next", [](sc::Engine& e) { e.create("Marker"); });
    w.begin();
    w.ends.end(LevelOutcome::Won);
    w.engine.scenes().load("Next");
    w.engine.frame();
    EXPECT_FALSE(w.ends.playing().has_value());
    w.begin();  // the next level scene's run
    w.ends.end(LevelOutcome::Won);
    EXPECT_EQ(heard.outcomes(), (std::vector<LevelOutcome>{LevelOutcome::Won, LevelOutcome::Won}));
}

TEST(LevelEnds, ALossWithNothingToWriteOpensNoTransactionAndAGoneListenerHearsNoMore) {
    EndsWorld w;
    sc::test::HeardEnds heard(w.engine);
    // The first hearer of the end stops the second one listening (its object goes).
    struct Stopper final : game::LevelEndListener {
        LevelEnds* ends = nullptr;
        game::LevelEndListener* other = nullptr;
        void levelEnded(const game::LevelEnd&, Stage, sc::Prefs&) override { ends->forget(*other); }
    } stopper;
    stopper.ends = &w.ends;
    stopper.other = &heard;
    w.ends.forget(heard);  // to listen again after the stopper
    w.ends.listen(stopper, Stage::Measure);
    w.ends.listen(heard, Stage::Measure);
    w.ends.listen(heard, Stage::Results);
    w.begin();
    w.ends.end(LevelOutcome::Failed);
    EXPECT_TRUE(w.prefs.transactions.empty());
    EXPECT_TRUE(heard.heard.empty());
}

}  // namespace
