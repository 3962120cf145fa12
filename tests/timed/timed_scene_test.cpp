/*
 * Checks the shipped timed levels from their data file up to whole played runs. The first tests
 * read the level list directly and feed damaged copies of the file to the loader. The rest build a
 * fresh world each, write the wanted level into the prefs, load a scene and step frames until a
 * flag of the game manager changes, pressing real buttons or moving the car's body on the way. The
 * last two suites let the autopilot drive each level, once undisturbed and once with a reset at
 * each checkpoint, so a change to a track, a time allowance or the car's handling can fail them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "backends/bullet/bullet_world.hpp"
#include "core/content_error.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "frontend/timed_level_hub.hpp"
#include "level/check_point_script.hpp"
#include "timed/game_manager_script.hpp"
#include "level/vehicle_nitro.hpp"
#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "platform/vehicle.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/timed_scene.hpp"
#include "timed_scene_world.hpp"

namespace {

using game::GameManagerScript;
namespace keys = game::keys;
namespace paths = game::timed_paths;
namespace home = game::home_paths;

using timedtest::content;
using timedtest::TimedSceneWorld;

// ---------------------------------------------------------------- the level file

TEST(TimedLevelData, TwentyLevelsWithTheEarlyOnesForgivingAndTheLaterOnesNot) {
    const auto& levels = content()->levels.levels;
    ASSERT_EQ(levels.size(), 20u);
    for (const auto& l : levels) {
        // Levels 1 to 10 carry one life and 11 to 20 none. Tests elsewhere lean on this split when
        // they expect a second chance on level 1 and the advert on level 11.
        EXPECT_EQ(l.life, l.number <= 10 ? 1 : 0) << l.name;
        EXPECT_FALSE(l.name.empty());
        // A prop's shape is a variant, so checkpoints are counted by the alternative it holds. A
        // level without any would leave the respawn point at the start for the whole run.
        size_t checkpoints = 0;
        for (const auto& p : l.pieces)
            for (const auto& q : p.props) checkpoints += std::holds_alternative<game::CheckPointDef>(q.shape);
        EXPECT_GE(checkpoints, 1u) << l.name;
    }
    // Equal lengths pass; only a level with fewer pieces than the one before it fails.
    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_GE(levels[i].pieces.size(), levels[i - 1].pieces.size()) << levels[i].name << " is no shorter";
}

// Starts from the shipped file, which is known to load, and damages one thing per case, so a
// refusal can only come from that damage. The error has to name both the file and the field.
TEST(TimedLevelData, BadFilesAreRefusedNamingTheFileAndTheField) {
    std::ifstream in(game::timedLevelsFile(STUNTCAR_DATA_DIR));
    const nlohmann::json good = nlohmann::json::parse(in);
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> breakIt;
        const char* message;
    };
    // Each message is looked for as a part of the error text, so it may be just the field's path.
    // Indexes in it count from 0: levels[3] is the fourth level, and erasing index 19 of 20 levels
    // leaves the 19 that the first message reports.
    const Case cases[] = {
        {"a level short", [](nlohmann::json& j) { j["levels"].erase(19); }, "levels: expected 20 levels, got 19"},
        {"no time", [](nlohmann::json& j) { j["levels"][3].erase("levelTime"); }, "levels[3].levelTime"},
        {"a time of nothing", [](nlohmann::json& j) { j["levels"][0]["levelTime"] = 0; }, "levels[0].levelTime"},
        {"a negative life", [](nlohmann::json& j) { j["levels"][5]["life"] = -1; }, "levels[5].life"},
        {"a misspelt field", [](nlohmann::json& j) { j["levels"][2]["lifes"] = 1; }, "levels[2].lifes: unknown field"},
        {"a star", [](nlohmann::json& j) { j["levels"][1]["pieces"][0]["props"] = {{{"type", "star"}, {"at", 20}}}; },
         "levels[1].pieces[0].props[0].type: a timed level has no star"},
        {"no finish", [](nlohmann::json& j) { j["levels"][0]["pieces"].erase(j["levels"][0]["pieces"].size() - 1); },
         "levels[0].pieces"},
    };
    const auto dir = std::filesystem::path(STUNTCAR_BINARY_DIR) / "timed_level_data_test";
    std::filesystem::create_directories(dir);
    for (const Case& c : cases) {
        // A new copy for each case, or the damage of earlier cases would pile up and the first
        // fault found would hide the later ones.
        nlohmann::json broken = good;
        c.breakIt(broken);
        const auto file = dir / "timed.json";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the loader opens it.
        std::ofstream(file) << broken.dump();
        try {
            game::loadTimedLevels(file);
            // Not fatal, so the remaining cases still run after one is wrongly accepted.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const game::ContentError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(file.string()), std::string::npos) << c.what << ": " << m;
            EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
        }
    }
}

// ---------------------------------------------------------------- the scene

TEST(TimedScene, PlaysTheLevelThatLevelNamesWithEveryCarOfTheRoster) {
    TimedSceneWorld w;
    // Set after the world is built, because the world's constructor resets the selections, and
    // before the start, because the scene picks its car while it loads.
    game::Selections::vehicleIndex = 2;
    w.start(7);
    GameManagerScript& gm = w.gm();
    EXPECT_EQ(gm.cars.size(), content()->roster.cars.size());
    EXPECT_EQ(gm.activeCar.get(), gm.cars[2].get());
    // The full allowance is still there after the load's frames: the clock does not run down
    // before play starts.
    EXPECT_EQ(gm.levelTime, w.def().levelTime);
    EXPECT_EQ(gm.life, w.def().life);
    EXPECT_NE(w.object(paths::kIntroText).parent(), nullptr);
    EXPECT_TRUE(w.object(paths::kStartAnimator).activeSelf());
    for (const char* path : {paths::kPauseButton, paths::kResetButton, paths::kSoundButton, paths::kVibrateButton,
                             paths::kNextButton, paths::kWatchButton, paths::kNoThanksButton, paths::kRateButton})
        EXPECT_NE(w.engine.find(path), nullptr) << path;
    // The celebration figure: a first child with a first child.
    ASSERT_NE(gm.finalAnimatedCharacter->child(0), nullptr);
    EXPECT_NE(gm.finalAnimatedCharacter->child(0)->child(0), nullptr);
}

// The sound and vibration switches are the pause panel's: a paused player presses them
// (the modal panel would refuse anything outside it), and they toggle the saved settings.
TEST(TimedScene, TheSoundAndVibrationSwitchesArePressedOnThePausePanel) {
    // Runs the switches through a whole round: refused on the running level, then on the pause
    // panel pressed twice each, so that the settings end as they began.
    TimedSceneWorld w;
    w.start(1);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }, 20));
    // whyNotClickable gives the reason a press would be refused, and an empty string when it would
    // be taken.
    for (const char* path : {paths::kSoundButton, paths::kVibrateButton})
        EXPECT_FALSE(w.button(path).whyNotClickable().empty()) << path << " is not on the running level's screen";
    ASSERT_TRUE(w.button(paths::kPauseButton).click());
    ASSERT_TRUE(w.gm().isGamePaused);
    struct Case {
        const char* button;
        std::string_view key;
        const char* offLine;
    } cases[] = {{paths::kSoundButton, keys::sound, paths::kSoundOffLine},
                 {paths::kVibrateButton, keys::vibration, paths::kVibrateOffLine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_EQ(w.button(c.button).whyNotClickable(), "");
        EXPECT_TRUE(w.button(c.button).click());
        // The saved value is 1 for off and 0 for on, so an unset key means on. The first press
        // stores 1 and shows the off line; the second stores 0 and hides it.
        EXPECT_EQ(w.prefs.getInt(c.key), 1);
        EXPECT_TRUE(w.object(c.offLine).activeSelf());
        EXPECT_TRUE(w.button(c.button).click());
        EXPECT_EQ(w.prefs.getInt(c.key), 0);
        EXPECT_FALSE(w.object(c.offLine).activeSelf());
    }
    EXPECT_TRUE(w.gm().isGamePaused) << "the switches leave the pause as it is";
}

// The level's music is off from the load frame on and starts at GO, never during the intro.
TEST(TimedScene, TheMusicStartsAtGoAndNotAClipOfItBefore) {
    TimedSceneWorld w;
    // Marked before the start, so that a clip played in the load frame itself would be counted
    // too.
    const size_t mark = w.engine.audio().mark();
    auto musicPlays = [&] {
        int n = 0;
        for (const sc::PlayedClip& clip : w.engine.audio().since(mark))
            if (clip.clip == "music/timed") ++n;
        return n;
    };
    w.start(1);
    EXPECT_EQ(musicPlays(), 0) << "not at the load frame";
    // runUntil calls this before each frame. The started flag is looked at first, so music that
    // begins in the same frame as GO does not count as too early.
    ASSERT_TRUE(w.runUntil([&] {
        if (w.gm().isGameStarted) return true;
        EXPECT_EQ(musicPlays(), 0) << "not during the intro";
        return false;
    }, 20));
    w.engine.frame();
    EXPECT_EQ(musicPlays(), 1) << "at GO, once";
}

TEST(TimedScene, ALevelOutsideOneToTwentyIsBroughtIntoRange) {
    struct Case {
        int saved, plays;
    };
    for (Case c : {Case{0, 1}, Case{21, 20}, Case{-4, 1}}) {
        TimedSceneWorld w;
        w.start(c.saved);
        // Compared with the level that should play and not through def(), which indexes by the
        // saved number and so cannot be used with one outside 1..20.
        EXPECT_EQ(w.gm().levelTime, content()->levels.levels[size_t(c.plays - 1)].levelTime) << c.saved;
        EXPECT_TRUE(w.engine.log().contains("\"level\" " + std::to_string(c.saved) + " is outside 1..20")) << c.saved;
    }
}

// One run through both ends of the road: a drop onto the net, the second chance that level 1's
// single life allows, then a drive through the finish. Each wait depends on the state the one
// before it reached.
TEST(TimedScene, AHazardOrAFallFailsTheLevelAndTheFinishCompletesIt) {
    TimedSceneWorld w;
    w.start(1);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }, 10));
    // Off the track, onto the net under the level.
    sc::Object* net = nullptr;
    for (sc::Object* block : w.object("Level/Track").children())
        if (block->compareTag("gameover")) net = block;
    ASSERT_NE(net, nullptr);
    sc::RigidBody& body = *w.car().get<sc::RigidBody>();
    w.car().setPosition(net->position() + sc::Vec3{0, 5, 0});
    // The object and its physics body are moved together, and the old velocity is cleared so that
    // the car drops straight down onto the net.
    body.movePosition(w.car().position());
    body.setVelocity({});
    ASSERT_TRUE(w.runUntil([&] { return !w.gm().isTimerOn; }, 3)) << "the pit reports the fall";
    ASSERT_TRUE(w.runUntil([&] { return w.object(paths::kOneMoreChancePanel).activeSelf(); }, 3)) << "life 1";
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isTimerOn; }, 5)) << "back on the track";

    sc::Object* finish = nullptr;
    for (sc::Object* block : w.object("Level/Track").children())
        if (block->compareTag("Finish")) finish = block;
    ASSERT_NE(finish, nullptr);
    // Six units before the finish and half a unit up. At 15 units a second the car needs about 0.4
    // s to reach it, well inside the 3 s allowed.
    w.car().setPosition(finish->position() - finish->forward() * 6 + sc::Vec3{0, 0.5f, 0});
    body.movePosition(w.car().position());
    body.setVelocity(finish->forward() * 15);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isLevelCompleted; }, 3));
}

TEST(TimedScene, TheNitroBurnsWithTheScenesVignetteAndWidensTheFollowingCamera) {
    TimedSceneWorld w;
    w.start(2);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }, 10));
    EXPECT_EQ(game::VehicleNitro::instance->Cam.get(), &w.object(paths::kVehicleCamera))
        << "the camera is on when play starts";
    EXPECT_EQ(w.object(paths::kVehicleCamera).get<sc::ChaseCamera>()->target.get(), &w.car());
    w.engine.input().press(sc::key::N);
    // Forty frames of 1/64 s are 0.625 s with the key held, time for the vignette to show and the
    // view to widen past 70.
    w.engine.runFrames(40);
    EXPECT_TRUE(w.object(paths::kNitroVignette).activeSelf());
    EXPECT_GT(w.object(paths::kVehicleCamera).get<sc::Camera>()->fieldOfView, 70);
    w.engine.input().release(sc::key::N);
}

// The pause panel is a dialogue like every other: while it is up the HUD behind it (reset,
// the driving controls) takes no touch; its own buttons do.
TEST(TimedScene, WhilePausedTheHudBehindThePanelTakesNoTouch) {
    TimedSceneWorld w;
    w.start(2);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }, 10));
    ASSERT_TRUE(w.object(paths::kPauseButton).get<sc::Button>()->click());
    ASSERT_TRUE(w.object(paths::kPausePanel).activeInHierarchy());
    // Both buttons must be refused because of the dialogue itself, so the reason is checked and
    // not merely that there is one.
    for (const char* behind : {paths::kResetButton, paths::kNitroButton}) {
        const sc::Button& b = *w.object(behind).get<sc::Button>();
        EXPECT_NE(b.whyNotClickable().find("under the modal dialogue"), std::string::npos)
            << behind << ": " << b.whyNotClickable();
    }
    EXPECT_EQ(w.object(paths::kResumeButton).get<sc::Button>()->whyNotClickable(), "");
}

// ---------------------------------------------------------------- the hub

TEST(TimedHub, OpensTheFirstLevelOnAFreshInstallAndShowsTheLocks) {
    TimedSceneWorld w;
    // Written before the hub loads, so that the hub shows it. The expected comma comes from the
    // en-US culture the world sets up.
    w.prefs.setInt(keys::totalEarning, 12345);
    w.load("Home");
    EXPECT_EQ(w.prefs.getInt(keys::timedUnlockedLevel), 1) << "raised from 0";
    EXPECT_EQ(w.object(home::kCoins).get<sc::Text>()->text, "12,345");
    EXPECT_FALSE(w.object(std::string(home::kLevelButtonPrefix) + "1/Lock").activeSelf());
    EXPECT_TRUE(w.object(std::string(home::kLevelButtonPrefix) + "2/Lock").activeSelf());
    EXPECT_FALSE(w.button(std::string(home::kLevelButtonPrefix) + "2").click()) << "locked";
    // Still unset: pressing a locked level must not write it as the one to play.
    EXPECT_EQ(w.prefs.getInt(keys::level), 0);
}

TEST(TimedHub, AnOpenLevelIsWrittenAndPlayedAndBackGoesToTheMenu) {
    TimedSceneWorld w;
    w.prefs.setInt(keys::timedUnlockedLevel, 6);
    w.load("Home");
    EXPECT_EQ(w.prefs.getInt(keys::timedUnlockedLevel), 6) << "left alone once above 0";
    EXPECT_FALSE(w.object(std::string(home::kLevelButtonPrefix) + "6/Lock").activeSelf());
    EXPECT_TRUE(w.object(std::string(home::kLevelButtonPrefix) + "7/Lock").activeSelf());
    ASSERT_TRUE(w.button(std::string(home::kLevelButtonPrefix) + "5").click());
    EXPECT_EQ(w.prefs.getInt(keys::level), 5);
    EXPECT_TRUE(w.object(home::kLoadingPanel).activeSelf());
    // The hub loads the level by itself after the press; the game manager's instance appearing is
    // the sign that the scene has changed.
    ASSERT_TRUE(w.runUntil([&] { return static_cast<bool>(GameManagerScript::instance); }, 2));
    w.engine.frame();
    // Level 5 sits at index 4.
    EXPECT_EQ(w.gm().levelTime, content()->levels.levels[4].levelTime);

    w.load("Home");
    ASSERT_TRUE(w.button(home::kBackButton).click());
    w.engine.frame();
    EXPECT_NE(w.engine.find("MainMenuMarker"), nullptr);
}

// ---------------------------------------------------------------- every level, by the autopilot

std::string levelName(const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); }

class EveryTimedLevel : public ::testing::TestWithParam<int> {};

// The autopilot, a good driver, finishes with a quarter to two fifths of the time left: a
// person has to drive well, and the clock is a real risk.
TEST_P(EveryTimedLevel, IsFinishedByTheAutopilotWithAQuarterToTwoFifthsOfItsTimeLeft) {
    const int number = GetParam();
    TimedSceneWorld w;
    w.start(number);
    const std::string name = w.def().name;
    const float allowed = w.def().levelTime;
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    bool failed = false;
    ASSERT_TRUE(w.runUntil(
        [&] {
            // A timer that stops during play without a win means a fall or a hazard. It is latched
            // here because a level with a life carries on afterwards and could still be completed.
            failed |= w.gm().isGameStarted && !w.gm().isTimerOn && !w.gm().isLevelCompleted;
            // Stops on a loss as well, so reaching the end of the wait is no win yet; the check
            // after it tells the two apart. The ten extra seconds leave room for the intro.
            return w.gm().isLevelCompleted || w.gm().isLevelFailed;
        },
        allowed + 10))
        << name;
    EXPECT_FALSE(failed) << name << ": no fall and no hazard on the way";
    ASSERT_TRUE(w.gm().isLevelCompleted) << name << ": " << w.gm().levelTime << " s left";
    // levelTime counts down, so at the win it holds what is left. A 60 s level won with 18 s to go
    // gives 0.30, inside the 0.25 to 0.40 asked for below.
    const float left = w.gm().levelTime / allowed;
    RecordProperty("secondsLeft", std::to_string(w.gm().levelTime));
    std::printf("timed level %d %s: %.1f of %.0f s left (%.0f %%)\n", number, name.c_str(), w.gm().levelTime, allowed,
                left * 100);
    EXPECT_GE(left, 0.25f) << name;
    EXPECT_LE(left, 0.40f) << name;
}

class EveryTimedLevelWithResets : public ::testing::TestWithParam<int> {};

// A player who presses reset at every checkpoint as it is passed: the car goes back to that
// checkpoint (the respawn point moved there), and from there the autopilot still finishes
// in time.
TEST_P(EveryTimedLevelWithResets, CarriesOnFromEveryCheckpointAfterAReset) {
    const int number = GetParam();
    TimedSceneWorld w;
    w.start(number);
    const std::string name = w.def().name;
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    sc::Button& reset = w.button(paths::kResetButton);
    sc::Object& respawn = w.object(paths::kRespawn);
    sc::Vec3 last = respawn.position();
    int resets = 0;
    ASSERT_TRUE(w.runUntil(
        [&] {
            // The respawn point moves only when a checkpoint takes it over, so a shift of more
            // than one unit means one was just passed. Remembering the new place first gives one
            // reset for each checkpoint.
            if (sc::distance(respawn.position(), last) > 1 && !w.gm().isLevelCompleted) {
                last = respawn.position();
                ++resets;
                EXPECT_TRUE(reset.click()) << name << ": " << reset.whyNotClickable();
                // The press puts the car back at once, before another frame runs: at the
                // checkpoint, raised by the respawn lift.
                EXPECT_LT(sc::distance(w.car().position(), last + sc::Vec3{0, GameManagerScript::kRespawnLift, 0}),
                          0.01f);
            }
            return w.gm().isLevelCompleted || w.gm().isLevelFailed;
        },
        w.def().levelTime + 10))
        << name;
    EXPECT_TRUE(w.gm().isLevelCompleted) << name << " after " << resets << " resets";
    size_t checkpoints = w.object(paths::kCheckpoints).childCount();
    // A checkpoint that was missed, or that failed to move the respawn point, would leave the
    // count of resets short.
    EXPECT_EQ(size_t(resets), checkpoints) << name << ": every checkpoint passed";
}

// Level numbers count from 1, as in the saved level key, and run up to and including the last
// level.
std::vector<int> everyLevel() {
    std::vector<int> out;
    for (int n = 1; n <= game::kTimedLevelCount; ++n) out.push_back(n);
    return out;
}

INSTANTIATE_TEST_SUITE_P(All, EveryTimedLevel, ::testing::ValuesIn(everyLevel()), levelName);
INSTANTIATE_TEST_SUITE_P(All, EveryTimedLevelWithResets, ::testing::ValuesIn(everyLevel()), levelName);

}  // namespace
