/*
 * Checks how a level's best score and best time are keyed, compared, stored and put into words.
 * Runs go through saveBests into prefs held in memory and are read back with readBests, so the two
 * have to agree on keys and units. Times are given in seconds but stored as whole centiseconds,
 * and zero stands for no best.
 */
#include "stunts/personal_bests.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/prefs/memory_prefs.hpp"

namespace game {
namespace {

TEST(PersonalBests, KeysFollowOneScheme) {
    EXPECT_EQ(best_keys::score(1, 3), "BestScore1_3");
    EXPECT_EQ(best_keys::time(5, 15), "BestTime5_15");
}

TEST(PersonalBests, ARunIsKeptOnlyWhereItBeatsTheStoredOne) {
    struct Case {
        const char* name;
        int storedScore, storedCs;
        int score;
        std::optional<float> seconds;
        bool newScore, newTime;
        int wantScore, wantCs;
    } cases[] = {
        {"first run", 0, 0, 900, 42.5f, true, true, 900, 4250},
        {"better score, slower", 1000, 4000, 1200, 45.0f, true, false, 1200, 4000},
        {"worse score, faster", 1000, 4000, 800, 39.99f, false, true, 1000, 3999},
        {"equal is no new best", 1000, 4000, 1000, 40.0f, false, false, 1000, 4000},
        {"no finish, no time", 0, 0, 300, std::nullopt, true, false, 300, 0},
        {"a run with no stunts keeps no score", 0, 0, 0, 10.0f, false, true, 0, 1000},
        {"a time that is no number is ignored", 0, 0, 0, std::nanf(""), false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::MemoryPrefs prefs;
        // A zero in the table leaves the key unwritten, so those cases meet prefs without an
        // entry, as on a first run.
        if (c.storedScore) prefs.setInt(best_keys::score(2, 4), c.storedScore);
        if (c.storedCs) prefs.setInt(best_keys::time(2, 4), c.storedCs);
        const NewBests got = saveBests(prefs, 2, 4, c.score, c.seconds);
        EXPECT_EQ(got.score, c.newScore);
        EXPECT_EQ(got.time, c.newTime);
        const LevelBests now = readBests(prefs, 2, 4);
        EXPECT_EQ(now.score, c.wantScore);
        EXPECT_EQ(now.centiseconds, c.wantCs);
        EXPECT_EQ(readBests(prefs, 2, 5).score, 0) << "another level's bests are its own";
    }
}

TEST(PersonalBests, TextsReadAsAPlayerExpects) {
    // 4250 centiseconds are 42.50 s; 8345 are 83.45 s, which carries into 1 minute and 23.45 s.
    EXPECT_EQ(formatRunTime(4250), "0:42.50");
    EXPECT_EQ(formatRunTime(8345), "1:23.45");
    EXPECT_EQ(bestsText({}), "");
    EXPECT_EQ(bestsText({1200, 8345}), "BEST 1:23.45  1200 PTS");
    EXPECT_EQ(bestsText({0, 8345}), "BEST 1:23.45");
    EXPECT_EQ(bestsText({300, 0}), "BEST 300 PTS");
}

}  // namespace
}  // namespace game
