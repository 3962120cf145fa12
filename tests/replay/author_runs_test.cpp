// The author runs of data/ghosts/ replayed against today's level data and physics: the
// medals' author times, and the game's own test of its determinism. A change that moves
// the physics or a level must make them again with tools/make_author_runs, on purpose.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "replay/content_hash.hpp"
#include "replay/run_file.hpp"
#include "replay/run_store.hpp"
#include "replay_run.hpp"
#include "scenes/level_data.hpp"
#include "stunts/medal_book.hpp"
#include "stunts/personal_bests.hpp"

namespace {

const std::filesystem::path kContent = STUNTCAR_DATA_DIR;

game::AuthorTimes authors() { return game::AuthorTimes::load(game::authorTimesFile(kContent)); }

// Every level that can be driven has one: each arena level of each mode, but mode 4's 13 to
// 15, which always play an earlier layout, and each timed level.
TEST(AuthorRuns, EveryLevelThatCanBeDrivenHasOne) {
    const game::AuthorTimes index = authors();
    std::set<std::pair<int, int>> want;
    for (int mode = 1; mode <= 5; ++mode)
        for (int level = 1; level <= game::arenaLevelCount(mode); ++level)
            if (mode != 4 || level <= 12) want.insert({mode, level});
    for (int level = 1; level <= 20; ++level) want.insert({game::kTimedMode, level});
    std::set<std::pair<int, int>> have;
    for (const auto& e : index.entries) have.insert({e.mode, e.level});
    EXPECT_EQ(have, want);
}

class AuthorRunsOfAMode : public testing::TestWithParam<int> {};

TEST_P(AuthorRunsOfAMode, EachVerifiesOnTodaysContentAndGivesItsIndexedTime) {
    const int mode = GetParam();
    game::ContentHashes hashes(kContent);
    int runs = 0;
    for (const game::AuthorTimes::Entry& e : authors().entries) {
        if (e.mode != mode) continue;
        ++runs;
        const game::RunRecord run = game::readRunFile(kContent / "ghosts" / e.file);
        EXPECT_EQ(run.key, (game::RunKey{mode == 0, mode, e.level})) << e.file;
        EXPECT_EQ(game::runFileName(run.key), e.file);
        EXPECT_EQ(std::llround(static_cast<double>(run.seconds) * 100), e.centiseconds) << e.file;
        EXPECT_NO_THROW(game::checkRunContent(run, hashes, true)) << e.file << ": make the author runs again";
        const app::ReplayVerdict verdict = app::verifyRun(run, kContent);
        EXPECT_TRUE(verdict.verified) << e.file << ": " << app::verdictText(verdict);
    }
    EXPECT_GT(runs, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, AuthorRunsOfAMode, testing::Values(0, 1, 2, 3, 4, 5),
                         [](const auto& p) { return p.param == 0 ? std::string("Timed") : "Mode" + std::to_string(p.param); });

}  // namespace
