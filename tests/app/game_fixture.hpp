#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "arena/game_manager.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "host/game_host.hpp"

namespace sc::test {

// The whole game on an in-memory store and a fake clock standing at 2024-06-15 15:04:05 UTC,
// with the content of data/. Not started: a test sets up the store first.
struct GameFixture {
    MemoryPrefs prefs;
    std::unique_ptr<game::GameHost> host;

    // `dataDir`: where the player's files go (their own levels); empty: the default folder.
    explicit GameFixture(std::string startScene = {}, uint64_t seed = 1, std::filesystem::path dataDir = {}) {
        game::Selections::reset();
        game::GameOptions options;
        options.contentDir = STUNTCAR_DATA_DIR;
        options.seed = seed;
        options.culture = "en-US";
        options.startScene = std::move(startScene);
        options.fakeClockStart = SystemTime{std::chrono::seconds{1718463845}};
        options.prefsOverride = &prefs;
        options.dataDir = std::move(dataDir);
        host = std::make_unique<game::GameHost>(std::move(options));
    }
    Engine& engine() { return host->engine(); }

    // The consent was answered on an earlier start: the boot scene replays it and goes on.
    void consentGiven() {
        prefs.setInt(game::keys::consentShown, 1);
        prefs.setInt(game::keys::consent, 1);
    }
    // The daily reward was claimed just now: none waits.
    void claimedDailyRewardNow() {
        prefs.setString(game::keys::lastClaimedTime, engine().culture().formatDateTime(engine().clock().utcNow()));
    }
};

// An arena level running with the first car, as the level screen leaves it: the scene is
// built and its behaviours have started.
struct ArenaFixture : GameFixture {
    explicit ArenaFixture(int mode = 1, int level = 1) : GameFixture("mode" + std::to_string(mode)) {
        prefs.setInt(game::keys::mode, mode);
        prefs.setInt(game::keys::levelNo(mode), level);
        prefs.setInt(game::keys::selectedVehicle, 1);
        game::Selections::selectedLevelNo = level;
        host->start();
        engine().frame();
    }
    game::GameManager& gm() { return *game::GameManager::instance.get(); }
    Object& car() { return *gm().activeCar(); }
};

}  // namespace sc::test
