// A level's win saved on the real store while another program holds it: the win's writes
// (the payout, the unlock, the bests, the medal, the board) reach the file all together
// once it is free, and none of them before.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "level/level_end.hpp"
#include "replay/level_probe.hpp"
#include "scenes/arena_scene.hpp"
#include "host/game_host.hpp"
#include "stunts/level_board.hpp"
#include "stunts/medal_book.hpp"
#include "stunts/personal_bests.hpp"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> onDisk(sqlite3* db) {
    std::map<std::string, std::string> out;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        out[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    sqlite3_finalize(stmt);
    return out;
}

// Takes the store's write lock from another connection the moment the win's run is kept,
// inside the win's transaction, before its bests and its payout are written.
struct LockAtTheWin final : game::LevelEndListener {
    sqlite3* other = nullptr;
    std::map<std::string, std::string> before;
    bool heard = false;
    void levelEnded(const game::LevelEnd& end, game::LevelEndStage, sc::Prefs&) override {
        if (end.outcome != game::LevelOutcome::Won) return;
        heard = true;
        before = onDisk(other);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
};

TEST(LevelEndSave, AWinTheStoreCannotTakeLosesNothingAndKeepsNothingHalfWritten) {
    const fs::path dir = fs::temp_directory_path() / ("stuntcar-level-end-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    game::Selections::reset();
    game::GameOptions options;
    options.dataDir = dir;
    options.culture = "en-US";
    options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
    options.startScene = "mode1";
    auto host = std::make_unique<game::GameHost>(options);
    sc::Engine& engine = host->engine();
    sc::Prefs& prefs = engine.prefs();
    prefs.setInt(game::keys::mode, 1);
    prefs.setInt(game::keys::levelNo(1), 2);
    prefs.setInt(game::keys::unlockedLevel(1), 2);
    prefs.setInt(game::keys::selectedVehicle, 1);
    prefs.setInt(game::keys::car(0), 1);
    game::Selections::selectedLevelNo = 2;
    game::Selections::selectedMode = 1;

    LockAtTheWin lock;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite3").c_str(), &lock.other), SQLITE_OK);
    game::LevelEnds::of(engine).listen(lock, game::LevelEndStage::KeepRun);
    host->start();
    bool autopilot = false;
    for (int i = 0; i < 300 * 60 && !lock.heard; ++i) {
        sc::Object* car = game::level_probe::playerCar(engine);
        if (!autopilot && car && car->activeInHierarchy()) autopilot = game::setAutopilot(engine, true);
        engine.frame();
    }
    ASSERT_TRUE(lock.heard) << "the autopilot never won the level";
    game::LevelEnds::of(engine).forget(lock);
    engine.runFrames(60);  // a second of retries while the lock is held

    // The game goes on with what it wrote; the file has none of it yet.
    EXPECT_EQ(prefs.getInt(game::keys::totalEarning), 600);
    EXPECT_EQ(prefs.getInt(game::keys::unlockedLevel(1)), 3);
    const std::vector<std::string> winKeys{"TotalEarning", "UnlockedLevel1", game::best_keys::time(1, 2),
                                           game::board_keys::board(1, 2), game::medal_keys::medal(1, 2),
                                           game::medal_keys::splits(1, 2)};
    std::map<std::string, std::string> read;
    for (const std::string& key : winKeys) {
        if (auto text = prefs.getString(key))
            read[key] = *text;
        else
            read[key] = std::to_string(prefs.getInt(key));
    }
    ASSERT_NE(read[game::best_keys::time(1, 2)], "0");
    ASSERT_NE(read[game::medal_keys::medal(1, 2)], "0") << "the autopilot's own run earns a medal";
    EXPECT_EQ(onDisk(lock.other), lock.before) << "a part of the win reached the file";
    EXPECT_GE(host->saveFailures(), 1u);

    sqlite3_exec(lock.other, "ROLLBACK", nullptr, nullptr, nullptr);
    engine.runFrames(60);
    host.reset();
    const std::map<std::string, std::string> saved = onDisk(lock.other);
    for (const std::string& key : winKeys) {
        ASSERT_TRUE(saved.count(key)) << key << " was lost";
        EXPECT_EQ(saved.at(key), read[key]) << key;
    }
    sqlite3_close(lock.other);
    fs::remove_all(dir);
}

}  // namespace
