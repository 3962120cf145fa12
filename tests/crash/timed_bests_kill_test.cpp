// A timed level's personal bests are part of its win: killed right after any fsync of a
// session that wins a timed level, the store holds the bests exactly when it holds the win
// (its unlock, outcome and payout), never one without the other.
#include <gtest/gtest.h>
#include <signal.h>

#include <future>
#include <string>
#include <vector>

#include "engine/prefs/open_prefs_store.hpp"
#include "shim_run.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::ProcessResult;

constexpr int kKilled = 128 + SIGKILL;
// The session opens level 3 beforehand, so a win shows as UnlockedLevel 4.
constexpr int kLevel = 3;  // its jumps score: both bests are written

// Through the menu and the hub to timed level 3 (opened beforehand), won by the autopilot.
const char* const kSession = R"({"cmd":"wait","path":"ConsentCanvas/ConsentDialog/AcceptButton","clickable":true,"seconds":5}
{"cmd":"tap","path":"ConsentCanvas/ConsentDialog/AcceptButton"}
{"cmd":"wait","scene":"MainMenu","seconds":15}
{"cmd":"prefs.set","key":"UnlockedLevel","value":3}
{"cmd":"wait","path":"Canvas/MainMenuPanel/HomeButton","clickable":true,"seconds":5}
{"cmd":"tap","path":"Canvas/MainMenuPanel/HomeButton"}
{"cmd":"wait","scene":"Home","seconds":5}
{"cmd":"tap","path":"Canvas/HomePanel/Levels/Level3"}
{"cmd":"wait","scene":"GamePlay","seconds":10}
{"cmd":"frames","n":3}
{"cmd":"wait","path":"Canvas/StartAnimator","active":false,"seconds":10}
{"cmd":"autopilot","on":true}
{"cmd":"wait","path":"Canvas/LevelCompletePanel","active":true,"seconds":60}
{"cmd":"quit"}
)";

// With --automation the game takes its commands from standard input, where kSession is fed in.
// Fixed seed and clock let the killed runs be compared with the reference number for number.
std::vector<std::string> session(const fs::path& dataDir) {
    return {"--headless", "--automation", "--seed", "1", "--clock", "2024-06-15T15:04:05Z", "--data-dir",
            dataDir.string()};
}

// The default values are also what a store without the win is expected to hold.
struct Kept {
    bool won = false;  // the unlock past the level
    int32_t bestTime = 0, bestScore = 0, coins = 0;
    std::string outcome;
};

Kept keptIn(const fs::path& dataDir) {
    sc::PrefsStore store = sc::openPrefsStore(dataDir);
    Kept k;
    // Before the win the key is either not yet written or the 3 set by the session, and neither
    // equals 4.
    k.won = store.prefs->getInt("UnlockedLevel") == kLevel + 1;
    k.bestTime = store.prefs->getInt("BestTime0_" + std::to_string(kLevel));
    k.bestScore = store.prefs->getInt("BestScore0_" + std::to_string(kLevel));
    k.coins = store.prefs->getInt("TotalEarning");
    // A store with no outcome yet gives an empty string, which the test expects for a run killed
    // before the win.
    k.outcome = store.prefs->getString("GameOver").value_or("");
    return k;
}

// Plays the session once to the end to count its fsyncs and record the final values, then repeats
// it in a new folder for each fsync and kills it there. Each surviving store must match the
// reference in full or hold none of the win. The lanes only gather results; the checks run
// afterwards on the main thread.
TEST(TimedBestsKill, EveryFsyncOfATimedWinLeavesTheBestsWithTheWinOrNeither) {
    signal(SIGPIPE, SIG_IGN);
    sc::test::TempDir dir;
    const fs::path reference = dir / "reference";
    ProcessResult whole;
    const sc::test::ShimCounts counts = sc::test::countedRun(session(reference), dir / "count", &whole, kSession);
    ASSERT_EQ(whole.code, 0) << whole.err;
    const Kept end = keptIn(reference);
    ASSERT_TRUE(end.won) << whole.out;
    // Both bests must be above zero here, or the comparisons below could not tell a stored best
    // from a missing one.
    ASSERT_GT(end.bestTime, 0);
    ASSERT_GT(end.bestScore, 0);
    ASSERT_GT(counts.syncs, 3);

    const int points = static_cast<int>(counts.syncs);
    // One slot more than there are points, so that n counting from 1 is the index; each lane
    // touches only its own elements.
    std::vector<Kept> kept(size_t(points) + 1);
    std::vector<int> killed(size_t(points) + 1);
    std::vector<std::string> errors(size_t(points) + 1);
    constexpr int kLanes = 4;
    for (int first = 1; first <= points; first += kLanes) {
        std::vector<std::future<void>> lanes;
        // The lane takes n by value because the loop moves on while it runs; the rest is captured
        // by reference and outlives the lanes, which are joined before the next batch.
        for (int n = first; n < first + kLanes && n <= points; ++n)
            lanes.push_back(std::async(std::launch::async, [&, n] {
                const fs::path data = dir / ("kill-" + std::to_string(n));
                const ProcessResult r =
                    sc::test::runUnderShim(session(data), {{"SC_SHIM_KILL_AT_SYNC", std::to_string(n)}}, kSession);
                killed[size_t(n)] = r.code == kKilled;
                try {
                    kept[size_t(n)] = keptIn(data);
                } catch (const std::exception& e) {
                    // An empty string means the store opened, so the check below compares with "".
                    errors[size_t(n)] = e.what();
                }
            }));
        for (auto& lane : lanes) lane.get();
    }

    int wins = 0;
    for (int n = 1; n <= points; ++n) {
        SCOPED_TRACE("killed after fsync " + std::to_string(n));
        EXPECT_TRUE(killed[size_t(n)]);
        EXPECT_EQ(errors[size_t(n)], "");
        const Kept& k = kept[size_t(n)];
        wins += k.won;
        // A win must carry the very time of the reference run, not just some time, so a partly
        // written or different value fails too.
        EXPECT_EQ(k.bestTime, k.won ? end.bestTime : 0);
        EXPECT_EQ(k.bestScore, k.won ? end.bestScore : 0);
        EXPECT_EQ(k.outcome, k.won ? "LevelComplete" : "");
        // This session starts in an empty folder with no coins given, so a positive balance is
        // taken as the payout of the win.
        EXPECT_EQ(k.coins > 0, k.won);
    }
    // Wins must lie strictly between 0 and the number of points; if all kills fell on one side of
    // the win, only half of the either-or rule would have been tried.
    EXPECT_GT(wins, 0) << "some kill came after the win";
    EXPECT_LT(wins, points) << "some kill came before it";
}

}  // namespace
