// The daily reward screen on the fake clock: claims, the streak through the cycle and its
// lapse, the countdown, the cells, the pop-up, the wallet and the badge.
#include <gtest/gtest.h>

#include <limits>

#include "reward_world.hpp"

namespace {

using namespace rwtest;
namespace keys = game::keys;

// Loads the scene first to see the menu as it stands before the screen is opened, then opens the
// screen and checks each of the eight cells against the reward table of the scene.
TEST(DailyRewardds, OnAFreshInstallAClaimWaitsAndDayOneIsHighlighted) {
    RewardWorld w;
    w.load();
    EXPECT_TRUE(w.shown(paths::kDailyRewardBadge)) << "the menu says a claim waits";
    EXPECT_FALSE(w.shown(paths::kClaimPopup)) << "the pop-up hides as soon as the scene is up";
    w.tap(paths::kDailyRewardButton);
    w.engine.frame();

    EXPECT_EQ(w.status(), "Claim Your Reward! ");
    EXPECT_TRUE(w.claimable());
    // Cells are numbered from 1, while the tables below start at 0, hence day - 1.
    ASSERT_EQ(w.screen().dayCells().size(), 8u);
    EXPECT_EQ(w.highlighted(), 1);
    const char* values[] = {"100", "150", "200", "300", "400", "600", "800", "1200"};
    const char* icons[] = {"coin", "arrow_up", "coin", "arrow_up", "coin", "arrow_up", "coin", "coin"};
    for (int day = 1; day <= 8; ++day) {
        EXPECT_EQ(w.text(w.cell(day) + "/DayText"), "Day " + std::to_string(day));
        EXPECT_EQ(w.text(w.cell(day) + "/RewardValue"), values[day - 1]);
        EXPECT_EQ(w.comp<sc::Image>(w.cell(day) + "/RewardIcon").sprite, icons[day - 1]) << day;
    }
    // The grid lays the cells out four a row, in day order.
    const sc::ScreenRect first = sc::screenRect(w.obj(w.cell(1)));
    const sc::ScreenRect second = sc::screenRect(w.obj(w.cell(2)));
    const sc::ScreenRect fifth = sc::screenRect(w.obj(w.cell(5)));
    // The one pixel taken off lets neighbouring cells touch, or overlap by less than a pixel after
    // rounding, and still count as side by side.
    EXPECT_GT(second.x, first.x + first.width - 1);
    EXPECT_EQ(second.y, first.y);
    EXPECT_EQ(fifth.x, first.x);
    // Screen y grows downwards, so the fifth cell being below the first means a larger y. With the
    // same x, it begins the second row.
    EXPECT_GT(fifth.y, first.y + first.height - 1);
    EXPECT_FALSE(w.prefs.getString(keys::lastClaimedTime)) << "opening the screen writes nothing";
}

TEST(DailyRewardds, AClaimPaysTheHighlightedDayAndCountsDownOnceASecond) {
    RewardWorld w;
    w.prefs.setInt(keys::totalEarning, 1000);
    w.open();
    // Read after the set-up and the opening, so that only the claim itself is counted. A second
    // commit would leave a moment at which the coins were saved but the claim was not.
    const int commits = w.prefs.commits();
    w.tap(paths::kDailyRewardClaimButton);

    EXPECT_EQ(w.prefs.commits(), commits + 1) << "coins, claim moment and streak are saved in one step";
    EXPECT_EQ(w.coins(), 1100);
    EXPECT_EQ(w.streak(), 1);
    EXPECT_EQ(w.lastClaimed(), "6/15/2024 3:04:05 PM") << "UTC, in the culture's general date-time text";
    EXPECT_TRUE(w.shown(paths::kClaimPopup));
    EXPECT_EQ(w.text(paths::kClaimPopupMessage), "Got 100 Gold");
    EXPECT_EQ(w.comp<sc::Image>(paths::kClaimPopupIcon).sprite, "coin");
    // Gold and arrows are two views of one balance, so both texts show the same 1000 + 100.
    EXPECT_EQ(w.text(paths::kWalletGoldText), "1,100");
    EXPECT_EQ(w.text(paths::kWalletArrowsText), "1,100");
    // The screen changes at once, without waiting for its refresh.
    EXPECT_FALSE(w.claimable());
    EXPECT_EQ(w.highlighted(), 2);
    // The full 24 h are left, and the countdown drops whole days, which leaves zeros.
    EXPECT_EQ(w.status(), "Come back in 00:00:00 for Your Next Reward ") << "a whole day left: the day is not shown";

    // Moves the wall clock by a second but lets only one frame pass. The refresh waits in game
    // time, so the old text stays.
    w.clock.advance(1s);
    w.engine.frame();
    EXPECT_EQ(w.status(), "Come back in 00:00:00 for Your Next Reward ") << "it refreshes once a second, not every frame";
    // Lets a second of game time pass. The wall clock does not move with it, which is why the text
    // shows one second less than a day and not two.
    w.seconds(1);
    EXPECT_EQ(w.status(), "Come back in 23:59:59 for Your Next Reward ");
    w.clock.advance(2h + 3min + 4s);
    w.seconds(1);
    // 2:03:04 and the earlier second make 2:03:05 since the claim, and 24 h less that is 21:56:55.
    EXPECT_EQ(w.status(), "Come back in 21:56:55 for Your Next Reward ");

    w.tap(paths::kClaimPopupCloseButton);
    EXPECT_FALSE(w.shown(paths::kClaimPopup));
    EXPECT_EQ(w.coins(), 1100) << "a press of the blocked claim button pays nothing";
}

TEST(DailyRewardds, AnArrowRewardRaisesTheSameBalanceAndShowsTheArrowIcon) {
    RewardWorld w;
    w.prefs.setInt(keys::totalEarning, 40);
    // The stored streak counts the days already claimed, so 1 makes day 2 the next: 150 arrows on
    // top of 40 coins give 190.
    w.prefs.setInt(keys::currentStreak, 1);
    w.open();
    EXPECT_EQ(w.highlighted(), 2);
    w.tap(paths::kDailyRewardClaimButton);
    EXPECT_EQ(w.coins(), 190);
    EXPECT_EQ(w.text(paths::kClaimPopupMessage), "Got 150 Arrows");
    EXPECT_EQ(w.comp<sc::Image>(paths::kClaimPopupIcon).sprite, "arrow_up");
    EXPECT_EQ(w.text(paths::kWalletGoldText), "190");
    EXPECT_EQ(w.text(paths::kWalletArrowsText), "190");
}

// A claim made `elapsed` after the previous one, with the streak at day 4.
TEST(DailyRewardds, TheStreakRulesOnBothTheDefaultAndTheSceneTimings) {
    // Each case starts with a streak of 3, so a claim in time pays day 4, 300, and moves the
    // streak to 4. Past the deadline it starts over: day 1 pays 100 and the streak becomes 1. Both
    // limits count as in time, as in the rules on their own.
    struct Case {
        const char* what;
        bool scene;  // the scene's 24 h / 48 h, else the behaviour's 1 min / 2 min
        std::optional<sc::SystemTime::duration> elapsed;  // none: never claimed
        bool allowed;
        int32_t pays;   // coins a press of the claim button pays
        int32_t after;  // the streak after it
    };
    const Case cases[] = {
        {"never claimed", true, std::nullopt, true, 300, 4},
        {"inside the cool-down", true, 23h + 59min + 59s, false, 0, 3},
        {"exactly at the cool-down", true, 24h, true, 300, 4},
        {"exactly at the deadline", true, 48h, true, 300, 4},
        {"past the deadline", true, 48h + 1s, true, 100, 1},
        {"never claimed", false, std::nullopt, true, 300, 4},
        {"inside the cool-down", false, 59s, false, 0, 3},
        {"one minute after", false, 60s, true, 300, 4},
        {"exactly at the deadline", false, 120s, true, 300, 4},
        {"three minutes after", false, 180s, true, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.scene ? " (24 h)" : " (1 min)"));
        RewardWorld w(c.scene ? sceneSettings() : defaultTimings());
        w.prefs.setInt(keys::currentStreak, 3);
        // Set before the screen opens, so that its first look at the stored moment already finds
        // the claim.
        if (c.elapsed) w.claimedAgo(*c.elapsed);
        w.open();
        EXPECT_EQ(w.claimable(), c.allowed);
        EXPECT_EQ(w.status().rfind(c.allowed ? "Claim Your Reward! " : "Come back in ", 0), 0u) << w.status();
        w.comp<sc::Button>(paths::kDailyRewardClaimButton).click();
        // In the allowed cases this is a second claim right after a paid one. The first started
        // the cool-down, so it must not pay again, and the expected coins are those of one claim.
        w.screen().ClaimReward();  // even called directly, a blocked claim does nothing
        EXPECT_EQ(w.coins(), c.pays);
        EXPECT_EQ(w.streak(), c.after);
        EXPECT_EQ(w.shown(paths::kClaimPopup), c.allowed);
    }
}

TEST(DailyRewardds, TheBehavioursOwnTimingsAreOneAndTwoMinutes) {
    const game::DailyRewardds fresh;
    EXPECT_EQ(fresh.maxStreakCount, 8);
    // The timings are kept as floats in hours. hours() rounds them to milliseconds, which is what
    // makes the exact comparison with whole minutes possible.
    EXPECT_EQ(game::claim_rules::hours(fresh.claimCoolDown), 1min);
    EXPECT_EQ(game::claim_rules::hours(fresh.claimDeadLine), 2min);
}

TEST(DailyRewardds, AfterTheLastDayTheHighlightGoesBackToTheFirstWithoutALapse) {
    RewardWorld w;
    // Seven days claimed make day 8 the next. Claiming it would bring the streak to 8, which has
    // no day, so it goes back to 0. The last claim was 30 h ago, inside the 24 h to 48 h window,
    // so no lapse is involved.
    w.prefs.setInt(keys::currentStreak, 7);
    w.claimedAgo(30h);
    w.open();
    EXPECT_EQ(w.highlighted(), 8);
    w.tap(paths::kDailyRewardClaimButton);
    EXPECT_EQ(w.coins(), 1200);
    EXPECT_EQ(w.streak(), 0);
    EXPECT_EQ(w.highlighted(), 1);

    // The pop-up is modal and covers the claim button, so it has to go before the next claim can
    // be tapped.
    w.tap(paths::kClaimPopupCloseButton);
    // 25 h stays short of the deadline on purpose: a lapse would lead to day 1 as well and hide
    // whether the cycle works.
    w.clock.advance(25h);
    w.seconds(1);
    w.tap(paths::kDailyRewardClaimButton);
    EXPECT_EQ(w.coins(), 1300) << "day 1 again, by the cycle";
    EXPECT_EQ(w.streak(), 1);
}

TEST(DailyRewardds, WithATwentyFiveHourCoolDownTheWholeDayLeftIsNotShown) {
    game::DailyRewardSettings s = sceneSettings();
    // One minute after the claim 24 h 59 min are left. The whole day drops out of the text and
    // 00:59:00 remains, while the claim is still blocked for the full time.
    s.claimCoolDown = 25;
    RewardWorld w(s);
    w.open();
    w.tap(paths::kDailyRewardClaimButton);
    w.clock.advance(1min);
    w.seconds(1);
    EXPECT_EQ(w.status(), "Come back in 00:59:00 for Your Next Reward ");
}

TEST(DailyRewardds, AClockSetBackKeepsTheClaimBlockedUntilItPassesTheLastClaimPlusTheCoolDown) {
    RewardWorld w;
    w.open();
    w.tap(paths::kDailyRewardClaimButton);
    w.tap(paths::kClaimPopupCloseButton);
    const sc::SystemTime claimed = w.clock.utcNow();

    // Each step is set from the moment of the claim and not from the step before. Two hours before
    // the claim, 26 h are left and show as 02:00:00. At 72 h 30 min before it, 96 h 30 min are
    // left: four days dropped, 00:30:00 shown.
    struct Step {
        sc::SystemTime::duration fromClaim;
        bool allowed;
        const char* status;
    };
    const Step steps[] = {
        {-2h, false, "Come back in 02:00:00 for Your Next Reward "},
        {-(72h + 30min), false, "Come back in 00:30:00 for Your Next Reward "},
        {23h + 59min + 59s, false, "Come back in 00:00:01 for Your Next Reward "},
        {24h, true, "Claim Your Reward! "},
    };
    for (const Step& s : steps) {
        w.clock.set(claimed + s.fromClaim);
        w.seconds(1);
        EXPECT_EQ(w.claimable(), s.allowed);
        EXPECT_EQ(w.status(), s.status);
        EXPECT_EQ(w.status().find('-'), std::string::npos) << "never a negative time";
        EXPECT_EQ(w.streak(), 1) << "a clock set back is no lapse";
        EXPECT_TRUE(w.lastClaimed());
    }
    w.tap(paths::kDailyRewardClaimButton);
    // The second claim pays the 150 of day 2, so the streak came through the clock changes. A
    // reset would have paid 100 again.
    EXPECT_EQ(w.coins(), 100 + 150);
}

TEST(DailyRewardds, AStoredTimeTheCultureCannotReadIsTriedWithTheOthersThenLapsesTheStreak) {
    struct Case {
        const char* culture;
        std::string stored;
        bool allowed;    // right after opening the screen
        bool lapsed;     // the key deleted and the streak back at day 1, with a log line
    };
    // The first three texts are the start of the fake clock as another culture writes it, so they
    // read as a claim made just now. The fourth lies 48 h and 1 s back, one second past the
    // deadline. The last has the right shape for de-DE but an hour of 25, so no culture reads it.
    const Case cases[] = {
        {"en-US", "15.06.2024 15:04:05", false, false},  // written in de-DE: read by de-DE
        {"de-DE", "6/15/2024 3:04:05 PM", false, false},  // written in en-US
        {"fr-FR", "2024/06/15 15:04:05", false, false},   // written in ja-JP
        {"en-US", "13.06.2024 15:04:04", true, true},     // past the deadline: a real lapse, read by de-DE
        {"en-US", "yesterday", true, true},
        {"de-DE", "15.06.2024 25:04:05", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.culture) + " reading '" + c.stored + "'");
        RewardWorld w(sceneSettings(), c.culture);
        w.prefs.setInt(keys::currentStreak, 5);
        w.prefs.setString(keys::lastClaimedTime, c.stored);
        const size_t mark = w.engine.log().mark();
        // Counted after the two values are stored, so what is added from here on comes from the
        // screen.
        const int commits = w.prefs.commits();
        w.open();
        // The deleted moment and the streak set back must be saved together. Saved apart, a stop
        // in between could leave one without the other.
        EXPECT_EQ(w.prefs.commits(), commits + (c.lapsed ? 1 : 0)) << "a lapse is one saved step";
        EXPECT_EQ(w.claimable(), c.allowed);
        EXPECT_EQ(w.streak(), c.lapsed ? 0 : 5);
        EXPECT_EQ(w.lastClaimed().has_value(), !c.lapsed);
        // Only the texts that no culture reads are reported as such. The fourth case lapses too,
        // but by its age, and must not produce this line.
        const bool unreadable = c.stored == "yesterday" || c.stored.find("25:") != std::string::npos;
        EXPECT_EQ(w.engine.log().contains("lastClaimedTime '" + c.stored + "' is not a date and time", mark),
                  unreadable);
        w.comp<sc::Button>(paths::kDailyRewardClaimButton).click();
        // The stored streak of 5 would have paid 600 for day 6, so 100 shows that the lapse took
        // effect before the claim.
        EXPECT_EQ(w.coins(), c.allowed ? 100 : 0) << "a lapsed streak pays day 1";
    }
}

TEST(DailyRewardds, EmptyStoredTextIsNeverClaimed) {
    RewardWorld w;
    w.prefs.setString(keys::lastClaimedTime, "");
    w.prefs.setInt(keys::currentStreak, 2);
    const size_t mark = w.engine.log().mark();
    w.open();
    EXPECT_TRUE(w.claimable());
    // Two days claimed make day 3 the next. Treating the empty text as unreadable would have set
    // the streak back and highlighted day 1.
    EXPECT_EQ(w.highlighted(), 3) << "no lapse: the streak stays";
    // Nothing above Info may be logged, since an empty text is an ordinary state and not a fault
    // in the stored data.
    for (const sc::LogLine& line : w.engine.log().since(mark)) EXPECT_EQ(line.level, sc::LogLevel::Info) << line.text;
}

TEST(DailyRewardds, AStoredStreakWithNoRewardStartsAgainAtDayOne) {
    // With eight days a stored streak from 0 to 7 has a day. The list takes the first value on
    // either side of that range and two far outside it.
    for (int32_t stored : {-1, 8, 1000, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE(stored);
        RewardWorld w;
        w.prefs.setInt(keys::currentStreak, stored);
        const size_t mark = w.engine.log().mark();
        w.open();
        // Already put right when the screen opens, before any claim, so the highlight and the
        // payment work from the same corrected value.
        EXPECT_EQ(w.streak(), 0);
        EXPECT_EQ(w.highlighted(), 1);
        EXPECT_TRUE(w.engine.log().contains("currentStreak " + std::to_string(stored) + " has no day", mark));
        w.tap(paths::kDailyRewardClaimButton);
        EXPECT_EQ(w.coins(), 100);
        EXPECT_EQ(w.streak(), 1);
    }
}

TEST(DailyRewardds, WalletTextsUseTheCulturesThousandsSeparators) {
    struct Case {
        const char* culture;
        const char* balance;
        const char* stored;
    };
    const Case cases[] = {
        {"en-US", "1,234,567", "6/15/2024 3:04:05 PM"},
        {"de-DE", "1.234.567", "15.06.2024 15:04:05"},
    };
    for (const Case& c : cases) {
        RewardWorld w(sceneSettings(), c.culture);
        // One day-1 reward short of 1234567, so the balance after the claim has two separators to
        // check.
        w.prefs.setInt(keys::totalEarning, 1234467);
        w.open();
        EXPECT_EQ(w.text(paths::kWalletGoldText), w.engine.culture().formatNumber(1234467)) << "shown at its start";
        w.tap(paths::kDailyRewardClaimButton);
        EXPECT_EQ(w.text(paths::kWalletGoldText), c.balance) << c.culture;
        EXPECT_EQ(w.text(paths::kWalletArrowsText), c.balance) << c.culture;
        EXPECT_EQ(w.text(paths::kClaimPopupMessage), "Got 100 Gold") << "plain decimal in the pop-up";
        EXPECT_EQ(w.lastClaimed(), c.stored) << c.culture;
    }
}

TEST(DailyRewardds, CoinsStopAtTheThirtyTwoBitLimit) {
    RewardWorld w;
    // 50 below the limit, so the reward of 100 would overflow a 32-bit integer. The balance stops
    // at the limit and the other 50 are lost.
    w.prefs.setInt(keys::totalEarning, std::numeric_limits<int32_t>::max() - 50);
    w.open();
    w.tap(paths::kDailyRewardClaimButton);
    EXPECT_EQ(w.coins(), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(w.text(paths::kWalletGoldText), "2,147,483,647");
    EXPECT_EQ(w.streak(), 1) << "the claim itself goes through";
}

TEST(DailyRewardds, ThePopUpCoversTheScreenUntilItsCloseControlHidesIt) {
    RewardWorld w;
    w.open();
    w.tap(paths::kDailyRewardClaimButton);
    // whyNot gives the reason a button cannot be pressed, or an empty text when it can. The reason
    // must name the pop-up, so that some other obstacle does not pass for it.
    EXPECT_EQ(w.whyNot(paths::kDailyRewardCloseButton), "the button '" + std::string(paths::kDailyRewardCloseButton) +
                                                         "' is under the modal dialogue '" + paths::kClaimPopup + "'");
    EXPECT_TRUE(w.comp<sc::Group>(paths::kClaimPopup).blocksTouches);
    w.tap(paths::kClaimPopupCloseButton);
    EXPECT_FALSE(w.shown(paths::kClaimPopup));
    // Hiding has to give up the touches as well, or an unseen pop-up would keep the screen below
    // it blocked.
    EXPECT_FALSE(w.comp<sc::Group>(paths::kClaimPopup).blocksTouches);
    w.tap(paths::kDailyRewardCloseButton);
    EXPECT_FALSE(w.shown(paths::kDailyReward));
    EXPECT_TRUE(w.comp<sc::Button>(paths::kDailyRewardButton).whyNotClickable().empty());
}

TEST(DailyRewardds, ThePopUpClosesWithItsScreenAndDoesNotComeBackWithIt) {
    RewardWorld w(defaultTimings());
    w.open();
    w.tap(paths::kDailyRewardClaimButton);
    ASSERT_TRUE(w.shown(paths::kClaimPopup));
    // Switches the screen off directly, with the pop-up still open and its close button never
    // pressed. The pop-up has to notice by itself that its screen is gone.
    w.obj(paths::kDailyReward).setActive(false);  // the menu goes on to another screen
    w.tap(paths::kDailyRewardButton);
    EXPECT_FALSE(w.shown(paths::kClaimPopup));
    // An empty reason means that nothing modal is left over the screen.
    EXPECT_TRUE(w.whyNot(paths::kDailyRewardCloseButton).empty());
}

// The screen's refresh ends when it is closed. Opened again, it is brought up to date at
// once and refreshes again: it must not keep the countdown it had when it was closed.
TEST(DailyRewardds, AScreenOpenedAgainIsUpToDateAndKeepsRefreshing) {
    RewardWorld w;
    w.open();
    w.tap(paths::kDailyRewardClaimButton);
    w.tap(paths::kClaimPopupCloseButton);
    w.tap(paths::kDailyRewardCloseButton);
    // Moves on to two seconds before the cool-down ends, and lets game time pass while the screen
    // is closed and has no refresh running.
    w.clock.advance(24h - 2s);
    w.seconds(3);
    w.tap(paths::kDailyRewardButton);
    // No game time is allowed between the tap and this check, so the text must come from the
    // opening itself and not from the next refresh.
    EXPECT_EQ(w.status(), "Come back in 00:00:02 for Your Next Reward ");
    EXPECT_EQ(w.screen().dayCells().size(), 8u) << "no second set of cells";
    // The cells are built once and kept. Counting the children of the grid as well would find a
    // second set that the screen's own list does not know about.
    EXPECT_EQ(w.obj(paths::kDailyRewardGrid).childCount(), 8u);
    w.clock.advance(2s);
    w.seconds(1);
    EXPECT_EQ(w.status(), "Claim Your Reward! ");
    EXPECT_TRUE(w.claimable());
}

TEST(DailyRewardds, TheRefreshWaitsInGameTimeAndStandsStillWhilePaused) {
    RewardWorld w;
    w.claimedAgo(23h);
    w.open();
    EXPECT_FALSE(w.claimable());
    // At time scale 0 game time stands still while the wall clock goes on. After two more hours
    // the claim is 25 h old and due, but the screen learns of it only with its next refresh.
    w.engine.time().setTimeScale(0);
    w.clock.advance(2h);
    w.seconds(3);
    EXPECT_FALSE(w.claimable()) << "no refresh at time scale 0";
    w.engine.time().setTimeScale(1);
    w.seconds(1);
    EXPECT_TRUE(w.claimable());
}

TEST(DailyRewardds, WithoutAWalletNothingIsClaimed) {
    RewardWorld w;
    w.open();
    w.engine.destroy(w.obj(paths::kWallet));
    w.engine.frame();
    const size_t mark = w.engine.log().mark();
    w.tap(paths::kDailyRewardClaimButton);
    // The wallet has to be looked for before anything is written. If the moment or the streak were
    // saved first, the player would lose the day's reward without being paid.
    EXPECT_EQ(w.coins(), 0);
    EXPECT_FALSE(w.lastClaimed());
    EXPECT_EQ(w.streak(), 0);
    EXPECT_FALSE(w.shown(paths::kClaimPopup));
    EXPECT_TRUE(w.claimable()) << "the reward still waits";
    EXPECT_TRUE(w.engine.log().contains("ClaimReward skipped: no live instance of ManagerForRewards", mark));
}

TEST(DailyRewardds, TheMenuBadgeShowsWhileAClaimWaits) {
    RewardWorld w;
    w.load();
    EXPECT_TRUE(w.shown(paths::kDailyRewardBadge));
    w.tap(paths::kDailyRewardButton);
    w.engine.frame();
    w.tap(paths::kDailyRewardClaimButton);
    // The badge keeps itself up to date over time and is not told of the claim, so it gets a
    // second of game time before the check.
    w.seconds(1);
    EXPECT_FALSE(w.shown(paths::kDailyRewardBadge));
    w.clock.advance(24h);
    w.seconds(1);
    EXPECT_TRUE(w.shown(paths::kDailyRewardBadge));

    // Read only: a stored text nobody reads shows the badge and is left for the screen.
    RewardWorld unread;
    unread.prefs.setString(keys::lastClaimedTime, "garbage");
    unread.prefs.setInt(keys::currentStreak, 4);
    unread.load();
    EXPECT_TRUE(unread.shown(paths::kDailyRewardBadge));
    // Only the menu was loaded. Opening the screen is what deletes an unreadable moment and sets
    // the streak back, and the badge must not do either.
    EXPECT_EQ(unread.lastClaimed(), "garbage");
    EXPECT_EQ(unread.streak(), 4);
}

}  // namespace

namespace {

using namespace rwtest;
namespace keys = game::keys;

// Scene data the rules rely on but that a designer can get wrong: the screen says so in
// the log and claims nothing it cannot pay.
TEST(DailyRewardds, InconsistentSceneDataIsToldAndPaysNothingItHasNot) {
    // days and rewards are forced on the screen, cells is how many it then builds, and pays is
    // what one press of the claim button brings.
    struct Case {
        const char* what;
        int32_t days;
        size_t rewards;
        size_t cells;
        int32_t pays;
        const char* logged;
    };
    const Case cases[] = {
        {"no days", 0, 8, 0, 0, "the scene data gives no reward days"},
        {"no rewards", 8, 0, 8, 0, "0 rewards for a cycle of 8 days"},
        {"fewer rewards than days", 8, 3, 8, 100, "3 rewards for a cycle of 8 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewardWorld w;
        w.load();
        // Changed after loading, which brings in the scene's own values, and before the first
        // opening, when the screen builds its cells from them.
        w.screen().maxStreakCount = c.days;
        w.screen().rewardds.resize(c.rewards);
        const size_t mark = w.engine.log().mark();
        w.tap(paths::kDailyRewardButton);
        w.engine.frame();
        // The number of cells follows the days and not the rewards: eight cells even where only
        // three rewards exist.
        EXPECT_EQ(w.screen().dayCells().size(), c.cells);
        w.comp<sc::Button>(paths::kDailyRewardClaimButton).click();
        // With three rewards day 1 can still be paid, so the shortage is logged but does not block
        // the claim. Without days or without rewards there is nothing to pay.
        EXPECT_EQ(w.coins(), c.pays);
        EXPECT_TRUE(w.engine.log().contains(c.logged, mark));
    }

    // Three rewards for eight days: after day 3 the streak has no reward and starts again.
    RewardWorld w(defaultTimings());
    w.load();
    w.screen().rewardds.resize(3);
    // Two days claimed make day 3 the next, the last one with a reward, and it pays 200.
    w.prefs.setInt(keys::currentStreak, 2);
    w.tap(paths::kDailyRewardButton);
    w.engine.frame();
    w.tap(paths::kDailyRewardClaimButton);
    EXPECT_EQ(w.coins(), 200);
    // The streak would become 3, which is within the eight days but beyond the three rewards, so
    // the number of rewards limits the cycle too.
    EXPECT_EQ(w.streak(), 0) << "day 4 has no reward: day 1 is next";
}

}  // namespace
