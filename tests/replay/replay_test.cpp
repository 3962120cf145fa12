#include <gtest/gtest.h>

#include "replay_fixture.hpp"
#include "replay_run.hpp"

namespace {

using sc::test::RecordedLevel;

TEST(ReplayProbe, FirstArenaLevel) {
    RecordedLevel level({false, 1, 1});
    ASSERT_TRUE(level.play());
    const game::RunRecord& run = *level.recorder().lastFinished();
    const std::string bytes = game::encodeRun(run);
    std::printf("ticks %u frames %zu inputs %zu keys %zu clicks %zu checks %zu poses %zu bytes %zu\n", run.ticks,
                run.frames.size(), run.inputs.size(), run.keys.size(), run.clicks.size(), run.checks.size(),
                run.ghost.poses.size(), bytes.size());
    const game::RunRecord back = game::decodeRun(bytes);
    const app::ReplayVerdict v = app::verifyRun(back, STUNTCAR_DATA_DIR);
    EXPECT_TRUE(v.verified) << app::verdictText(v);
    std::printf("%s\n", app::verdictText(v).c_str());
}

}  // namespace

#include "autoplay.hpp"
#include "../app/game_fixture.hpp"

namespace {
TEST(ReplayProbe, CampaignRuns) {
    sc::test::GameFixture game;
    std::vector<game::RunRecord> runs;
    game.host->runRecorder()->onFinished = [&](const game::RunRecord& r) { runs.push_back(r); };
    app::AutoplayOptions options;
    options.levels = 8;
    app::runAutoplay(*game.host, options);
    ASSERT_FALSE(runs.empty());
    for (const game::RunRecord& r : runs) {
        const app::ReplayVerdict v = app::verifyRun(game::decodeRun(game::encodeRun(r)), STUNTCAR_DATA_DIR);
        std::printf("mode %d level %d clicks %zu keys %zu: %s\n", r.key.mode, r.key.level, r.clicks.size(), r.keys.size(), app::verdictText(v).c_str());
        EXPECT_TRUE(v.verified);
    }
}
}  // namespace
