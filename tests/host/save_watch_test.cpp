// The game's own saves failing: the player and the log are told, and nothing stalls.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "engine/prefs/sqlite_prefs.hpp"
#include "host/game_host.hpp"

namespace {

namespace fs = std::filesystem;

// Two connections share one prefs file here: the host's own and `other`, which holds the write
// lock while the game writes. Values are first checked in the running game, then in the file once
// the lock is gone.
TEST(SaveWatch, ASaveBlockedByAnotherProgramIsToldOnceAndRetriedBetweenFrames) {
    const fs::path dir = fs::temp_directory_path() / ("stuntcar-save-watch-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    game::GameOptions options;
    options.dataDir = dir;
    options.culture = "en-US";
    options.fakeClockStart = sc::SystemTime{};
    options.startScene = "MainMenu";
    auto host = std::make_unique<game::GameHost>(options);
    sc::Engine& engine = host->engine();
    host->start();
    engine.runFrames(3);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "prefs.sqlite3").c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take none until its first write,
    // and the game's saves would go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    // Both marks are taken before the first blocked write, so log lines and toasts from start-up
    // stay out of the counts below.
    const size_t mark = engine.log().mark();
    const size_t toasts = engine.toast().shown().size();
    // Three values are written but only two saves are attempted: this loose write is one, the
    // transaction with its two writes is the other. That is where the 2 in `saveFailures` comes
    // from.
    engine.prefs().setInt("TotalEarning", 600);
    engine.prefs().transaction([&] {
        engine.prefs().setInt("UnlockedLevel1", 2);
        engine.prefs().setInt("TotalEarning", 1200);
    });
    engine.runFrames(120);  // two seconds of retries while the lock is still held

    EXPECT_EQ(engine.prefs().getInt("TotalEarning"), 1200) << "the game goes on with what it wrote";
    EXPECT_EQ(engine.log().count("progress could not be saved", mark), 1u) << "one line per spell of failures";
    EXPECT_TRUE(engine.log().contains("database is locked", mark));
    ASSERT_EQ(engine.toast().shown().size(), toasts + 1) << "the player is told once per run";
    EXPECT_EQ(engine.toast().shown().back().text,
              "Progress could not be saved: another program is using the saved settings");
    EXPECT_EQ(host->saveFailures(), 2u) << "both game events failed; the retries are not counted";

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    engine.runFrames(60);
    EXPECT_TRUE(engine.log().contains("progress saved again", mark));
    host.reset();
    sqlite3_stmt* stmt = nullptr;
    // An aggregate without GROUP BY gives one row even when no key matches, so the step check
    // alone proves nothing saved. The string compare does that, and 1200 shows the later write won
    // over 600.
    sqlite3_prepare_v2(other, "SELECT group_concat(key || '=' || value) FROM prefs WHERE key IN ('TotalEarning', 'UnlockedLevel1')",
                       -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "TotalEarning=1200,UnlockedLevel1=2");
    sqlite3_finalize(stmt);
    sqlite3_close(other);

    // Another run starts without the failure behind it.
    game::GameHost again(options);
    EXPECT_EQ(again.saveFailures(), 0u);
    fs::remove_all(dir);
}

}  // namespace
