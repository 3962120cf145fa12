/*
 * Plays one level from its start to a win and holds the recorded run for a test to read. The
 * constructor writes the chosen level and car into the preferences and the process-wide
 * selections, then builds the host from options that point at those preferences. play() starts the
 * host and steps frames, confirming the opening panel and handing the car to the autopilot once it
 * may drive. A test that needs its own frame loop starts the host and steps the engine itself
 * instead of calling play().
 */
#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "arena/game_manager.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "support/recording_prefs.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/ui.hpp"
#include "replay/level_probe.hpp"
#include "replay/run_recorder.hpp"
#include "scenes/arena_scene.hpp"
#include "host/game_host.hpp"
#include "scenes/timed_scene.hpp"

namespace sc::test {

// A level played from its scene's start by the campaign's autopilot on an in-memory store
// and a fake clock, its run recorded (and, with a folder, kept there).
struct RecordedLevel {
    // Declared before the host, which is given a pointer to it, so it is destroyed after the host.
    RecordingPrefs prefs;
    std::unique_ptr<game::GameHost> host;

    explicit RecordedLevel(game::RunKey key, std::optional<std::filesystem::path> dataDir = std::nullopt,
                           uint64_t seed = 1, int car = 0) {
        // The selections are static and would otherwise carry over from an earlier test in the
        // same process.
        game::Selections::reset();
        game::GameOptions options;
        options.contentDir = STUNTCAR_DATA_DIR;
        options.seed = seed;
        options.culture = "en-US";
        options.fakeClockStart = SystemTime{std::chrono::seconds{1718463845}};
        options.prefsOverride = &prefs;
        if (dataDir) {
            options.dataDir = *dataDir;
            options.keepRuns = true;
        }
        // The stored vehicle number counts from 1 and vehicleIndex from 0: car 0 is stored as 1.
        prefs.setInt(game::keys::selectedVehicle, car + 1);
        prefs.setInt(game::keys::car(0), 1);
        prefs.setInt(game::keys::car(car), 1);
        game::Selections::vehicleIndex = car;
        if (key.timed) {
            options.startScene = "GamePlay";
            prefs.setInt(game::keys::level, key.level);
            prefs.setInt(game::keys::timedUnlockedLevel, key.level);
        } else {
            options.startScene = "mode" + std::to_string(key.mode);
            prefs.setInt(game::keys::mode, key.mode);
            prefs.setInt(game::keys::levelNo(key.mode), key.level);
            prefs.setInt(game::keys::unlockedLevel(key.mode), key.level);
            game::Selections::selectedLevelNo = key.level;
            game::Selections::selectedMode = key.mode;
        }
        host = std::make_unique<game::GameHost>(std::move(options));
    }
    Engine& engine() { return host->engine(); }
    game::RunRecorder& recorder() { return *host->runRecorder(); }

    bool tap(const std::string& path) {
        // A missing object, an object without a button and a button that gives a reason not to be
        // clickable all return false instead of failing the test.
        Object* o = engine().find(path);
        Button* b = o ? o->get<Button>() : nullptr;
        return b && b->whyNotClickable().empty() && b->click();
    }
    bool visible(const std::string& path) {
        Object* o = engine().find(path);
        return o && o->activeInHierarchy();
    }

    // Starts the scene and plays until the level is won (true) or `seconds` of real time
    // have passed; `between` runs between frames (a test's own presses).
    template <class Between>
    bool play(double seconds, Between between) {
        host->start();
        bool autopilot = false, vsConfirmed = false;
        // Sixty frames stand for a second, so the default 300 seconds allow 18000 frames.
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            if (recorder().lastFinished()) return true;
            between(i);
            if (visible(game::arena_paths::kVsPanel) && tap(game::arena_paths::kVsOkButton)) vsConfirmed = true;
            sc::Object* car = game::level_probe::playerCar();
            if (!autopilot && car && car->activeInHierarchy()) {
                const bool mode2 = engine().scenes().activeName() == "mode2";
                Object* lights = engine().find(game::arena_paths::kCountdownText);
                const Text* t = lights ? lights->get<Text>() : nullptr;
                // Missing or hidden lights count as green, so a late look at the countdown does
                // not hold the car back.
                const bool green = !lights || !lights->activeInHierarchy() || (t && t->text == "GO!");
                // The result is kept, so a refused switch to the autopilot is tried again on the
                // next frame.
                if (!mode2 || (vsConfirmed && green)) autopilot = game::setAutopilot(engine(), true);
            }
            engine().frame();
        }
        // A win in the very last frame has not been seen by the check at the top of the loop.
        return recorder().lastFinished().has_value();
    }
    bool play(double seconds = 300) {
        return play(seconds, [](int) {});
    }
};

}  // namespace sc::test
