// One game per data folder, through the real executable: a second game is refused, the
// prefs tool reads beside a running game but does not write, and a killed game frees the
// folder at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "running_game.hpp"
#include "shim_run.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::ProcessResult;

constexpr int kKilled = 128 + SIGKILL;

std::vector<std::string> session(const fs::path& data) { return sc::test::automationSession(data); }
using sc::test::RunningGame;

TEST(DataFolderLock, OfTwoGamesStartedTogetherExactlyOneRunsAndTheOtherNamesTheFolder) {
    signal(SIGPIPE, SIG_IGN);  // the refused game's input may already be closed
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Both are under way before either is asked anything; the one that runs keeps
        // running until its input ends, whatever the order they reach the lock in.
        RunningGame a(data), b(data);
        const std::string replyA = a.ask(), replyB = b.ask();
        const bool aRuns = replyA.find("\"ok\":true") != std::string::npos;
        const bool bRuns = replyB.find("\"ok\":true") != std::string::npos;
        ASSERT_NE(aRuns, bRuns) << "exactly one runs: '" << replyA << "' '" << replyB << "'";
        RunningGame& running = aRuns ? a : b;
        RunningGame& other = aRuns ? b : a;
        const pid_t holder = running.pid();
        const auto [code, err] = other.finish();
        EXPECT_EQ(code, 1) << err;
        EXPECT_NE(err.find("the data folder " + data.string() + " is in use by another stuntcar (process " +
                           std::to_string(holder) + ")"),
                  std::string::npos)
            << err;
        EXPECT_EQ(running.finish().first, 0);
    }
}

TEST(DataFolderLock, ASecondGameAndThePrefsToolsWritesAreRefusedWhileOneRunsAndAKillFreesTheFolder) {
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    ASSERT_EQ(sc::test::runGame({"--data-dir", data.string(), "prefs", "set", "TotalEarning", "700"}).code, 0);
    RunningGame game(data);
    ASSERT_NE(game.ask().find("\"ok\":true"), std::string::npos);

    const ProcessResult second = sc::test::runProcess(STUNTCAR_EXE, session(data), "{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find(data.string()), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("(process " + std::to_string(game.pid()) + ")"), std::string::npos) << second.err;

    // Reading works beside the game; a change is refused and nothing is written.
    const ProcessResult get = sc::test::runGame({"--data-dir", data.string(), "prefs", "get", "TotalEarning"});
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, "700\n");
    for (const std::vector<std::string>& change :
         {std::vector<std::string>{"set", "TotalEarning", "1"}, {"set-text", "GameOver", "x"}, {"delete", "TotalEarning"},
          {"reset"}}) {
        std::vector<std::string> args{"--data-dir", data.string(), "prefs"};
        args.insert(args.end(), change.begin(), change.end());
        const ProcessResult r = sc::test::runGame(args);
        EXPECT_EQ(r.code, 1) << change[0];
        EXPECT_NE(r.err.find("the data folder " + data.string() + " is in use"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("close the game to change saved settings"), std::string::npos) << r.err;
    }

    // A crash holds nothing: the next game and the tool run at once.
    EXPECT_EQ(game.kill(), kKilled);
    EXPECT_EQ(sc::test::runGame({"--data-dir", data.string(), "prefs", "set", "TotalEarning", "800"}).code, 0);
    const ProcessResult after = sc::test::runProcess(STUNTCAR_EXE, session(data), "{\"cmd\":\"quit\"}\n");
    EXPECT_EQ(after.code, 0) << after.err;
    EXPECT_EQ(sc::test::runGame({"--data-dir", data.string(), "prefs", "get", "TotalEarning"}).out, "800\n");
}

TEST(DataFolderLock, AGameKilledAtAnyMomentOfItsStartLeavesTheFolderFree) {
    sc::test::TempDir dir;
    const fs::path data = dir / "data";
    for (int sync = 1; sync <= 3; ++sync) {
        SCOPED_TRACE("killed after fsync " + std::to_string(sync));
        const ProcessResult killed = sc::test::runUnderShim(session(data), {{"SC_SHIM_KILL_AT_SYNC", std::to_string(sync)}},
                                                            "{\"cmd\":\"prefs.set\",\"key\":\"a\",\"value\":1}\n"
                                                            "{\"cmd\":\"prefs.set\",\"key\":\"b\",\"value\":2}\n"
                                                            "{\"cmd\":\"prefs.set\",\"key\":\"c\",\"value\":3}\n");
        EXPECT_EQ(killed.code, kKilled) << killed.err;
        const ProcessResult next = sc::test::runProcess(STUNTCAR_EXE, session(data), "{\"cmd\":\"quit\"}\n");
        EXPECT_EQ(next.code, 0) << next.err;
    }
}

}  // namespace
