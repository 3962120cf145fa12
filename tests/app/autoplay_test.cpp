// The campaign that plays itself, on the whole game: consent, splash, menus, car shop,
// level selection and the arena levels of data/, driven through the buttons only.
#include "autoplay.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/adsim/ad_sim.hpp"
#include "core/pref_keys.hpp"
#include "game_fixture.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"

namespace {

using app::AutoplaySummary;
using sc::test::GameFixture;

// A driving mistake: `perRun` times in each run of a level of `mode` (at most `limit` times
// in all), a few seconds apart and once the car is rolling, the player's car is dropped into
// the level's fail net.
class Stumble : public sc::EngineSystem {
public:
    // Joins the engine's systems here and leaves them in the destructor, so the engine must
    // outlive the object. The tests get this by declaring it after the GameFixture, as locals are
    // destroyed in reverse order.
    Stumble(sc::Engine& engine, int mode, int perRun, int limit = 1000)
        : engine_(engine), mode_(mode), perRun_(perRun), limit_(limit) {
        engine_.addSystem(this);
    }
    ~Stumble() override { engine_.removeSystem(this); }
    // Drops over the whole campaign; unlike count_ it is not reset when a new run begins, which is
    // what lets limit_ span several runs.
    int total = 0;

    // Runs once a frame and makes at most one drop. The guards go from the run as a whole to the
    // car and then to the pacing, and whichever fails leaves the decision to a later frame.
    void afterFrame() override {
        game::GameManager* gm = game::GameManager::instance.get();
        // Scenes are matched by name, so mode 1 means the scene "mode1" and runs of other modes go
        // undisturbed. A run already passed is left alone, or the drop could spoil a win.
        if (!gm || gm->isPassed || engine_.scenes().activeName() != "mode" + std::to_string(mode_)) return;
        // Another GameManager means another run. Setting last_ to now, not to 0, puts the first
        // drop more than a moment into the run: 3 seconds after it was first seen, at the
        // earliest.
        if (run_.get() != gm) {
            run_ = gm;
            count_ = 0;
            last_ = engine_.time().time();
        }
        sc::Object* car = gm->activeCar();
        auto* controller = car ? car->get<sc::CarController>() : nullptr;
        if (!controller || !car->activeInHierarchy() || controller->speed() < 8) return;
        // With perRun 2 the second drop comes 3 seconds or more after the first, and a new run may
        // have two more. With perRun 1 and limit 1 a single drop is made, and a restarted run is
        // driven without one.
        if (count_ >= perRun_ || total >= limit_ || engine_.time().time() - last_ < 3) return;
        // A level without this object costs nothing: the return comes before the counters, so the
        // drop is still owed.
        sc::Object* net = gm->activeLevel()->levelObject->find("Track/FailNet");
        if (!net) return;
        car->setPosition(net->position());
        // The physics body is moved along with the object, so that both hold the same position; a
        // car with no body has just the object moved.
        if (auto* body = car->get<sc::RigidBody>()) body->movePosition(net->position());
        ++count_;
        ++total;
        last_ = engine_.time().time();
    }

private:
    sc::Engine& engine_;
    int mode_, perRun_, limit_;
    // The run that count_ and last_ belong to.
    sc::Ref<game::GameManager> run_;
    int count_ = 0;
    // Engine time in seconds of the last drop, or of the frame in which the current run was first
    // seen.
    double last_ = 0;
};

// Plays the campaign to its end before it returns. `levels` counts level runs, lost ones included:
// a loss followed by a winning restart uses up 2. With no `progress` stream the option stays null.
AutoplaySummary play(GameFixture& game, int levels, std::ostream* progress = nullptr, bool inPlace = false) {
    app::AutoplayOptions options;
    options.levels = levels;
    options.progress = progress;
    options.progressInPlace = inPlace;
    return app::runAutoplay(*game.host, options);
}

int lines(const std::string& text, const std::string& start) {
    int n = 0;
    std::istringstream in(text);
    // rfind with position 0 can match only at the start of the line, so `start` found further
    // along does not count.
    for (std::string line; std::getline(in, line);) n += line.rfind(start, 0) == 0;
    return n;
}

TEST(Autoplay, PlaysFromTheConsentDialogIntoTheLevels) {
    GameFixture game;
    // Every interstitial the game asks for, as the network did before it had a cap.
    game.host->adSim().config().interstitialCapSeconds = game.host->adSim().config().quietStartSeconds = 0;
    std::ostringstream progress;
    const AutoplaySummary s = play(game, 2, &progress);

    EXPECT_FALSE(s.stuck) << s.ending;
    EXPECT_TRUE(s.consentAnswered);
    EXPECT_EQ(game.prefs.getInt(game::keys::consent), 1) << "it accepted the adverts";
    EXPECT_EQ(s.levelsPlayed, 2);
    // The array is indexed by the mode's own number, so modes[1] is mode 1.
    EXPECT_EQ(s.modes[1].won, 2);
    EXPECT_EQ(s.modes[1].lost, 0);
    // The setting holds the highest level open, not the number won: from level 1, two wins make it
    // 3.
    EXPECT_EQ(game.prefs.getInt(game::keys::unlockedLevel(1)), 3);
    EXPECT_EQ(s.dailyRewards, std::vector<std::string>{"Got 100 Gold"}) << "the fake clock stands still: once";
    EXPECT_EQ(game.prefs.getInt(game::keys::currentStreak), 1);
    // The daily reward of 100 and two wins at 600 each: 100 + 2 * 600 = 1300.
    EXPECT_EQ(s.coinsEarned, 1300);
    EXPECT_EQ(s.coinsSpent, 0);
    EXPECT_EQ(s.coinsAtEnd, 1300);
    EXPECT_EQ(game.prefs.getInt(game::keys::totalEarning), 1300);
    EXPECT_TRUE(s.carsBought.empty()) << "3000 coins buy the next car";
    EXPECT_EQ(s.lastCar, "Rookie");
    EXPECT_TRUE(s.modesOpened.empty());
    EXPECT_GE(s.interstitialsClosed, 2) << "play, level and next each show one once it has loaded";
    EXPECT_FALSE(game.host->adSim().shown()) << "no advert is left open";
    EXPECT_EQ(game.engine().scenes().activeName(), "MainMenu") << "it goes home after its last level";
    EXPECT_GT(s.realSeconds, 40);
    // The summary must count each frame the engine has run, so stepping the engine by hand in this
    // test, before or after play(), would break the equality.
    EXPECT_EQ(s.frames, game.engine().time().frameCount());

    const std::string text = progress.str();
    EXPECT_EQ(lines(text, "autoplay: "), 2) << "a line per level run:\n" << text;
    EXPECT_NE(text.find("autoplay: 1/2 played, mode 1 level 1 won in "), std::string::npos) << text;
    EXPECT_NE(text.find("autoplay: 2/2 played, mode 1 level 2 won in "), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << "no control characters off a terminal";

    std::ostringstream out;
    app::printAutoplaySummary(s, out);
    // The times and the memory use differ between runs and machines, so those lines are matched by
    // their label alone; the others are matched up to their line end.
    for (const char* line :
         {"autoplay: 2 level runs, 2 of 65 levels won\n", "mode 1: 2 won, 0 lost\n", "mode 5: 0 won, 0 lost\n",
          "coins: 1300 earned, 0 spent, 1300 now (from 0)\n", "modes opened: none\n", "cars bought: none\n",
          "daily rewards: 1 claimed (Got 100 Gold)\n",
          "simulated time: ", "wall time: ", "peak memory: ", "ended: played the 2 level runs it was asked for\n"})
        EXPECT_NE(out.str().find(line), std::string::npos) << line << " in\n" << out.str();
}

TEST(Autoplay, OnATerminalTheBarIsRedrawnInPlace) {
    GameFixture game;
    game.consentGiven();
    std::ostringstream progress;
    const AutoplaySummary s = play(game, 1, &progress, true);
    ASSERT_EQ(s.modes[1].won, 1) << s.ending;
    const std::string text = progress.str();
    // find gives the first line break, so its being the last character also proves that there is
    // no other. Progress printed as one line per level run would fail here.
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, finished when the campaign is:\n" << text;
    EXPECT_NE(text.find("\rautoplay [##############################] 1/1 played  mode 1 level 1 won in "),
              std::string::npos)
        << text;
    EXPECT_FALSE(s.consentAnswered) << "the saved answer was replayed: no dialog";
}

TEST(Autoplay, BuysTheNextCarWhenTheCoinsAreThereAndDrivesIt) {
    struct Case {
        // Coins in the store before the game starts. 3000 is exactly the price of the next car and
        // 2999 is one short, so the two cases hold both sides of the limit.
        int coins;
        std::vector<std::string> bought;
        // The saved number of the car, counted from 1: Rookie is 1, Streak 2 and Bulldog 3.
        int selected;
        std::string car;
    };
    const Case cases[] = {
        {3000, {"Streak"}, 2, "Streak"},
        {2999, {}, 1, "Rookie"},
        {9000, {"Streak", "Bulldog"}, 3, "Bulldog"},
    };
    for (const Case& c : cases) {
        // A new game for each case, or the cars and coins of one would carry over into the next.
        GameFixture game;
        game.consentGiven();
        game.prefs.setInt(game::keys::totalEarning, c.coins);
        // Without this the daily 100 Gold would lift 2999 to 3099 and buy the car that this case
        // must not get.
        game.claimedDailyRewardNow();  // the coins are exactly these
        const AutoplaySummary s = play(game, 1);
        std::vector<std::string> bought;
        int spent = 0;
        for (const auto& car : s.carsBought) {
            bought.push_back(car.name);
            spent += car.price;
        }
        EXPECT_EQ(bought, c.bought) << c.coins;
        EXPECT_EQ(s.coinsSpent, spent) << c.coins;
        EXPECT_EQ(s.coinsAtStart, c.coins);
        EXPECT_EQ(game.prefs.getInt(game::keys::selectedVehicle), c.selected) << c.coins;
        EXPECT_EQ(s.lastCar, c.car);
        EXPECT_EQ(s.modes[1].won, 1) << c.coins << ": " << s.ending;
        // One win pays 600: 3000 - 3000 + 600 leaves 600, and 2999 - 0 + 600 leaves 3599. That
        // would pay for Streak, but the campaign ends after its one level and buys nothing more.
        EXPECT_EQ(game.prefs.getInt(game::keys::totalEarning), c.coins - spent + 600);
    }
}

TEST(Autoplay, MovesToAModeAsSoonAsItOpens) {
    GameFixture game;
    game.consentGiven();
    // Levels 1 to 4 of mode 1 are won: winning level 5 opens mode 3.
    game.prefs.setInt(game::keys::unlockedLevel(1), 5);
    // Two runs: the first wins level 5 of mode 1, which opens mode 3, and the second has to be
    // played there. The unlocked levels then go from 5 to 6 and from 1 to 2.
    const AutoplaySummary s = play(game, 2);
    EXPECT_EQ(s.modes[1].won, 1) << s.ending;
    EXPECT_EQ(s.modes[3].won, 1) << "the next level is mode 3's first, not mode 1's sixth";
    EXPECT_EQ(s.modesOpened, std::vector<int>{3});
    EXPECT_EQ(game.prefs.getInt(game::keys::unlockedLevel(1)), 6);
    EXPECT_EQ(game.prefs.getInt(game::keys::unlockedLevel(3)), 2);
}

TEST(Autoplay, TakesTheSecondChanceWithARewardedAdvert) {
    GameFixture game;
    game.consentGiven();
    // One drop in the whole campaign: enough to bring up the second chance, with none left to
    // spoil the drive after it.
    Stumble stumble(game.engine(), 1, 1, 1);
    const AutoplaySummary s = play(game, 1);
    EXPECT_EQ(stumble.total, 1);
    EXPECT_EQ(s.secondChancesOffered, 1);
    EXPECT_EQ(s.rewardedWatched, 1);
    EXPECT_EQ(s.secondChancesTaken, 1) << "the reward put the car back before the bar ran out";
    EXPECT_EQ(s.modes[1].won, 1) << "and it went on to win: " << s.ending;
    // A rescued run is neither a loss nor a second run; it counts once, as the win it ends with.
    EXPECT_EQ(s.modes[1].lost, 0);
}

TEST(Autoplay, WithNoRewardedAdvertTheLevelIsLostAndPlayedAgain) {
    GameFixture game;
    game.consentGiven();
    // No rewarded advert ever loads, so the second chance is offered but cannot be paid for, and
    // the run ends as a loss.
    game.host->adSim().setLoadPolicy(sc::AdSimKind::Rewarded, sc::FillPolicy::never());
    // The limit of 1 matters here: with the default the restarted run would be dropped into the
    // net as well and could not win.
    Stumble stumble(game.engine(), 1, 1, 1);
    // The lost run and its restart each use one of the two runs.
    const AutoplaySummary s = play(game, 2);
    EXPECT_EQ(s.secondChancesOffered, 1);
    EXPECT_EQ(s.secondChancesTaken, 0);
    EXPECT_EQ(s.rewardedWatched, 0);
    EXPECT_EQ(s.modes[1].lost, 1);
    EXPECT_EQ(s.modes[1].won, 1) << "the restart won it: " << s.ending;
    EXPECT_EQ(game.prefs.getInt(game::keys::unlockedLevel(1)), 2);
    bool toast = false;
    for (const auto& shown : game.engine().toast().shown())
        toast = toast || shown.text.rfind("Sorry! No Video", 0) == 0;
    EXPECT_TRUE(toast) << "the player was told there was no video";
}

TEST(Autoplay, ALevelLostThreeTimesIsLeftForAnotherMode) {
    GameFixture game;
    game.consentGiven();
    // In each run the first drop uses up the second chance and the second one loses the level.
    // Mode 2 is outside the stumble's reach, so the fourth run can be won.
    Stumble stumble(game.engine(), 1, 2);  // past the second chance every time
    const AutoplaySummary s = play(game, 4);
    EXPECT_EQ(s.modes[1].lost, 3) << s.ending;
    EXPECT_EQ(s.modes[1].won, 0);
    EXPECT_EQ(s.modes[2].won, 1) << "mode 2 is open from the start";
    // One second chance is taken in each of the three lost runs, and none is needed in mode 2.
    EXPECT_EQ(s.secondChancesTaken, 3);
}

TEST(Autoplay, ClaimsTheDailyRewardWhenOneWaits) {
    struct Case {
        const char* what;
        std::optional<std::chrono::hours> claimedAgo;  // none: never claimed
        // The streak saved before the game starts. It also picks the reward: 0 gives 100 Gold and
        // 1 gives 150 Arrows.
        int32_t streak;
        std::vector<std::string> claimed;
        const char* line;
    };
    const Case cases[] = {
        {"never claimed", std::nullopt, 0, {"Got 100 Gold"}, "daily rewards: 1 claimed (Got 100 Gold)\n"},
        {"a day ago", std::chrono::hours{25}, 1, {"Got 150 Arrows"}, "daily rewards: 1 claimed (Got 150 Arrows)\n"},
        {"an hour ago", std::chrono::hours{1}, 1, {}, "daily rewards: none claimed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFixture game;
        game.consentGiven();
        game.prefs.setInt(game::keys::currentStreak, c.streak);
        if (c.claimedAgo) {
            // Counted back from the engine's clock, not the machine's, because the fixture runs on
            // a fake time.
            const sc::SystemTime at = game.engine().clock().utcNow() - *c.claimedAgo;
            game.prefs.setString(game::keys::lastClaimedTime, game.engine().culture().formatDateTime(at));
        }
        const AutoplaySummary s = play(game, 2);
        EXPECT_FALSE(s.stuck) << s.ending;
        EXPECT_EQ(s.dailyRewards, c.claimed);
        // Only a claim lengthens the streak: after 25 hours it goes from 1 to 2, after one hour it
        // stays at 1.
        EXPECT_EQ(game.prefs.getInt(game::keys::currentStreak), c.streak + (c.claimed.empty() ? 0 : 1));
        EXPECT_EQ(s.modes[1].won, 2) << "and it plays on";
        std::ostringstream out;
        app::printAutoplaySummary(s, out);
        EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str();
    }
}

TEST(Autoplay, SaysItIsStuckOnAScreenItCannotPlay) {
    GameFixture game("Credits");
    // The scene holds one bare object and so offers no button to press. It has to be registered
    // before play() starts the game on it.
    game.engine().scenes().add("Credits", [](sc::Engine& e) { e.create("Credits"); });
    const AutoplaySummary s = play(game, 1);
    EXPECT_TRUE(s.stuck);
    EXPECT_NE(s.ending.find("'Credits'"), std::string::npos) << s.ending;
    EXPECT_EQ(s.levelsPlayed, 0);
}

TEST(Autoplay, PlaysTheTimedLevelsThroughTheMenusHomeControlAndTheHub) {
    GameFixture game;
    game.consentGiven();
    // Keeps the daily 100 Gold out of the coin bounds below, which count the payouts of the timed
    // levels alone.
    game.claimedDailyRewardNow();
    // The options are filled in by hand because play() has no parameter for timedLevelsFirst.
    app::AutoplayOptions options;
    options.levels = 2;
    options.timedLevelsFirst = true;
    std::ostringstream progress;
    options.progress = &progress;
    const AutoplaySummary s = app::runAutoplay(*game.host, options);
    EXPECT_FALSE(s.stuck) << s.ending;
    EXPECT_EQ(s.timed.won, 2) << progress.str();
    EXPECT_EQ(s.timed.lost, 0);
    EXPECT_EQ(s.timed.timeOver, 0);
    EXPECT_EQ(s.timedLevelsWon, 2);
    EXPECT_EQ(s.modes[1].won + s.modes[1].lost, 0) << "no arena level";
    EXPECT_EQ(game.prefs.getInt(game::keys::timedUnlockedLevel), 3);
    EXPECT_EQ(game.prefs.getInt(game::keys::level), 2);
    // The payout varies, so the sum is held between 2 * 500 = 1000 and 2 * 898 = 1796.
    EXPECT_GE(s.coinsEarned, 1000) << "two payouts of 500 to 898";
    EXPECT_LE(s.coinsEarned, 1796);
    EXPECT_EQ(game.engine().scenes().activeName(), "MainMenu") << "home through the hub";
    const std::string text = progress.str();
    EXPECT_NE(text.find("timed level 1 won in "), std::string::npos) << text;
    EXPECT_NE(text.find("timed level 2 won in "), std::string::npos) << text;
    std::ostringstream out;
    app::printAutoplaySummary(s, out);
    EXPECT_NE(out.str().find("timed levels: 2 won, 0 lost; 0 on time over; 2 of 20 won\n"), std::string::npos)
        << out.str();
}

TEST(Autoplay, CountsATimedLevelLostOnTheClock) {
    GameFixture game;
    game.consentGiven();
    game.claimedDailyRewardNow();
    // Level 1 with a clock too short for anyone.
    struct ShortClock : sc::EngineSystem {
        sc::Engine& e;
        explicit ShortClock(sc::Engine& engine) : e(engine) { e.addSystem(this); }
        ~ShortClock() override { e.removeSystem(this); }
        void afterFrame() override {
            auto* gm = game::GameManagerScript::instance.get();
            // The time is cut only before the start, so the running clock is left to the game. The
            // test for more than 5 also leaves a shorter time as it is.
            if (gm && !gm->isGameStarted && gm->levelTime > 5) gm->levelTime = 5;
        }
    } shortClock(game.engine());
    app::AutoplayOptions options;
    options.levels = 3;
    options.timedLevelsFirst = true;
    const AutoplaySummary s = app::runAutoplay(*game.host, options);
    EXPECT_FALSE(s.stuck) << s.ending;
    EXPECT_EQ(s.timed.lost, 3);
    // Time-over runs are part of the losses, not an addition to them: three runs give 3 lost and 3
    // on time over.
    EXPECT_EQ(s.timed.timeOver, 3);
    EXPECT_EQ(s.timed.won, 0);
    EXPECT_EQ(game.prefs.getInt(game::keys::timedUnlockedLevel), 1);
    EXPECT_EQ(*game.prefs.getString(game::keys::gameOver), "TimeUp");
}

}  // namespace
