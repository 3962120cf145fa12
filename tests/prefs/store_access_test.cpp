// What the store does with files it must not or cannot use: links, special files, files
// and folders it has no permission for, and the leftovers of a crash on the first start.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>

#include "engine/prefs/open_prefs_store.hpp"
#include "prefs_command.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Puts links, special files, forbidden folders and crash leftovers where the store belongs, then
// checks the message of openPrefsStore or openPrefsForReading and that nothing else in the folder
// changed. Permission tests set the modes in the parent and make the call through unprivileged,
// whose forked child sends the exception text back over a pipe. Two other tests fork children that
// die, to get a hot journal and the id of a finished process. sqlText reads results back
// read-only, joining the first column of the rows with commas, or gives "?" if the SQL cannot be
// prepared.
std::string sqlText(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    std::string out = "?";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        out.clear();
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (!out.empty()) out += ',';
            const auto* text = sqlite3_column_text(stmt, 0);
            out += text ? reinterpret_cast<const char*>(text) : "";
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Runs `body` in a child process without root's right to ignore file permissions (as the
// user nobody when the tests run as root). Returns "ok" or the message it threw.
std::string unprivileged(const std::function<void()>& body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string result = "ok";
        // The order matters: groups go first and the user id last, because without root's id the
        // process may no longer change its groups.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0)) {
            // Reported as the result, so that body never runs with root's rights and the caller's
            // text checks fail visibly.
            result = "cannot drop privileges";
        } else {
            // An exception must not leave this block, or the child would carry on inside its copy
            // of the test.
            try {
                body();
            } catch (const std::exception& error) {
                result = error.what();
            }
        }
        (void)!write(fds[1], result.data(), result.size());
        // Ends the child on the spot: no return into the test, no destructors of the copied
        // fixture, no exit handlers.
        _exit(0);
    }
    // read reports the end only when every write end is closed; with this one open the loop below
    // would wait forever.
    close(fds[1]);
    std::string out;
    char buffer[512];
    // Reads to the end before waiting for the child, so a message larger than the pipe's buffer
    // cannot block both sides.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

class StoreAccess : public testing::Test {
protected:
    void SetUp() override {
        fs::permissions(dir_.path(), fs::perms::all);  // the unprivileged child must get in
        fs::create_directories(dataDir_);
        // Set explicitly because the umask limits the mode that create_directories gives.
        fs::permissions(dataDir_, fs::perms::all);
    }
    // Some tests take away write permission on the folder; without it a user other than root could
    // not delete its contents.
    void TearDown() override { fs::permissions(dataDir_, fs::perms::all); }
    void makeHealthyStore() {
        // The temporary store closes at the end of this statement, before the mode of its file is
        // changed.
        sc::openPrefsStore(dataDir_).prefs->setInt("TotalEarning", 4200);
        fs::permissions(file_, fs::perms::all);
    }
    // Sorted, because a directory iterator gives the names in no fixed order.
    std::vector<std::string> folder() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dataDir_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    sc::test::TempDir dir_;
    fs::path dataDir_ = dir_ / "stuntcar";
    fs::path file_ = dataDir_ / "prefs.sqlite3";
};

TEST_F(StoreAccess, ALinkOrSpecialFileInPlaceOfTheStoreIsRefusedAndLeftAlone) {
    // Lies outside dataDir_, so it does not appear in what folder() lists.
    const fs::path other = dir_ / "other-program.db";
    {
        sqlite3* db = nullptr;
        sqlite3_open(other.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (text); INSERT INTO notes VALUES ('keep me')", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    const std::string otherBefore = sc::test::readFile(other);
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* said;
    } cases[] = {
        {"link to another program's database", [&] { fs::create_symlink(other, file_); }, "a symbolic link"},
        {"dangling link", [&] { fs::create_symlink(dir_ / "nowhere", file_); }, "a symbolic link"},
        {"directory", [&] { fs::create_directories(file_ / "inside"); }, "a directory"},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes a link itself and not its target, so the other program's database survives to
        // the next case.
        fs::remove_all(file_);
        c.make();
        // symlink_status looks at the link; status would follow it and report the target, or
        // nothing for the dangling one.
        const fs::file_type type = fs::symlink_status(file_).type();
        // Opening for play and opening for reading must both refuse, with the same path and
        // reason.
        for (int reading = 0; reading < 2; ++reading) {
            try {
                if (reading)
                    sc::openPrefsForReading(dataDir_);
                else
                    sc::openPrefsStore(dataDir_);
                ADD_FAILURE() << "used " << c.name;
            } catch (const std::runtime_error& error) {
                const std::string what = error.what();
                EXPECT_NE(what.find(file_.string()), std::string::npos) << what;
                EXPECT_NE(what.find(c.said), std::string::npos) << what;
            }
        }
        EXPECT_EQ(fs::symlink_status(file_).type(), type);
        EXPECT_EQ(folder(), std::vector<std::string>{"prefs.sqlite3"}) << "nothing moved aside or created";
    }
    EXPECT_EQ(sc::test::readFile(other), otherBefore);
    EXPECT_EQ(sqlText(other, "SELECT name FROM sqlite_schema"), "notes");
    // "delete" is SQLite's default. A store opened through the link would have switched the
    // database to "wal", which is recorded in the file itself.
    EXPECT_EQ(sqlText(other, "PRAGMA journal_mode"), "delete");
}

TEST_F(StoreAccess, AFileWithoutPermissionIsReportedAndNeverMovedAside) {
    makeHealthyStore();
    const std::string before = sc::test::readFile(file_);
    // Root could still read the file, so the calls below run in the unprivileged child.
    fs::permissions(file_, fs::perms::none);
    for (bool reading : {false, true}) {
        SCOPED_TRACE(reading ? "reading" : "opening");
        const std::string what = unprivileged([&] {
            if (reading)
                sc::openPrefsForReading(dataDir_);
            else
                sc::openPrefsStore(dataDir_);
        });
        EXPECT_NE(what.find(file_.string()), std::string::npos) << what;
        EXPECT_NE(what.find("permission denied"), std::string::npos) << what;
        // SQLite's own wording would hide the real cause, the file's permissions.
        EXPECT_EQ(what.find("readonly database"), std::string::npos) << what;
    }
    // Gives the owner access again, since the comparison below has to read the file even when the
    // tests do not run as root.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    // The store and the journal it keeps between sessions, nothing moved aside.
    EXPECT_EQ(folder(), (std::vector<std::string>{"prefs.sqlite3", "prefs.sqlite3-shm", "prefs.sqlite3-wal"}));
    EXPECT_EQ(sc::test::readFile(file_), before);
    EXPECT_EQ(sc::openPrefsStore(dataDir_).prefs->getInt("TotalEarning"), 4200) << "progress is where it was";
}

TEST_F(StoreAccess, AFolderWithoutWritePermissionIsNamedInTheMessage) {
    for (bool withStore : {false, true}) {
        SCOPED_TRACE(withStore ? "with a store" : "first start");
        // The round before left the folder without write permission, and the files in it could not
        // be replaced.
        fs::permissions(dataDir_, fs::perms::all);
        fs::remove_all(file_);
        if (withStore) makeHealthyStore();
        const auto before = folder();
        // Listing and entering stay allowed and only writing is taken away. The bits for others
        // apply to a child that became nobody, the owner's bits when the tests run as an ordinary
        // user.
        fs::permissions(dataDir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
        const std::string what = unprivileged([&] { sc::openPrefsStore(dataDir_); });
        EXPECT_NE(what.find("folder " + dataDir_.string()), std::string::npos) << what;
        EXPECT_NE(what.find("permission denied"), std::string::npos) << what;
        EXPECT_EQ(folder(), before);
    }
}

// A data folder the player can read but not write (a read-only mount, a folder of another
// user): looking at the settings works and changes nothing; the game says what is wrong.
TEST_F(StoreAccess, AReadOnlyFolderIsReadAndTheGameSaysItIsReadOnly) {
  // Both states must read alike: with the -wal and -shm files beside the store, and with the main
  // file alone.
  for (bool keptLog : {true, false}) {
    SCOPED_TRACE(keptLog ? "with the log the store keeps" : "without a log beside it");
    fs::permissions(dataDir_, fs::perms::all);
    fs::remove_all(dataDir_);
    fs::create_directories(dataDir_);
    // The folder was made anew just above, so its mode has to be set again.
    fs::permissions(dataDir_, fs::perms::all);
    makeHealthyStore();
    {
        sc::SqlitePrefs more(file_);
        more.putString("GameOver", "TimeUp");
    }
    // Done after both connections are closed. The expected output is the same in both rounds, so
    // by now the main file must hold every value.
    if (!keptLog)
        for (const char* side : {"-wal", "-shm"}) fs::remove(fs::path(file_) += side);
    for (const auto& entry : fs::directory_iterator(dataDir_))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
    fs::permissions(dataDir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
    const auto before = folder();
    const std::string before0 = sc::test::readFile(file_);
    // says is the exit code, a space, then the standard output and the error output: "0 4200" is a
    // success that printed 4200, while a missing key gives code 1 and a message.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"list"}, "0 GameOver\ttext\tTimeUp\nTotalEarning\tint\t4200\n"},
        {{"get", "TotalEarning"}, "0 4200\n"},
        {{"get", "GameOver"}, "0 TimeUp\n"},
        {{"get", "Missing"}, "1 prefs: no saved setting 'Missing'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const std::string what = unprivileged([&] {
            std::ostringstream out, err;
            const int code = runPrefsCommand(c.args, dataDir_, out, err);
            // unprivileged hands back only the text of an exception, so the command's output is
            // thrown to get it out of the child.
            throw std::runtime_error(std::to_string(code) + " " + out.str() + err.str());
        });
        EXPECT_EQ(what, c.says);
    }
    // Opening for play needs to write, so the folder that was readable above is refused here.
    const std::string game = unprivileged([&] { sc::openPrefsStore(dataDir_); });
    EXPECT_NE(game.find("folder " + dataDir_.string()), std::string::npos) << game;
    EXPECT_NE(game.find("read-only"), std::string::npos) << game;
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(sc::test::readFile(file_), before0);
  }
}

TEST_F(StoreAccess, AHotJournalLeftByACrashIsRolledBackOnOpening) {
    // A store in rollback-journal mode killed in the middle of a large transaction: the
    // file holds half-written pages, the journal the pages to put back.
    {
        sc::SqlitePrefs prefs(file_);
        prefs.setInt("TotalEarning", 600);
    }
    // The child opens a connection of its own, after the parent has closed its store.
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        // Leaving WAL mode first makes SQLite keep a rollback journal. With a cache of two pages,
        // 3000 rows of 200 characters, some 600,000 bytes, cannot stay in memory, so changed pages
        // reach the file before any commit.
        sqlite3_exec(db,
                     "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 2; BEGIN;"
                     "UPDATE prefs SET value = 99999 WHERE key = 'TotalEarning';"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
                     " INSERT INTO prefs SELECT 'k' || i, 'text', printf('%.200c', 'x') FROM n;",
                     nullptr, nullptr, nullptr);
        _exit(0);  // no commit, no close: the journal stays hot
    }
    int status = 0;
    // The child's locks end with it; while they were held the journal would belong to a live
    // transaction and not be rolled back.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(fs::exists(fs::path(file_) += "-journal")) << "the crash left a journal";

    sc::PrefsStore store = sc::openPrefsStore(dataDir_);
    EXPECT_EQ(store.warning, std::nullopt);
    EXPECT_TRUE(store.prefs->integrityOk());
    // The old 600 is back in place of 99999, and none of the 3000 added rows is left.
    EXPECT_EQ(store.prefs->entries(), (std::vector<sc::PrefEntry>{{"TotalEarning", 600}}));
    EXPECT_EQ(store.prefs->journalMode(), "wal");
    EXPECT_FALSE(fs::exists(fs::path(file_) += "-journal"));
}

TEST_F(StoreAccess, AStoreIsCreatedWholeAndLeftoversOfADeadCreationGo) {
    // What a creation killed half way leaves: a temporary file of a process that is gone.
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    // Until it is waited for, a finished child remains as a zombie and its id still counts as a
    // process.
    waitpid(dead, nullptr, 0);
    sc::test::writeFile(dataDir_ / ("prefs.sqlite3.new-" + std::to_string(dead)), "half made");
    // The temporary database can leave a journal of its own, which has to go as well.
    sc::test::writeFile(dataDir_ / ("prefs.sqlite3.new-" + std::to_string(dead) + "-journal"), "half made");
    sc::test::writeFile(dataDir_ / "prefs.sqlite3.new-1", "pid 1 is alive: not ours to remove");

    sc::PrefsStore store = sc::openPrefsStore(dataDir_);
    EXPECT_EQ(store.warning, std::nullopt);
    EXPECT_EQ(store.prefs->journalMode(), "wal");
    EXPECT_TRUE(store.prefs->entries().empty());
    auto names = folder();
    EXPECT_EQ(std::count(names.begin(), names.end(), "prefs.sqlite3"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "prefs.sqlite3.new-1"), 1);
    // Anything outside these four names fails, including both files named after the dead process.
    // The -wal and -shm files may be there because the store is still open.
    for (const std::string& name : names)
        EXPECT_TRUE(name == "prefs.sqlite3" || name == "prefs.sqlite3-wal" || name == "prefs.sqlite3-shm" ||
                    name == "prefs.sqlite3.new-1")
            << name;
}

}  // namespace
