// The medal rule: the author time times each factor is the slowest time that earns it.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/content_error.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "stunts/level_board.hpp"
#include "stunts/medal_book.hpp"
#include "stunts/medal_rules.hpp"

namespace {

using game::Medal;
using game::MedalRules;

TEST(MedalRules, EachMedalIsEarnedUpToItsFactorOfTheAuthorTime) {
    struct Case {
        // Times are whole hundredths of a second. A zero run or a zero author time earns no medal.
        int author, run;
        Medal medal;
    };
    // Author 20.00 s: gold to 22.00, silver to 26.00, bronze to 32.00 (the defaults).
    const Case cases[] = {
        {2000, 1500, Medal::Gold},   {2000, 2000, Medal::Gold},    {2000, 2200, Medal::Gold},
        {2000, 2201, Medal::Silver}, {2000, 2600, Medal::Silver},  {2000, 2601, Medal::Bronze},
        {2000, 3200, Medal::Bronze}, {2000, 3201, Medal::None},    {2000, 0, Medal::None},
        {0, 1500, Medal::None},      {998, 1098, Medal::Gold},     {998, 1099, Medal::Silver},
        {998, 1297, Medal::Silver},  {998, 1298, Medal::Bronze},   {998, 1597, Medal::Bronze},
        {998, 1598, Medal::None},
    };
    const MedalRules rules;
    for (const Case& c : cases)
        EXPECT_EQ(rules.medalFor(c.run, c.author), c.medal) << "author " << c.author << ", run " << c.run;
    // Limits round to the nearest hundredth: 998 * 1.1 = 1097.8 gives 1098, and 998 * 1.3 = 1297.4
    // gives 1297. Cutting off the fraction would break the gold limit, and rounding up would break
    // the silver one.
    EXPECT_EQ(rules.limit(Medal::Gold, 998), 1098);
    EXPECT_EQ(rules.limit(Medal::Silver, 998), 1297);
    EXPECT_EQ(rules.limit(Medal::Bronze, 998), 1597);
}

TEST(MedalRules, TheResultsLineNamesTheMedalAndTheTimeToTheNextOne) {
    const MedalRules rules;
    struct Case {
        int run;
        std::optional<int> author;
        const char* says;
    };
    // The gap is measured to the limit of the next better medal: 2242 - 2200 is 0.42 to gold, and
    // 3320 - 3200 is 1.20 to bronze. Gold has nothing above it, and without an author time the
    // line is empty.
    const Case cases[] = {
        {2100, 2000, "GOLD MEDAL"},
        {2242, 2000, "SILVER MEDAL  0.42 TO GOLD"},
        {3000, 2000, "BRONZE MEDAL  4.00 TO SILVER"},
        {3320, 2000, "NO MEDAL  1.20 TO BRONZE"},
        {2100, std::nullopt, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(game::medalResultText(rules, c.run, c.author), c.says) << c.run;
    // Here the whole seconds are zero, so the minus sign cannot come from an integer division by
    // 100.
    EXPECT_EQ(game::signedSeconds(-35), "-0.35");
    EXPECT_EQ(game::signedSeconds(105), "+1.05");
}

TEST(MedalRules, FactorsAreReadFromDataAndBadOnesAreRefusedNamingTheField) {
    const MedalRules read = MedalRules::read("medals.json", nlohmann::json{{"gold", 1.05}, {"silver", 1.2}, {"bronze", 2}});
    EXPECT_DOUBLE_EQ(read.gold, 1.05);
    EXPECT_DOUBLE_EQ(read.bronze, 2);
    struct Case {
        nlohmann::json doc;
        const char* says;
    };
    // Each document breaks one rule: gold below 1, silver below gold, bronze below silver, a
    // missing factor and an unknown key. When two factors are out of order, the error names the
    // later one, so gold 1.5 with silver 1.3 blames silver.
    const Case cases[] = {
        {{{"gold", 0.9}, {"silver", 1.3}, {"bronze", 1.6}}, "gold"},
        {{{"gold", 1.5}, {"silver", 1.3}, {"bronze", 1.6}}, "silver"},
        {{{"gold", 1.1}, {"silver", 1.3}, {"bronze", 1.2}}, "bronze"},
        {{{"gold", 1.1}, {"silver", 1.3}}, "bronze"},
        {{{"gold", 1.1}, {"silver", 1.3}, {"bronze", 1.6}, {"platinum", 1}}, "platinum"},
    };
    for (const Case& c : cases) {
        try {
            MedalRules::read("medals.json", c.doc);
            ADD_FAILURE() << c.doc.dump() << ": accepted";
        } catch (const game::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // The shipped file holds the defaults.
    const MedalRules shipped = MedalRules::load(game::medalRulesFile(STUNTCAR_DATA_DIR));
    // The defaults in code and the shipped file must be changed together, or this fails.
    EXPECT_DOUBLE_EQ(shipped.gold, MedalRules{}.gold);
    EXPECT_DOUBLE_EQ(shipped.silver, MedalRules{}.silver);
    EXPECT_DOUBLE_EQ(shipped.bronze, MedalRules{}.bronze);
}

TEST(MedalKeys, AMedalIsKeptOnlyWhenBetterAndTheTotalsCountEveryLevel) {
    sc::MemoryPrefs prefs;
    EXPECT_EQ(game::medal_keys::medal(1, 3), "Medal1_3");
    EXPECT_EQ(game::medal_keys::splits(0, 7), "BestSplits0_7");
    EXPECT_TRUE(game::saveMedal(prefs, 1, 3, Medal::Silver));
    // A refused save returns false and leaves the stored medal alone, which is why silver is still
    // read back below.
    EXPECT_FALSE(game::saveMedal(prefs, 1, 3, Medal::Bronze));
    EXPECT_FALSE(game::saveMedal(prefs, 1, 3, Medal::None));
    EXPECT_EQ(game::readMedal(prefs, 1, 3), Medal::Silver);
    EXPECT_TRUE(game::saveMedal(prefs, 1, 3, Medal::Gold));
    game::saveMedal(prefs, 5, 15, Medal::Bronze);
    game::saveMedal(prefs, 0, 20, Medal::Gold);
    prefs.setInt("Medal2_4", 9);  // not a medal: counted as none
    const game::MedalCounts c = game::countMedals(prefs);
    // The two golds are levels 1_3 and 0_20. Level 1_3 held silver first, but a level counts once,
    // with its best medal, so silver stays at zero.
    EXPECT_EQ(c.gold, 2);
    EXPECT_EQ(c.silver, 0);
    EXPECT_EQ(c.bronze, 1);
    EXPECT_EQ(game::medalCountsText(c), "G 2  S 0  B 1");
    EXPECT_EQ(game::readMedal(prefs, 2, 4), Medal::None);
}

TEST(Splits, TheirTextComesBackAndADamagedOneReadsAsNone) {
    EXPECT_EQ(game::splitsText({890, 1016, 2376}), "890,1016,2376");
    EXPECT_EQ(game::parseSplits("890,1016,2376"), (std::vector<int>{890, 1016, 2376}));
    // These hold an empty part, a letter, falling times, a negative time and a trailing comma. One
    // bad part discards the whole list, unlike the board below, which drops just the damaged
    // entry.
    for (const char* bad : {"890,,1016", "890,x", "1016,890", "-5", "890,"}) EXPECT_TRUE(game::parseSplits(bad).empty()) << bad;
    EXPECT_TRUE(game::parseSplits("").empty());
}

TEST(LevelBoard, KeepsTheTenFastestInOrderWithTheirDateAndCar) {
    sc::MemoryPrefs prefs;
    EXPECT_EQ(game::board_keys::board(2, 4), "Board2_4");
    struct Step {
        int cs;
        // Places count from 1, and 0 means the run was not kept.
        int place;  // what saveToBoard says
    };
    // 3000, 2000, ..., then a tie and runs too slow for a full board.
    const Step steps[] = {{3000, 1}, {2000, 1}, {2500, 2}, {2000, 2}, {4000, 5}, {1000, 1}, {5000, 7}, {5100, 8},
                          {5200, 9}, {5300, 10}, {6000, 0}, {1500, 2}, {5300, 0}, {0, 0}};
    // All steps share one store, so each place depends on the runs before it. The second 2000
    // ranks behind the first, at place 2. The later 1500 pushes 5300 off the full board, so when
    // 5300 comes again it is slower than the last entry, 5200, and gets 0. A time of 0 is refused
    // too.
    for (const Step& s : steps)
        EXPECT_EQ(game::saveToBoard(prefs, 2, 4, {s.cs, 7, "2027-01-04", "Rook;ie,"}), s.place) << s.cs;
    const std::vector<game::BoardEntry> board = game::readBoard(prefs, 2, 4);
    ASSERT_EQ(board.size(), 10u);
    std::vector<int> times;
    for (const auto& e : board) times.push_back(e.centiseconds);
    EXPECT_EQ(times, (std::vector<int>{1000, 1500, 2000, 2000, 2500, 3000, 4000, 5000, 5100, 5200}));
    EXPECT_EQ(board[0].car, "Rookie") << "separators are left out of names";
    // The rank is passed in by the caller and padded to two characters, so that ranks 1 and 10
    // line up.
    EXPECT_EQ(game::boardLine(1, board[0]), " 1  0:10.00  Rookie  2027-01-04");
    EXPECT_EQ(game::boardLine(10, board[9]), "10  0:52.00  Rookie  2027-01-04");
    // A damaged part is left out, the rest still read.
    prefs.setString("Board2_5", "1200,3,2027-01-01,Rookie;x,1,d,c;900,0,2027-01-02,Streak;;");
    const auto damaged = game::readBoard(prefs, 2, 5);
    ASSERT_EQ(damaged.size(), 2u);
    // The text holds 1200 before 900, yet Streak's 900 comes first, so reading puts the entries in
    // order of time rather than relying on how they were stored.
    EXPECT_EQ(damaged[0].car, "Streak");
}

}  // namespace
