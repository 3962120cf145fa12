// Opening the saved settings at start-up: a damaged file is kept but moved out of the way.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/prefs/open_prefs_store.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace std::string_literals;

// Prepares files and folders on disk, calls openPrefsStore and checks the returned store, its
// warning and what is left in the folder. A damaged file gives a warning and a fresh store, while
// a locked file or an unusable folder makes the call throw. The fixture's open() passes this fixed
// time, so the name of a file moved aside is known beforehand: 15 June 2024, 15:04:05 gives the
// suffix 20240615-150405. Tests that reopen a store or delete its files let go of the earlier
// store first.
const sc::SystemTime kNow = sys_days{year{2024} / 6 / 15} + 15h + 4min + 5s;

// Runs SQL over a connection of its own, past the store's classes, and throws the statement with
// SQLite's message when it fails.
void sqlExec(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message stays null on success, and a std::string cannot be built from null. It is copied
    // here because the next call frees it.
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    // Thrown only after the close, so a failing statement leaves no connection open on the file.
    if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + text);
}

// A store whose first page and schema are intact (it opens and answers simple queries)
// but one of its table pages is overwritten, so only the integrity check finds it.
void makeDamagedStore(const fs::path& file) {
    {
        sc::SqlitePrefs prefs(file);
        // 400 values of 300 characters are 120,000 bytes, about 30 pages at 4096 bytes each, so
        // the page wiped below exists.
        for (int i = 0; i < 400; ++i) prefs.putString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
    }
    // Everything is in the main file now; the log kept beside it would still hold the page
    // damaged below, whole, and hide the damage.
    fs::remove(fs::path(file) += "-wal");
    fs::remove(fs::path(file) += "-shm");
    std::string bytes = sc::test::readFile(file);
    // The SQLite header holds the page size at bytes 16 and 17, high byte first: 0x10 0x00 gives
    // 4096. Without the casts a byte above 0x7f could turn negative and spoil the result.
    const size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    // ASSERT returns from this helper only; the caller has to ask HasFatalFailure to learn of it.
    ASSERT_GT(bytes.size(), 6 * pageSize);
    // Skips four pages and wipes the fifth: with 4096-byte pages, bytes 16384 to 20479. The first
    // page, with the header, stays whole.
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(4 * pageSize), pageSize, '\0');
    sc::test::writeFile(file, bytes);
    sqlExec(file, "SELECT count(*) FROM sqlite_schema");  // still opens
}

class OpenPrefsStore : public testing::Test {
protected:
    // Fills in the fixed time only if the test gave none; aside_ matches only files moved at that
    // time.
    sc::PrefsStore open(sc::PrefsOpenOptions options = {}) {
        if (!options.now) options.now = kNow;
        return sc::openPrefsStore(dataDir_, options);
    }
    // Declared first because the paths below are initialised from it, in order of declaration.
    sc::test::TempDir dir_;
    // Not created here: a test that puts a file in place before opening must call
    // create_directories itself.
    fs::path dataDir_ = dir_ / "share/stuntcar";
    fs::path file_ = dataDir_ / "prefs.sqlite3";
    fs::path aside_ = dataDir_ / "prefs.sqlite3.corrupt-20240615-150405";
};

TEST_F(OpenPrefsStore, CreatesTheDirectoryAndKeepsValuesAcrossRuns) {
    {
        // The inner scope closes this store, so the second open has to read the value back from
        // disk.
        sc::PrefsStore store = open();
        EXPECT_EQ(store.warning, std::nullopt);
        ASSERT_TRUE(store.prefs);
        EXPECT_EQ(store.prefs->path(), file_);
        store.prefs->setInt("consentShown", 1);
    }
    EXPECT_TRUE(fs::is_regular_file(file_));
    sc::PrefsStore again = open();
    EXPECT_EQ(again.warning, std::nullopt);
    EXPECT_EQ(again.prefs->getInt("consentShown"), 1);
}

TEST_F(OpenPrefsStore, EmptyFileIsAnEmptyStoreNotADamagedOne) {
    fs::create_directories(dataDir_);
    sc::test::writeFile(file_, "");
    sc::PrefsStore store = open();
    EXPECT_EQ(store.warning, std::nullopt);
    // Writing and reading a value shows that the tables were created in the empty file.
    store.prefs->setInt("sound", 1);
    EXPECT_EQ(store.prefs->getInt("sound"), 1);
}

TEST_F(OpenPrefsStore, UnusableFileIsMovedAsideWithItsSideFilesAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // The damage goes from obvious to hidden: no header, a header with nothing valid behind it, a
    // valid database with the wrong columns, and a store that still answers simple queries. The s
    // suffix keeps the header's closing zero byte, which a plain C string would lose.
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& f) { sc::test::writeFile(f, std::string(5000, '\xa7')); }},
        {"garbage after a SQLite header",
         [](const fs::path& f) { sc::test::writeFile(f, "SQLite format 3\0"s + std::string(4000, '\x01')); }},
        {"another program's table layout", [](const fs::path& f) { sqlExec(f, "CREATE TABLE prefs (a, b)"); }},
        {"a damaged table page", [](const fs::path& f) { makeDamagedStore(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also frees the moved-aside name, which the case before has used; otherwise the store
        // would pick a numbered one.
        fs::remove_all(dataDir_);
        fs::create_directories(dataDir_);
        c.make(file_);
        // Stops here if makeDamagedStore gave up, as its ASSERT did not end this test.
        ASSERT_FALSE(HasFatalFailure());
        const fs::file_type type = fs::symlink_status(file_).type();
        const bool isFile = type == fs::file_type::regular;
        const std::string before = isFile ? sc::test::readFile(file_) : "";
        // Side files of the damaged store travel with it; a fresh store must not pick them up.
        sc::test::writeFile(fs::path(file_) += "-wal", "old wal");
        // Written after c.make, because makeDamagedStore deletes both side files.
        sc::test::writeFile(fs::path(file_) += "-shm", "old shm");

        sc::PrefsStore store = open();

        ASSERT_TRUE(store.warning);
        EXPECT_NE(store.warning->find(file_.string()), std::string::npos) << *store.warning;
        EXPECT_NE(store.warning->find(aside_.string()), std::string::npos) << *store.warning;
        EXPECT_EQ(fs::symlink_status(aside_).type(), type);
        if (isFile) {
            // Compared as a bool so that a failure prints this text and not thousands of raw
            // bytes.
            EXPECT_TRUE(sc::test::readFile(aside_) == before) << "moved exactly as found";
        }
        EXPECT_EQ(sc::test::readFile(fs::path(aside_) += "-wal"), "old wal");
        // SQLite rebuilds the shared-memory index when it looks at the file; it only has to move along.
        EXPECT_TRUE(fs::exists(fs::path(aside_) += "-shm"));

        ASSERT_TRUE(store.prefs);
        EXPECT_TRUE(store.prefs->entries().empty());
        EXPECT_TRUE(store.prefs->integrityOk());
        store.prefs->setInt("TotalEarning", 600);
        // Closes the fresh store, so that the next open judges what was really saved.
        store.prefs.reset();
        sc::PrefsStore next = open();
        EXPECT_EQ(next.warning, std::nullopt) << "the fresh store is healthy";
        EXPECT_EQ(next.prefs->getInt("TotalEarning"), 600);
    }
}

TEST_F(OpenPrefsStore, DamagedPageIsCaughtByTheIntegrityCheck) {
    fs::create_directories(dataDir_);
    makeDamagedStore(file_);
    sc::PrefsStore store = open();
    ASSERT_TRUE(store.warning);
    // The other kinds of damage may be noticed sooner; this text proves that the full check ran.
    EXPECT_NE(store.warning->find("integrity check failed"), std::string::npos) << *store.warning;
}

TEST_F(OpenPrefsStore, AnEarlierMovedAsideFileIsNeverOverwritten) {
    fs::create_directories(dataDir_);
    sc::test::writeFile(aside_, "first damaged file");
    // Round 1 finds the plain name taken and gets "-1"; round 2 finds both taken and gets "-2".
    for (int n = 1; n <= 2; ++n) {
        sc::test::writeFile(file_, "damaged again " + std::to_string(n));
        sc::PrefsStore store = open();
        store.prefs.reset();
        fs::path numbered = aside_;
        numbered += "-";
        numbered += std::to_string(n);
        ASSERT_TRUE(store.warning);
        EXPECT_NE(store.warning->find(numbered.string()), std::string::npos) << *store.warning;
        EXPECT_EQ(sc::test::readFile(numbered), "damaged again " + std::to_string(n));
        // Clears away the fresh store with its log, so the next round's damaged file stands alone.
        fs::remove(file_);
        fs::remove(fs::path(file_) += "-wal");
        fs::remove(fs::path(file_) += "-shm");
    }
    EXPECT_EQ(sc::test::readFile(aside_), "first damaged file");
}

TEST_F(OpenPrefsStore, HealthyFileLockedByAnotherProcessIsLeftInPlace) {
    open().prefs->setInt("TotalEarning", 4200);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone still admits readers; the exclusive locking mode shuts
    // them out too.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "INSERT INTO prefs VALUES ('x', 'int', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sc::PrefsOpenOptions options;
    // Keeps the wait for the lock short, since it is never released during this attempt.
    options.busyTimeout = 20ms;
    try {
        open(options);
        ADD_FAILURE() << "opened a file locked by another connection";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(file_.string()), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("locked"), std::string::npos) << error.what();
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // A lock is not damage: nothing was moved, and the same file opens once the other connection
    // is gone.
    EXPECT_FALSE(fs::exists(aside_));
    sc::PrefsStore store = open();
    EXPECT_EQ(store.warning, std::nullopt);
    EXPECT_EQ(store.prefs->getInt("TotalEarning"), 4200);
}

TEST_F(OpenPrefsStore, ThrowsNamingThePathWhenNoStoreCanBeCreated) {
    sc::test::writeFile(dir_ / "a-file", "not a directory");
    const fs::path underFile = dir_ / "a-file" / "stuntcar";
    try {
        sc::openPrefsStore(underFile);
        ADD_FAILURE() << "no directory can be made under a file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(underFile.string()), std::string::npos) << error.what();
    }

    // An existing directory in which no file can be created, even by root.
    const fs::path noFiles = "/proc/self";
    // Without this folder the call below could throw for a different reason.
    ASSERT_TRUE(fs::is_directory(noFiles));
    try {
        sc::openPrefsStore(noFiles);
        ADD_FAILURE() << "created a store where no file can be created";
    } catch (const std::runtime_error& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("folder /proc/self"), std::string::npos) << what;
        EXPECT_NE(what.find("permission denied"), std::string::npos) << what;
    }
}

}  // namespace
