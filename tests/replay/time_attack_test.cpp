// Time attack on real levels played by the autopilot: the medal and the splits kept in the
// level end's own transaction, the splits against the best on the HUD, the results strip.
#include <gtest/gtest.h>

#include <algorithm>

#include "prefs/temp_dir.hpp"
#include "replay/watch_best.hpp"
#include "replay_fixture.hpp"
#include "stunts/level_board.hpp"
#include "stunts/medal_book.hpp"
#include "stunts/personal_bests.hpp"
#include "stunts/time_attack_hud.hpp"

namespace {

using sc::test::RecordedLevel;

bool has(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string textAt(sc::Engine& e, const std::string& path) {
    sc::Object* o = e.find(path);
    const sc::Text* t = o ? o->get<sc::Text>() : nullptr;
    return t ? t->text : "(no text at " + path + ")";
}

struct EndCase {
    game::RunKey key;
    int mode;            // as the bests count it
    const char* unlock;  // the unlock key the level's own end writes
    const char* panel;   // the completion panel
};

class TimeAttackEnd : public testing::TestWithParam<EndCase> {};

TEST_P(TimeAttackEnd, TheMedalAndSplitsAreWrittenInTheLevelEndsOwnTransaction) {
    const EndCase c = GetParam();
    RecordedLevel level(c.key);
    ASSERT_TRUE(level.play());
    const game::RunRecord& run = *level.recorder().lastFinished();
    const std::string medalKey = game::medal_keys::medal(c.mode, c.key.level);
    const std::string splitsKey = game::medal_keys::splits(c.mode, c.key.level);
    const std::vector<std::string>* end = level.prefs.transactionWriting(medalKey);
    ASSERT_NE(end, nullptr) << "no transaction wrote " << medalKey;
    EXPECT_TRUE(has(*end, c.unlock)) << "the medal is not in the level end's own transaction";
    EXPECT_TRUE(has(*end, splitsKey));
    EXPECT_TRUE(has(*end, game::best_keys::time(c.mode, c.key.level)));
    EXPECT_TRUE(has(*end, game::board_keys::board(c.mode, c.key.level)));
    EXPECT_FALSE(has(level.prefs.loose, medalKey));

    // What was kept is what the run did, and what the author time gives it.
    const int cs = game::readBests(level.prefs, c.mode, c.key.level).centiseconds;
    const game::MedalBook* book = level.engine().service<game::MedalBook>();
    ASSERT_NE(book, nullptr);
    const game::Medal medal = book->medalFor(c.mode, c.key.level, cs);
    EXPECT_NE(medal, game::Medal::None) << "the autopilot's own run earns a medal";
    EXPECT_EQ(game::readMedal(level.prefs, c.mode, c.key.level), medal);
    ASSERT_FALSE(run.splits.empty());
    EXPECT_EQ(game::parseSplits(level.prefs.getString(splitsKey).value_or("")), run.splits);

    // The board: the run, its date (the device clock's) and its car, shown beside the panel
    // once it is up (the timed level's after its celebration).
    for (int i = 0; i < 600 && !level.visible(c.panel); ++i) level.engine().frame();
    const std::vector<game::BoardEntry> board = game::readBoard(level.prefs, c.mode, c.key.level);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0], (game::BoardEntry{cs, run.score.value_or(0), "2024-06-15", "Rookie"}));
    EXPECT_EQ(textAt(level.engine(), std::string(c.panel) + "/Board/Place1"), game::boardLine(1, board[0]));

    const std::string panel = std::string(c.panel) + "/Results/";
    EXPECT_EQ(textAt(level.engine(), panel + "TimeLine").rfind("TIME " + game::formatRunTime(cs), 0), 0u)
        << textAt(level.engine(), panel + "TimeLine");
    EXPECT_EQ(textAt(level.engine(), panel + "MedalLine").rfind(game::medalName(medal) + " MEDAL", 0), 0u)
        << textAt(level.engine(), panel + "MedalLine");
}

INSTANTIATE_TEST_SUITE_P(Levels, TimeAttackEnd,
                         testing::Values(EndCase{{false, 1, 5}, 1, "UnlockedLevel1", "Canvas/LevelCompletePanel"},
                                         EndCase{{true, 0, 1}, 0, "UnlockedLevel", "Canvas/LevelCompletePanel"}),
                         [](const auto& p) { return p.param.key.timed ? std::string("Timed1") : std::string("Arena1_5"); });

// Each checkpoint shows the run's time there against the best's, green ahead and red behind;
// the arena HUD counts the stars of the level's total.
TEST(TimeAttackHud, EachCheckpointShowsTheSplitAgainstTheBestsInItsColour) {
    RecordedLevel level({false, 1, 5});
    // A best that was faster at the first checkpoint and slower at the second.
    level.prefs.setString(game::medal_keys::splits(1, 5), "700,1100,2400");
    level.prefs.setInt(game::best_keys::time(1, 5), 2600);
    std::vector<std::pair<std::string, sc::Color>> seen;
    std::string stars;
    ASSERT_TRUE(level.play(300, [&](int) {
        sc::Object* o = level.engine().find("Canvas/HUD/TimeAttack/Split");
        const sc::Text* t = o && o->activeInHierarchy() ? o->get<sc::Text>() : nullptr;
        if (t && (seen.empty() || seen.back().first != t->text)) seen.emplace_back(t->text, t->color);
        stars = textAt(level.engine(), "Canvas/HUD/TimeAttack/Stars");
    }));
    const game::RunRecord& run = *level.recorder().lastFinished();
    ASSERT_GE(seen.size(), 3u);
    ASSERT_GE(run.splits.size(), 2u);
    EXPECT_EQ(seen[0].first, "CP 1  " + game::formatRunTime(run.splits[0]) + "  " + game::signedSeconds(run.splits[0] - 700));
    EXPECT_EQ(seen[0].second, run.splits[0] > 700 ? game::TimeAttackHud::kBehind : game::TimeAttackHud::kAhead);
    EXPECT_EQ(seen[1].first, "CP 2  " + game::formatRunTime(run.splits[1]) + "  " + game::signedSeconds(run.splits[1] - 1100));
    EXPECT_EQ(seen[1].second, run.splits[1] > 1100 ? game::TimeAttackHud::kBehind : game::TimeAttackHud::kAhead);
    EXPECT_EQ(seen.back().first.rfind("FINISH ", 0), 0u) << seen.back().first;
    EXPECT_NE(seen.back().first.find(" BEST"), std::string::npos) << seen.back().first;
    EXPECT_NE(stars.find("/"), std::string::npos) << stars;
}

// "WATCH BEST" comes up with the results once the won run is kept, and opens it; with no
// window to watch in (headless) it stays hidden.
class Watcher final : public game::RunWatcher {
public:
    std::vector<std::filesystem::path> watched;
    void watch(const std::filesystem::path& run) override { watched.push_back(run); }
};

TEST(WatchBest, TheResultsOfferTheBestRunToWatchWhenThereIsAWindow) {
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "headless");
        sc::test::TempDir dir;
        RecordedLevel level({false, 1, 1}, dir.path());
        auto watcher = std::make_shared<Watcher>();
        if (window) level.engine().provide<game::RunWatcher>(watcher);
        ASSERT_TRUE(level.play());
        const std::string button = "Canvas/LevelCompletePanel/WatchBestButton";
        for (int i = 0; i < 120 && !level.visible(button); ++i) level.engine().frame();
        EXPECT_EQ(level.visible(button), window);
        if (!window) continue;
        ASSERT_TRUE(level.tap(button));
        ASSERT_EQ(watcher->watched.size(), 1u);
        EXPECT_EQ(watcher->watched[0], dir.path() / "ghosts" / "arena-1-1.run");
    }
}

}  // namespace
