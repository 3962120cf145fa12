// Recorded runs replayed from their files on the real physics world: every level of both
// kinds driven by the campaign's autopilot, and a run with the keyboard, a pause, a reset
// and the nitro.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/options.hpp"
#include "level/vehicle_nitro.hpp"
#include "prefs/temp_dir.hpp"
#include "replay/run_store.hpp"
#include "replay_fixture.hpp"
#include "replay_run.hpp"

namespace {

using sc::test::RecordedLevel;

using sc::test::TempDir;

std::string levelName(const game::RunKey& k) {
    return k.timed ? "Timed" + std::to_string(k.level) : "Mode" + std::to_string(k.mode) + "Level" + std::to_string(k.level);
}

// Every level there is: modes 2 and 3 show levels 1 to 10, the others 1 to 15; 20 timed.
std::vector<game::RunKey> everyLevel() {
    std::vector<game::RunKey> keys;
    const int levelsIn[6] = {0, 15, 10, 10, 15, 15};
    for (int m = 1; m <= 5; ++m)
        for (int l = 1; l <= levelsIn[m]; ++l) keys.push_back({false, m, l});
    for (int l = 1; l <= 20; ++l) keys.push_back({true, 0, l});
    return keys;
}

class EveryLevel : public testing::TestWithParam<game::RunKey> {};

// Recorded in process, kept in a file by the run store, read back from it and replayed on a
// game of its own: every second of the world matches.
TEST_P(EveryLevel, AnAutopilotRunReplaysExactlyFromItsFile) {
    TempDir dir;
    std::optional<game::RunRecord> run;
    {
        RecordedLevel level(GetParam(), dir.path());
        ASSERT_TRUE(level.play()) << "the autopilot did not win " << levelName(GetParam());
        run = level.recorder().lastFinished();
    }
    ASSERT_TRUE(run);
    EXPECT_EQ(run->key.timed, GetParam().timed);
    if (!GetParam().timed) {
        EXPECT_EQ(run->key.mode, GetParam().mode);
    }
    EXPECT_EQ(run->checks.size(), run->ticks / game::RunRecord::kCheckTicks);
    EXPECT_FALSE(run->ghost.poses.empty());
    const std::filesystem::path file = dir.path() / "ghosts" / *game::runFileName(run->key);
    ASSERT_TRUE(std::filesystem::exists(file));
    const game::RunRecord fromFile = game::readRunFile(file);
    const app::ReplayVerdict v = app::verifyRun(fromFile, STUNTCAR_DATA_DIR);
    EXPECT_TRUE(v.verified) << app::verdictText(v);
    EXPECT_EQ(v.checks, static_cast<int>(run->checks.size()));
    EXPECT_GT(v.checks, 5);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, testing::ValuesIn(everyLevel()),
                         [](const testing::TestParamInfo<game::RunKey>& p) { return levelName(p.param); });

// The player's own hands: the keyboard drives for the first seconds (throttle, a turn, the
// nitro), the pause and the reset buttons are pressed between frames, then the autopilot
// takes over to the finish. Every press comes again in the replay.
TEST(KeyboardRun, APauseAResetAndTheNitroReplayExactly) {
    RecordedLevel level({false, 1, 2});
    namespace paths = game::arena_paths;
    sc::Engine& e = level.engine();
    int paused = 0, resets = 0, nitro = 0;
    auto hands = [&](int frame) {
        if (frame == 120) e.input().press(sc::key::W);
        if (frame == 200) e.input().press(sc::key::D);
        if (frame == 215) e.input().release(sc::key::D);
        if (frame == 240 || frame == 330) {
            sc::Object* control = e.find(paths::kNitroButton);
            const sc::KeyControl* key = control ? control->get<sc::KeyControl>() : nullptr;
            ASSERT_TRUE(key);
            e.input().press(key->key);
            ++nitro;
        }
        if (frame == 270 || frame == 350) {
            const sc::KeyControl* key = e.find(paths::kNitroButton)->get<sc::KeyControl>();
            e.input().release(key->key);
        }
        if (frame == 300 && level.tap(paths::kPauseButton)) ++paused;
        if (frame == 360 && level.tap(paths::kPauseResumeButton)) ++paused;
        if (frame == 420 && level.tap(paths::kResetButton)) ++resets;
        if (frame == 480) e.input().release(sc::key::W);
    };
    // The autopilot takes the wheel only after the hands are done.
    bool won = false;
    level.host->start();
    for (int i = 0; i < 300 * 60 && !won; ++i) {
        hands(i);
        if (i == 500) {
            ASSERT_TRUE(game::setAutopilot(e, true));
        }
        e.frame();
        won = level.recorder().lastFinished().has_value();
    }
    ASSERT_TRUE(won);
    EXPECT_EQ(paused, 2);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(nitro, 2);
    const game::RunRecord run = game::decodeRun(game::encodeRun(*level.recorder().lastFinished()));
    EXPECT_EQ(run.clicks.size(), 3u);
    EXPECT_GE(run.keys.size(), 8u);
    const app::ReplayVerdict v = app::verifyRun(run, STUNTCAR_DATA_DIR);
    EXPECT_TRUE(v.verified) << app::verdictText(v);
}

// A player who already holds the throttle (and has just tapped the nitro) as the level
// loads: the level starts with those keys held, no press of them is seen in the run, and
// the replay must start from the same keys.
TEST(KeyboardRun, KeysAlreadyHeldAsTheLevelLoadsReplayExactly) {
    RecordedLevel level({false, 1, 2});
    sc::Engine& e = level.engine();
    e.input().press(sc::key::W);
    e.input().press(sc::key::N);
    bool won = false;
    level.host->start();
    for (int i = 0; i < 300 * 60 && !won; ++i) {
        if (i == 1) e.input().release(sc::key::N);
        if (i == 240) {
            e.input().release(sc::key::W);
            ASSERT_TRUE(game::setAutopilot(e, true));
        }
        e.frame();
        won = level.recorder().lastFinished().has_value();
    }
    ASSERT_TRUE(won);
    const game::RunRecord run = game::decodeRun(game::encodeRun(*level.recorder().lastFinished()));
    ASSERT_FALSE(run.inputs.empty());
    EXPECT_GT(run.inputs.front().throttle, 0) << "the held throttle drove from the start";
    const app::ReplayVerdict v = app::verifyRun(run, STUNTCAR_DATA_DIR);
    EXPECT_TRUE(v.verified) << app::verdictText(v);
}

// Keys that steer through the player's ramp (slow in, quick out, less lock at speed): the
// car's recorded steering takes the in-between values the ramp gives, and the replay,
// which plays those recorded inputs, matches every second.
TEST(KeyboardRun, SteeringRampedFromTheKeysReplaysExactly) {
    RecordedLevel level({false, 1, 2});
    sc::Engine& e = level.engine();
    game::Options ramped;
    ramped.steerRise = 20, ramped.steerFall = 60, ramped.speedSensitivity = 100;
    e.service<game::PlayerOptions>()->set(ramped);
    auto hands = [&](int frame) {
        if (frame == 100) e.input().press(sc::key::W);
        if (frame == 200) e.input().press(sc::key::D);
        if (frame == 230) e.input().release(sc::key::D);
        if (frame == 250) e.input().press(sc::key::A);
        if (frame == 280) e.input().release(sc::key::A);
        if (frame == 300) e.input().release(sc::key::W);
    };
    bool won = false;
    level.host->start();
    for (int i = 0; i < 300 * 60 && !won; ++i) {
        hands(i);
        if (i == 320) {
            ASSERT_TRUE(game::setAutopilot(e, true));
        }
        e.frame();
        won = level.recorder().lastFinished().has_value();
    }
    ASSERT_TRUE(won);
    const game::RunRecord run = game::decodeRun(game::encodeRun(*level.recorder().lastFinished()));
    int between = 0;
    float most = 0;
    for (const auto& in : run.inputs)
        if (in.tick < 260) {  // before the autopilot (50 ticks to 60 frames a second)
            if (in.steer != 0 && std::fabs(in.steer) < 1) ++between;
            most = std::max(most, std::fabs(in.steer));
        }
    EXPECT_GT(between, 20) << "the wheel turned in steps, not to full lock at once";
    EXPECT_LT(most, 1.0f) << "at speed the lock is less than full";
    const app::ReplayVerdict v = app::verifyRun(run, STUNTCAR_DATA_DIR);
    EXPECT_TRUE(v.verified) << app::verdictText(v);
}

// The nitro rebound to Left Shift alone: its force comes from the keys held to it, not from
// a recorded car input, so the run carries the binding and the replay holds the same key.
TEST(KeyboardRun, ARunWithTheNitroReboundReplaysExactly) {
    RecordedLevel level({false, 1, 2});
    sc::Engine& e = level.engine();
    game::Options rebound;
    game::bind(rebound.bindings, game::Action::Nitro, 0, sc::key::LeftShift);
    game::saveOptions(level.prefs, rebound);
    e.service<game::PlayerOptions>()->set(rebound);
    bool won = false, burned = false;
    level.host->start();
    for (int i = 0; i < 300 * 60 && !won; ++i) {
        if (i == 100) e.input().press(sc::key::W);
        if (i == 200) e.input().press(sc::key::LeftShift);
        if (i == 210) e.input().press(sc::key::N);  // no longer the nitro's: changes nothing
        if (i == 260) e.input().release(sc::key::LeftShift), e.input().release(sc::key::N);
        if (i == 300) {
            e.input().release(sc::key::W);
            ASSERT_TRUE(game::setAutopilot(e, true));
        }
        e.frame();
        if (auto* nitro = game::VehicleNitro::instance.get(); nitro && nitro->nitroInput) burned = true;
        won = level.recorder().lastFinished().has_value();
    }
    ASSERT_TRUE(won);
    EXPECT_TRUE(burned) << "Left Shift lit the nitro";
    const game::RunRecord run = game::decodeRun(game::encodeRun(*level.recorder().lastFinished()));
    bool carried = false;
    for (const auto& s : run.settings) carried |= s.key == "Options.Bind.Nitro.Key1" && s.number == sc::key::LeftShift;
    EXPECT_TRUE(carried);
    const app::ReplayVerdict v = app::verifyRun(run, STUNTCAR_DATA_DIR);
    EXPECT_TRUE(v.verified) << app::verdictText(v);
}

// A run changed after it was recorded (a steering input nudged) is caught at the second it
// starts to differ, not later.
TEST(KeyboardRun, AChangedInputIsCaughtAtTheSecondItDiffers) {
    RecordedLevel level({false, 1, 1});
    ASSERT_TRUE(level.play());
    game::RunRecord run = *level.recorder().lastFinished();
    ASSERT_GT(run.ticks, 600u);
    // Tick 520 lies in second 11.
    game::RunRecord::CarInputs nudge = run.inputs.back();
    for (const auto& in : run.inputs)
        if (in.tick <= 520) nudge = in;
    nudge.tick = 520;
    nudge.steer = nudge.steer > 0 ? -1.0f : 1.0f;
    auto at = std::find_if(run.inputs.begin(), run.inputs.end(), [](const auto& in) { return in.tick >= 520; });
    if (at != run.inputs.end() && at->tick == 520)
        *at = nudge;
    else
        run.inputs.insert(at, nudge);
    const app::ReplayVerdict v = app::verifyRun(run, STUNTCAR_DATA_DIR);
    EXPECT_FALSE(v.verified);
    ASSERT_TRUE(v.firstMismatch);
    EXPECT_EQ(*v.firstMismatch, 11);
    EXPECT_EQ(app::verdictText(v), "replay differs: the world's state after second 11 is not the recorded one");
}

}  // namespace

#include "automation_server.hpp"

namespace {

// The automation's hands: its held pedals drive first (a press of the nitro key and a
// reset tapped on the way), then its autopilot command takes the car to the finish.
TEST(AutomationRun, HeldPedalsAndTheAutopilotCommandReplayExactly) {
    RecordedLevel level({false, 1, 3});
    level.host->start();
    app::AutomationServer server(*level.host);
    auto ok = [&](const std::string& line) {
        const std::string reply = server.handleLine(line);
        EXPECT_EQ(reply.rfind("{\"ok\":true", 0), 0u) << line << " -> " << reply;
    };
    ok(R"({"cmd":"frames","n":120})");
    ok(R"({"cmd":"drive","throttle":1,"steer":0.2})");
    ok(R"({"cmd":"frames","n":60})");
    ok(R"({"cmd":"key","code":"n","state":"down"})");
    ok(R"({"cmd":"drive","steer":-0.3,"brake":0.2})");
    ok(R"({"cmd":"frames","n":45})");
    ok(R"({"cmd":"key","code":"n","state":"up"})");
    ok(R"({"cmd":"tap","path":"Canvas/HUD/ResetButton"})");
    ok(R"({"cmd":"frames","n":30})");
    ok(R"({"cmd":"autopilot","on":true})");
    for (int i = 0; i < 300 && !level.recorder().lastFinished(); ++i) ok(R"({"cmd":"frames","n":60})");
    ASSERT_TRUE(level.recorder().lastFinished());
    const game::RunRecord run = game::decodeRun(game::encodeRun(*level.recorder().lastFinished()));
    EXPECT_EQ(run.clicks.size(), 1u);
    EXPECT_GE(run.keys.size(), 2u);
    const app::ReplayVerdict v = app::verifyRun(run, STUNTCAR_DATA_DIR);
    EXPECT_TRUE(v.verified) << app::verdictText(v);
}

}  // namespace
