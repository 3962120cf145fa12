// The SQLite store beyond the shared contract: the file, other connections, failures.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/prefs/sqlite_prefs.hpp"
#include "temp_dir.hpp"

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using sc::PrefEntry;

// A plain SQLite connection, as another process or the sqlite3 shell would hold one.
class RawDb {
public:
    explicit RawDb(const std::filesystem::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    ~RawDb() { sqlite3_close(db_); }
    // SQLite allocates the message, so it is copied into a string and freed before the throw.
    void exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(sql + ": " + text);
        }
    }
    // Returns the first column of the first row, or an empty string when there is no row. SQLite
    // converts numbers to text on the way, so a count of zero comes back as "0".
    std::string text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
        std::string out;
        if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

class SqlitePrefsFile : public testing::Test {
protected:
    sc::test::TempDir dir_;
    // Built from dir_, which must therefore stay declared above it.
    std::filesystem::path file_ = dir_ / "prefs.sqlite3";
};

TEST_F(SqlitePrefsFile, EveryValueSurvivesReopening) {
    std::vector<PrefEntry> expected;
    {
        sc::SqlitePrefs prefs(file_);
        prefs.setInt("TotalEarning", 1800);
        prefs.setInt("UnlockedLevel1", 4);
        prefs.setString("lastClaimedTime", "6/15/2024 3:04:05 PM");
        prefs.setString("GameOver", "42");
        prefs.setInt("doomed", 1);
        prefs.deleteKey("doomed");
        // Taken before the store closes, so the reopened file is compared with what the first
        // connection itself reported.
        expected = prefs.entries();
    }
    // Five keys were set and "doomed" was deleted again, which leaves four.
    ASSERT_EQ(expected.size(), 4u);
    sc::SqlitePrefs reopened(file_);
    EXPECT_EQ(reopened.entries(), expected);
    EXPECT_EQ(reopened.getString("GameOver"), "42"s) << "a text that looks like a number stays text on disk";
    // An integer read of a text value gives 0, the same as for an absent key; the text is not
    // parsed as a number.
    EXPECT_EQ(reopened.getInt("GameOver"), 0);
    EXPECT_TRUE(reopened.integrityOk());

    reopened.deleteAll();
    // Opened while the other store is still open, so the emptiness must come from the file and not
    // from a clean close.
    sc::SqlitePrefs third(file_);
    EXPECT_TRUE(third.entries().empty()) << "delete all is persistent too";
}

TEST_F(SqlitePrefsFile, AnotherConnectionSeesEachChangeAtOnce) {
    // The prefs tool may edit the file while the game runs; neither side may cache.
    sc::SqlitePrefs game(file_);
    sc::SqlitePrefs tool(file_);
    EXPECT_EQ(game.getInt("TotalEarning"), 0);
    tool.setInt("TotalEarning", 5000);
    EXPECT_EQ(game.getInt("TotalEarning"), 5000);
    game.setInt("TotalEarning", 4400);
    EXPECT_EQ(tool.getInt("TotalEarning"), 4400);
    tool.deleteKey("TotalEarning");
    EXPECT_EQ(game.getInt("TotalEarning"), 0);
    game.setString("lastClaimedTime", "x");
    tool.deleteAll();
    // Absence shows differently by type: a missing string is nullopt, while a missing integer
    // reads as 0 above.
    EXPECT_EQ(game.getString("lastClaimedTime"), std::nullopt);
}

TEST_F(SqlitePrefsFile, EveryOpenIsDurableWithAWalJournal) {
    for (int run = 0; run < 2; ++run) {  // synchronous belongs to the connection, not the file
        sc::SqlitePrefs prefs(file_);
        prefs.setInt("sound", run);
        EXPECT_EQ(prefs.synchronousLevel(), 2) << "FULL";
        EXPECT_EQ(prefs.journalMode(), "wal");
    }
    // By now both stores are closed, so this fresh connection can learn the mode only from the
    // file itself.
    RawDb raw(file_);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal") << "WAL is recorded in the file";
}

TEST_F(SqlitePrefsFile, ValuesAreStoredWithTheirOwnSqliteType) {
    { sc::SqlitePrefs prefs(file_); prefs.setInt("n", 7); prefs.setString("t", "7"); }
    RawDb raw(file_);
    // Joins the store's own kind column with the storage class SQLite really used. Both rows hold
    // a seven, so a column affinity that converted values would show up as a mismatch in one of
    // them.
    EXPECT_EQ(raw.text("SELECT kind || ':' || typeof(value) FROM prefs WHERE key = 'n'"), "int:integer");
    EXPECT_EQ(raw.text("SELECT kind || ':' || typeof(value) FROM prefs WHERE key = 't'"), "text:text");
}

TEST_F(SqlitePrefsFile, ATransactionReachesTheFileAllAtOnceWhenItReturns) {
    sc::SqlitePrefs prefs(file_);
    prefs.setInt("TotalEarning", 5000);
    // Must be a separate connection: one that shares the transaction would see its uncommitted
    // rows.
    RawDb other(file_);
    prefs.transaction([&] {
        prefs.setInt("TotalEarning", 2000);
        prefs.setInt("car3", 1);
        // The first write inside the callback has already run, yet the other connection still
        // reads the old 5000. With a WAL journal a reader is not blocked by the open write
        // transaction.
        EXPECT_EQ(other.text("SELECT value FROM prefs WHERE key = 'TotalEarning'"), "5000");
        EXPECT_EQ(other.text("SELECT count(*) FROM prefs WHERE key = 'car3'"), "0");
    });
    EXPECT_EQ(other.text("SELECT group_concat(key || '=' || value) FROM prefs ORDER BY key"),
              "TotalEarning=2000,car3=1");
}

TEST_F(SqlitePrefsFile, GameWriteUnderAHeldLockIsKeptAndSavedOnceTheLockIsGone) {
    sc::SqlitePrefs prefs(file_);
    std::vector<std::optional<std::string>> heard;
    std::vector<std::string> toldPlayer;
    prefs.setSaveListener([&](const sc::SqlitePrefsError* failure) {
        // A null pointer means that saving works again, and it is recorded as nullopt. The length
        // of heard thus counts failures and recoveries together, in order.
        heard.push_back(failure ? std::optional<std::string>(failure->what()) : std::nullopt);
        if (failure) toldPlayer.push_back(failure->forPlayer());
    });
    prefs.setInt("sound", 0);
    RawDb other(file_);
    other.exec("BEGIN IMMEDIATE");  // holds the write lock, as a second writer would

    EXPECT_NO_THROW(prefs.setInt("sound", 1));
    EXPECT_NO_THROW(prefs.transaction([&] {
        prefs.setString("GameOver", "TimeUp");
        prefs.deleteKey("Time");
    }));
    // One report for the single write and one for the whole transaction, although the transaction
    // changed two keys.
    ASSERT_EQ(heard.size(), 2u);
    for (const auto& failure : heard) {
        ASSERT_TRUE(failure);
        EXPECT_NE(failure->find("database is locked"), std::string::npos) << *failure;
        EXPECT_NE(failure->find(file_.string()), std::string::npos) << *failure;
    }
    EXPECT_NE(heard[0]->find("write of key 'sound'"), std::string::npos) << *heard[0];
    EXPECT_NE(heard[1]->find("save of keys 'GameOver', 'Time'"), std::string::npos) << *heard[1];
    EXPECT_EQ(toldPlayer[0], "another program is using the saved settings");
    EXPECT_TRUE(prefs.hasUnsavedChanges());
    EXPECT_EQ(prefs.getInt("sound"), 1) << "the game reads what it wrote";
    // The two readers differ on purpose while a change is held back: getInt includes the unsaved
    // 1, find returns the 0 that was committed before the lock was taken.
    EXPECT_EQ(prefs.find("sound"), sc::PrefValue(0)) << "the tool reads what the file holds";

    // The tool operations report the same failure instead, and keep nothing.
    try {
        prefs.putInt("tool", 1);
        ADD_FAILURE() << "putInt under a held lock must throw";
    } catch (const sc::SqlitePrefsError& error) {
        EXPECT_EQ(error.code(), SQLITE_BUSY);
    }
    // The lock is still held, so the retry fails and is reported as the third call. The failed
    // putInt added none, since it throws to its caller instead.
    EXPECT_FALSE(prefs.retryUnsaved());
    EXPECT_EQ(heard.size(), 3u);

    // Ends the transaction and releases the write lock; the retry below depends on this.
    other.exec("ROLLBACK");
    EXPECT_TRUE(prefs.retryUnsaved());
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard.back(), std::nullopt) << "recovery is told too";
    EXPECT_FALSE(prefs.hasUnsavedChanges());
    // The held-back write and transaction have both arrived. "tool" is missing because putInt
    // keeps nothing after a failure, and deleting the absent "Time" leaves no row.
    EXPECT_EQ(prefs.entries(), (std::vector<PrefEntry>{{"GameOver", "TimeUp"s}, {"sound", 1}}));
}

TEST_F(SqlitePrefsFile, GameWriteWaitsOnlyBrieflyForALock) {
    sc::SqlitePrefs prefs(file_);
    // A listener that does nothing keeps the expected failure off stderr, where it goes when none
    // is set.
    prefs.setSaveListener([](const sc::SqlitePrefsError*) {});
    RawDb other(file_);
    other.exec("BEGIN IMMEDIATE");
    // Far below the tool's two seconds: a frame is not held up while the lock is away.
    prefs.setGameBusyTimeout(0ms);
    prefs.setInt("sound", 1);
    EXPECT_TRUE(prefs.hasUnsavedChanges());
    other.exec("ROLLBACK");
    // No retryUnsaved call is made here; this ordinary write alone has to bring the pending
    // "sound" into the file.
    prefs.setInt("vibration", 1);
    EXPECT_FALSE(prefs.hasUnsavedChanges()) << "the next write takes the held-back one along";
    EXPECT_EQ(prefs.entries(), (std::vector<PrefEntry>{{"sound", 1}, {"vibration", 1}}));
}

TEST_F(SqlitePrefsFile, FailuresGoToStderrWithoutAListener) {
    sc::SqlitePrefs prefs(file_);
    prefs.setInt("sound", 1);
    RawDb other(file_);
    // The lock stays held to the end of the test. Locals are destroyed in reverse order, so this
    // connection closes and gives up the lock before prefs is destroyed.
    other.exec("BEGIN IMMEDIATE");
    // Capturing begins after the setup, so the log holds only what deleteAll prints.
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(prefs.deleteAll());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("delete of all keys not saved"), std::string::npos) << log;
}

TEST_F(SqlitePrefsFile, ConstructorRejectsFilesItCannotUseAndLeavesThemUntouched) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        int code;
    };
    const Case cases[] = {
        {"garbage bytes", [](const auto& f) { sc::test::writeFile(f, std::string(8192, '\x5a')); }, SQLITE_NOTADB},
        {"another program's table layout",
         [](const auto& f) {
             // The connection closes when the lambda returns, so the bytes read afterwards are
             // those of a finished file. The table has the right name but lacks the key, kind and
             // value columns.
             RawDb raw(f);
             raw.exec("CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'00')");
         },
         SQLITE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir_ / (std::string(c.name) + ".sqlite3");
        c.make(file);
        const std::string before = sc::test::readFile(file);
        try {
            sc::SqlitePrefs prefs(file);
            ADD_FAILURE() << "opened an unusable file";
        } catch (const sc::SqlitePrefsError& error) {
            EXPECT_EQ(error.code(), c.code) << error.what();
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        }
        // Comparing all bytes also catches a mere switch to WAL, which SQLite records in the file
        // header.
        EXPECT_EQ(sc::test::readFile(file), before);
    }
}

}  // namespace
