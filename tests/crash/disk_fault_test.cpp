// Disk faults under the real executable: an fsync that fails with EIO, a full disk.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/open_prefs_store.hpp"
#include "running_game.hpp"
#include "shim_run.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::ProcessResult;

std::vector<std::string> prefs(const fs::path& data, std::vector<std::string> command) {
    std::vector<std::string> args{"--data-dir", data.string(), "prefs"};
    args.insert(args.end(), command.begin(), command.end());
    return args;
}

// After a failed fsync the disk's state is unknown: the reply is an error saying so, and a
// later run finds the store whole, with the change or without it. Never an ok for a change
// the disk did not confirm.
TEST(DiskFaults, AReplyAfterAFailedFsyncTellsWhatIsReallyStored) {
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    struct Case {
        std::vector<std::string> command;
        std::string listedAfterwards;  // `prefs list` when the change landed
    } cases[] = {
        {{"set", "TotalEarning", "1800"}, "TotalEarning\tint\t1800\nsound\tint\t1\n"},
        {{"set-text", "GameOver", "TimeUp"}, "GameOver\ttext\tTimeUp\nsound\tint\t1\n"},
        {{"delete", "sound"}, ""},
        {{"reset"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command[0]);
        fs::remove_all(data);
        ASSERT_EQ(sc::test::runGame(prefs(data, {"set", "sound", "1"})).code, 0);
        const ProcessResult r = sc::test::runUnderShim(prefs(data, c.command), {{"SC_SHIM_EIO_FROM_SYNC", "1"}});
        const std::string listed = sc::test::runGame(prefs(data, {"list"})).out;
        EXPECT_EQ(r.code, 1) << "a change the disk did not confirm is never reported saved";
        EXPECT_NE(r.err.find("the disk did not confirm it"), std::string::npos) << r.err;
        EXPECT_TRUE(listed == c.listedAfterwards || listed == "sound\tint\t1\n") << listed;
    }
}

// With every fsync from the N-th on failing, no change after the first failure is ever
// acknowledged: the page cache holds it, the disk may not.
TEST(DiskFaults, AfterAFailedFsyncNoLaterWriteIsAcknowledged) {
    sc::test::TempDir dir;
    const std::string session = R"({"cmd":"prefs.set","key":"a","value":1}
{"cmd":"prefs.setText","key":"b","value":"two"}
{"cmd":"prefs.set","key":"c","value":3}
{"cmd":"prefs.delete","key":"sound"}
{"cmd":"quit"}
)";
    for (int from = 1; from <= 6; ++from) {
        SCOPED_TRACE("fsyncs failing from the " + std::to_string(from) + "th on");
        const fs::path data = dir / ("from-" + std::to_string(from));
        ASSERT_EQ(sc::test::runGame(prefs(data, {"set", "sound", "1"})).code, 0);
        const ProcessResult r = sc::test::runUnderShim(
            {"--headless", "--automation", "--data-dir", data.string(), "--clock", "2024-06-15T15:04:05Z"},
            {{"SC_SHIM_EIO_FROM_SYNC", std::to_string(from)}}, session);
        std::istringstream replies(r.out);
        std::string line;
        bool failed = false;
        int failures = 0;
        for (int i = 0; i < 4 && std::getline(replies, line); ++i) {
            const bool ok = line.find("\"ok\":true") != std::string::npos;
            EXPECT_FALSE(failed && ok) << "acknowledged after a failed fsync: " << line;
            if (!ok) {
                failed = true;
                ++failures;
                EXPECT_NE(line.find("the disk did not confirm it"), std::string::npos) << line;
            }
        }
        if (from <= 2) {
            EXPECT_EQ(failures, 4) << r.out;
        }
    }
}

TEST(DiskFaults, AFullDiskOnTheFirstStartSaysSoAndNamesTheFolder) {
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    const ProcessResult r =
        sc::test::runUnderShim(prefs(data, {"set", "sound", "1"}), {{"SC_SHIM_ENOSPC_FROM_WRITE", "1"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("folder " + data.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the disk is full"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("disk I/O error:"), std::string::npos) << r.err;
    // The tool took the data folder's lock before it tried; no half-made store is left.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(data)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"stuntcar.lock"}) << "no half-made store is left behind";

    // With a store already there, opening it needs a little room too (its shared-memory
    // index), and says so in the same words.
    ASSERT_EQ(sc::test::runGame(prefs(data, {"set", "sound", "1"})).code, 0);
    const ProcessResult later =
        sc::test::runUnderShim(prefs(data, {"set", "sound", "0"}), {{"SC_SHIM_ENOSPC_FROM_WRITE", "1"}});
    EXPECT_EQ(later.code, 1);
    EXPECT_NE(later.err.find((data / "prefs.sqlite3").string()), std::string::npos) << later.err;
    EXPECT_NE(later.err.find("the disk is full"), std::string::npos) << later.err;
    EXPECT_EQ(sc::test::runGame(prefs(data, {"get", "sound"})).out, "1\n");
}

// A disk that fills up while the game runs and frees up again: the writes made while it
// was full fail (the game's own are held), and once there is room the store writes again,
// the held ones first, without a restart.
TEST(DiskFaults, AFullDiskThatFreesUpIsWrittenToAgainWithoutARestart) {
    signal(SIGPIPE, SIG_IGN);
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    const fs::path full = dir / "disk-full";
    {
        sc::test::RunningGame game(data, {{"SC_SHIM_ENOSPC_WHILE", full.string()}});
        EXPECT_NE(game.ask(R"({"cmd":"wait","path":"ConsentCanvas/ConsentDialog/AcceptButton","clickable":true,"seconds":5})")
                      .find("\"ok\":true"),
                  std::string::npos);
        EXPECT_NE(game.ask(R"({"cmd":"prefs.set","key":"before","value":1})").find("\"ok\":true"), std::string::npos);

        sc::test::writeFile(full, "");
        const std::string refused = game.ask(R"({"cmd":"prefs.set","key":"whileFull","value":2})");
        EXPECT_NE(refused.find("disk is full"), std::string::npos) << refused;
        // A game write (the consent): held in memory, tried again every half second.
        EXPECT_NE(game.ask(R"({"cmd":"tap","path":"ConsentCanvas/ConsentDialog/AcceptButton"})").find("\"ok\":true"),
                  std::string::npos);
        game.ask(R"({"cmd":"frames","n":60})");

        fs::remove(full);
        const std::string after = game.ask(R"({"cmd":"prefs.set","key":"after","value":3})");
        EXPECT_NE(after.find("\"ok\":true"), std::string::npos) << after;
        game.ask(R"({"cmd":"frames","n":60})");  // the held writes' next retry
        const auto [code, err] = game.finish();
        EXPECT_EQ(code, 0) << err;
        EXPECT_NE(err.find("progress could not be saved"), std::string::npos) << err;
    }
    const std::string listed = sc::test::runGame(prefs(data, {"list"})).out;
    for (const char* kept : {"before\tint\t1\n", "after\tint\t3\n", "Consent\tint\t1\n"})
        EXPECT_NE(listed.find(kept), std::string::npos) << kept << " in:\n" << listed;
    EXPECT_EQ(listed.find("whileFull"), std::string::npos) << "its write was refused";
}

TEST(DiskFaults, AutoplayOnAFullDiskLogsTheFailedSaveAndExitsWithAnError) {
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    ASSERT_EQ(sc::test::runGame(prefs(data, {"set", "TotalEarning", "0"})).code, 0);
    const ProcessResult r = sc::test::runUnderShim(
        {"--headless", "--autoplay", "--levels", "1", "--data-dir", data.string(), "--clock", "2024-06-15T15:04:05Z"},
        // The journal cannot grow: every save fails while the store opens as usual.
        {{"SC_SHIM_ENOSPC_FROM_WRITE", "1"}, {"SC_SHIM_PATH", "prefs.sqlite3-wal"}});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("error: progress could not be saved"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("could not be saved; the first:"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("0 errors"), std::string::npos) << r.out;
}

}  // namespace
