// The stunt score in the timed levels, on the "GamePlay" and "Home" scenes of data/ and the
// real Bullet world: the meter on the level's car while it is in play, the callouts, the
// score line, and the personal bests kept with the level's end.
#include <gtest/gtest.h>

#include "stunts/medal_book.hpp"

#include <optional>
#include <string>
#include <vector>

#include "platform/physics.hpp"
#include "platform/vehicle.hpp"
#include "stunts/personal_bests.hpp"
#include "stunts/stunt_meter.hpp"
#include "timed_scene_world.hpp"

namespace {

using game::GameManagerScript;
using game::StuntMeter;
using timedtest::TimedSceneWorld;
namespace keys = game::keys;
namespace paths = game::timed_paths;
namespace home = game::home_paths;
namespace best_keys = game::best_keys;
constexpr int kTimed = game::kTimedMode;

struct StuntLevel : TimedSceneWorld {
    StuntMeter& meter() { return *car().get<StuntMeter>(); }
    sc::RigidBody& body() { return *car().get<sc::RigidBody>(); }
    sc::Text& text(const char* path) { return *object(path).get<sc::Text>(); }

    // At `at`, facing `heading` (or as it is), moving at `velocity`.
    void put(sc::Vec3 at, sc::Vec3 velocity = {}, std::optional<sc::Quat> heading = {}) {
        car().setPosition(at);
        body().movePosition(at);
        if (heading) {
            car().setRotation(*heading);
            body().moveRotation(*heading);
        }
        body().setVelocity(velocity);
        body().setAngularVelocity({});
    }
    sc::Object& block(const char* tag) {
        for (sc::Object* b : object("Level/Track").children())
            if (b->compareTag(tag)) return *b;
        throw std::runtime_error(std::string("no track block tagged ") + tag);
    }
    // High above the road before the finish, driving at it: a jump, a landing, the finish.
    void jumpToTheFinish() {
        sc::Object& finish = block("Finish");
        put(finish.position() - finish.forward() * 20 + sc::Vec3{0, 3, 0}, finish.forward() * 12, finish.rotation());
    }
    bool hasAnyBest() {
        for (const sc::PrefEntry& e : prefs.entries())
            if (e.key.rfind("Best", 0) == 0) return true;
        return false;
    }
};

// A drop in the intro and a fall onto the net (the car out of play until its second
// chance) score nothing; the jump at the finish scores and is called out on the HUD. The
// best time is the time the level's own clock ran: the allowance less the time left.
TEST(TimedStunts, OnlyPlayScoresAndTheBestTimeIsTheTimeTheClockRan) {
    StuntLevel w;
    w.start(1);
    w.put(w.car().position() + sc::Vec3{0, 8, 0});
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }, 10));
    EXPECT_EQ(w.meter().score(), 0) << "the drop in the intro";

    sc::Object& net = w.block("gameover");
    w.put(net.position() + sc::Vec3{0, 12, 0});
    ASSERT_TRUE(w.runUntil([&] { return !w.gm().isTimerOn; }, 5));
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isTimerOn; }, 6)) << "back at the checkpoint";
    w.engine.runFrames(60);
    EXPECT_EQ(w.meter().score(), 0) << "the fall onto the net and the respawn";

    const float allowed = w.def().levelTime;
    w.jumpToTheFinish();
    std::vector<std::string> callouts;
    sc::Text& callout = w.text(paths::kStuntCallout);
    ASSERT_TRUE(w.runUntil(
        [&] {
            if (callout.object().activeInHierarchy() && (callouts.empty() || callouts.back() != callout.text))
                callouts.push_back(callout.text);
            return w.gm().isLevelCompleted;
        },
        5));
    ASSERT_FALSE(callouts.empty());
    EXPECT_EQ(callouts.front().rfind("AIR ", 0), 0u) << callouts.front();
    const int score = w.meter().score();
    EXPECT_GT(score, 0);
    EXPECT_EQ(w.prefs.getInt(best_keys::score(kTimed, 1)), score);
    const int centiseconds = w.prefs.getInt(best_keys::time(kTimed, 1));
    EXPECT_NEAR(centiseconds, (allowed - w.gm().levelTime) * 100, 8);
    EXPECT_EQ(w.text(paths::kStuntScore).text, StuntMeter::scoreText(score) + "  NEW BEST SCORE AND TIME");

    // Nothing scores once the level is won, though the car rolls on for the celebration.
    w.put(w.car().position() + sc::Vec3{0, 8, 0});
    ASSERT_TRUE(w.runUntil([&] { return w.object(paths::kCompletePanel).activeSelf(); }, 10));
    EXPECT_EQ(w.meter().score(), score);
    EXPECT_EQ(w.text(paths::kStuntScore).text, StuntMeter::scoreText(score) + "  NEW BEST SCORE AND TIME");
}

// The same winning run against the bests already kept: each is replaced only when beaten,
// in the one step that saves the win, and the score line says which are new.
TEST(TimedStunts, ABestIsReplacedOnlyByABetterRunInTheWinsOwnStep) {
    struct Case {
        const char* name;
        int score, centiseconds;  // kept before the run; 0 is none
        bool newScore, newTime;
        const char* says;
    };
    const Case cases[] = {
        {"none kept", 0, 0, true, true, "  NEW BEST SCORE AND TIME"},
        {"both beaten", 1, 999999, true, true, "  NEW BEST SCORE AND TIME"},
        {"neither beaten", 999999, 1, false, false, ""},
        {"a faster time kept", 1, 1, true, false, "  NEW BEST"},
        {"a higher score kept", 999999, 999999, false, true, "  NEW BEST TIME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StuntLevel w;
        if (c.score) w.prefs.setInt(best_keys::score(kTimed, 2), c.score);
        if (c.centiseconds) w.prefs.setInt(best_keys::time(kTimed, 2), c.centiseconds);
        w.prefs.setInt(keys::timedUnlockedLevel, 2);
        w.start(2);
        ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }, 10));
        w.jumpToTheFinish();
        const int commits = w.prefs.commits();
        ASSERT_TRUE(w.runUntil([&] { return w.gm().isLevelCompleted; }, 5));
        EXPECT_EQ(w.prefs.commits() - commits, 1) << "the bests, the outcome, the payout and the unlock: one step";
        EXPECT_EQ(w.prefs.getInt(keys::timedUnlockedLevel), 3);
        const int score = w.meter().score();
        ASSERT_GT(score, 1);
        EXPECT_EQ(w.prefs.getInt(best_keys::score(kTimed, 2)), c.newScore ? score : c.score);
        const int time = w.prefs.getInt(best_keys::time(kTimed, 2));
        if (c.newTime)
            EXPECT_TRUE(time > 1 && time < 999999) << time;
        else
            EXPECT_EQ(time, c.centiseconds);
        EXPECT_EQ(w.text(paths::kStuntScore).text, StuntMeter::scoreText(score) + c.says);
        EXPECT_EQ(w.prefs.getInt(best_keys::score(1, 2)), 0) << "the arena's mode 1 is another level";
    }
}

// A run that scored and then failed (time over, a declined second chance) or was left for
// the hub keeps no best.
TEST(TimedStunts, ALostOrAbandonedRunKeepsNoBest) {
    const char* ends[] = {"time over", "declined", "home", "restart"};
    for (const char* end : ends) {
        SCOPED_TRACE(end);
        const std::string how = end;
        StuntLevel w;
        w.prefs.setInt(keys::timedUnlockedLevel, 11);
        w.start(11);  // no life: a failure offers the advert
        ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }, 10));
        w.put(w.car().position() + sc::Vec3{0, 8, 0});
        w.engine.runFrames(200);
        ASSERT_GT(w.meter().score(), 0) << "something to keep";
        if (how == "time over") {
            w.gm().levelTime = 0.01f;
        } else if (how == "declined") {
            w.put(w.block("gameover").position() + sc::Vec3{0, 5, 0});
            ASSERT_TRUE(w.runUntil([&] { return w.object(paths::kWatchVideoPanel).activeSelf(); }, 6));
            ASSERT_TRUE(w.button(paths::kNoThanksButton).click());
        } else {
            ASSERT_TRUE(w.button(paths::kPauseButton).click());
            ASSERT_TRUE(w.button(how == "home" ? paths::kPauseHomeButton : paths::kPauseRestartButton).click());
        }
        w.engine.advance(6);
        if (how == "home")
            EXPECT_NE(w.engine.find(home::kHub), nullptr);
        else if (how == "restart")
            EXPECT_EQ(w.meter().score(), 0) << "a new run";
        else
            EXPECT_TRUE(w.gm().isLevelFailed);
        EXPECT_FALSE(w.hasAnyBest());
        EXPECT_EQ(w.prefs.getInt(keys::timedUnlockedLevel), 11);
    }
}

// A car standing across the sweep of one of level 8's hammers, placed a little nearer the
// post each run: far off nothing, close by a near miss while the clock runs on, nearer
// still the hit that fails the level, which is no near miss.
TEST(TimedStunts, ARealHammerPassingCloseIsANearMissAndOneThatHitsIsNone) {
    int nearMisses = 0, hits = 0, nothing = 0;
    for (float k = 0; k <= 14; k += 0.5f) {
        SCOPED_TRACE("metres from the post: " + std::to_string(k));
        StuntLevel w;
        w.prefs.setInt(keys::timedUnlockedLevel, 8);
        w.start(8);
        ASSERT_TRUE(w.runUntil([&] { return w.gm().isGameStarted; }, 10));
        sc::Object* post = nullptr;
        for (sc::Object* p : w.object("Level/Props").children())
            if (!post && p->name().rfind("Hammer", 0) == 0) post = p;
        ASSERT_NE(post, nullptr);
        // The checkpoint after the hammer faces down the road, its marker in the route's lane.
        sc::Object* gate = nullptr;
        for (sc::Object* c : w.object(paths::kCheckpoints).children())
            if (!gate || sc::distance(c->position(), post->position()) < sc::distance(gate->position(), post->position()))
                gate = c;
        const sc::Vec3 marker = gate->find("Marker")->position();
        const sc::Vec3 across = gate->right() * (sc::dot(marker - post->position(), gate->right()) > 0 ? 1.0f : -1.0f);
        sc::Vec3 at = post->position() + across * k;
        at.y = marker.y;
        w.put(at, {}, gate->rotation());
        w.engine.advance(4);
        const int near = w.meter().count(game::StuntKind::NearMiss);
        const bool hit = !w.gm().isTimerOn;
        EXPECT_FALSE(hit && near > 0);
        nearMisses += near > 0;
        hits += hit;
        nothing += !hit && near == 0;
    }
    EXPECT_GT(nearMisses, 0);
    EXPECT_GT(hits, 0);
    EXPECT_GT(nothing, 0);
}

// Beside each open level of the hub its bests; nothing beside a level without any, nor
// beside a locked one (even with bests kept from before).
TEST(TimedHub, ShowsTheBestsOfOpenLevelsOnly) {
    TimedSceneWorld w;
    w.prefs.setInt(keys::timedUnlockedLevel, 3);
    w.prefs.setInt(best_keys::time(kTimed, 1), 1642);
    w.prefs.setInt(best_keys::score(kTimed, 1), 350);
    w.prefs.setInt(best_keys::time(kTimed, 3), 2544);
    w.prefs.setInt(best_keys::score(kTimed, 5), 900);
    w.prefs.setInt(best_keys::score(1, 2), 700);  // mode 1's level 2, not the hub's
    w.prefs.setInt(game::medal_keys::medal(kTimed, 3), 2);
    w.prefs.setInt(game::medal_keys::medal(kTimed, 5), 3);  // locked: not shown
    w.load("Home");
    auto best = [&](int n) { return w.object(std::string(home::kLevelBestPrefix) + std::to_string(n)).get<sc::Text>()->text; };
    auto medal = [&](int n) { return w.object("Canvas/HomePanel/Levels/Medal" + std::to_string(n)).get<sc::Text>()->text; };
    EXPECT_EQ(medal(3), "SILVER");
    EXPECT_EQ(medal(1), "");
    EXPECT_EQ(medal(5), "") << "locked";
    EXPECT_EQ(best(1), "BEST 0:16.42  350 PTS");
    EXPECT_EQ(best(2), "");
    EXPECT_EQ(best(3), "BEST 0:25.44");
    EXPECT_EQ(best(4), "");
    EXPECT_EQ(best(5), "") << "locked";
    for (int n = 6; n <= 20; ++n) EXPECT_EQ(best(n), "") << n;
}

}  // namespace
