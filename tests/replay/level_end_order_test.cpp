// A won level of either kind, played by the autopilot with its run recorded and kept: the
// run reaches the disk before any of its bests is written, so a crash can leave a kept run
// that is not yet a best, never a best without its run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "level/level_end.hpp"
#include "prefs/temp_dir.hpp"
#include "replay/run_store.hpp"
#include "replay_fixture.hpp"
#include "stunts/personal_bests.hpp"

namespace {

// Listens after the recorder (the host's, made first) at the stage the run is kept at, and
// once the end is saved.
struct DiskWatch final : game::LevelEndListener {
    sc::Engine& engine;
    std::filesystem::path runFile;
    std::string bestKey;
    bool keptBeforeBests = false, bestAtKeep = true, bestAfter = false;

    DiskWatch(sc::Engine& e, std::filesystem::path file, std::string key)
        : engine(e), runFile(std::move(file)), bestKey(std::move(key)) {
        game::LevelEnds::of(engine).listen(*this, game::LevelEndStage::KeepRun);
        game::LevelEnds::of(engine).listen(*this, game::LevelEndStage::Results);
    }
    ~DiskWatch() override { game::LevelEnds::of(engine).forget(*this); }

    void levelEnded(const game::LevelEnd& end, game::LevelEndStage stage, sc::Prefs& prefs) override {
        if (end.outcome != game::LevelOutcome::Won) return;
        if (stage == game::LevelEndStage::KeepRun) {
            keptBeforeBests = std::filesystem::exists(runFile);
            bestAtKeep = prefs.getInt(bestKey) != 0;
        } else {
            bestAfter = prefs.getInt(bestKey) != 0;
        }
    }
};

class LevelEndOrder : public testing::TestWithParam<game::RunKey> {};

TEST_P(LevelEndOrder, TheWonRunIsOnDiskBeforeAnyOfItsBestsIsWritten) {
    const game::RunKey key = GetParam();
    sc::test::TempDir dir;
    sc::test::RecordedLevel level(key, dir.path());
    const std::filesystem::path file = *level.host->runStore()->fileOf(key);
    const int bestsMode = key.timed ? game::kTimedMode : key.mode;
    DiskWatch watch(level.engine(), file, game::best_keys::time(bestsMode, key.level));
    ASSERT_TRUE(level.play());
    EXPECT_TRUE(watch.keptBeforeBests) << "the run was not on disk when the recorder heard the win";
    EXPECT_FALSE(watch.bestAtKeep) << "a best was written before its run was kept";
    EXPECT_TRUE(watch.bestAfter);
    // What was kept is the run whose time the best holds.
    const game::RunRecord kept = game::readRunFile(file);
    EXPECT_EQ(game::readBests(level.prefs, bestsMode, key.level).centiseconds,
              static_cast<int>(std::lround(static_cast<double>(kept.seconds) * 100)));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelEndOrder, testing::Values(game::RunKey{false, 1, 2}, game::RunKey{true, 0, 1}),
                         [](const auto& tp) {
                             const game::RunKey& k = tp.param;
                             return k.timed ? "Timed" + std::to_string(k.level)
                                            : "Arena" + std::to_string(k.mode) + "_" + std::to_string(k.level);
                         });

}  // namespace
