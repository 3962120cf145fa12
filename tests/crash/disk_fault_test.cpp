// Disk faults under the real executable: an fsync that fails with EIO, a full disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/open_prefs_store.hpp"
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

// After a failed fsync the reply must match what a later run finds: ok for a change that is
// in the store, an error for one that is not. Never an error for a change that landed.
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
        if (r.code == 0) {
            EXPECT_EQ(listed, c.listedAfterwards) << "reported ok, so it must be stored";
        } else {
            EXPECT_EQ(r.code, 1) << r.err;
            EXPECT_EQ(listed, "sound\tint\t1\n") << "reported failed, so it must not be stored: " << r.err;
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
