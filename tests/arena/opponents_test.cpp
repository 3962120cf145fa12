/*
 * Runs an opponent and the player's car over a finish line in both orders and checks who is
 * charged with a failure and which place is shown. Other tests check the turning of wheels, which
 * tags the finish script accepts, and which opponent is switched on for a level. Extra objects and
 * scripts are added by a decorate function that is set before the world starts.
 */
#include <gtest/gtest.h>

#include "arena/ai_car.hpp"
#include "arena/ai_cartrigger.hpp"
#include "arena/finish.hpp"
#include "arena/opponentscrit.hpp"
#include "arena_world.hpp"

namespace {

using arenatest::addVolume;
using arenatest::ArenaWorld;
using arenatest::kSpawn;
using game::GameManager;

// ---------------------------------------------------------------- the race

struct RaceCase {
    const char* name;
    bool opponentFirst;
    bool aiCar;         // AIcar on the opponent
    // The cases switch on either this or aiCar, never both, so each way of noticing the opponent's
    // arrival is tested alone.
    bool finishScript;  // `finish` on the finish volume
    int wantFailures;
    const char* wantPosition;
};

class Race : public ::testing::TestWithParam<RaceCase> {};

TEST_P(Race, TheOpponentFailsThePlayerOnlyByArrivingFirst) {
    // Declared before the world, whose decorate function refers to it: locals are destroyed in
    // reverse order, so the reference stays valid as long as the world lives.
    const RaceCase c = GetParam();
    ArenaWorld w;
    w.options.levels = 10;
    w.options.enemies = true;
    w.decorate = [&c](sc::Engine& e, GameManager& gm) {
        sc::Object& hud = e.create("PositionText");
        auto& text = hud.add<sc::Text>();
        for (auto& info : gm.levels) {
            sc::Object& enemy = *info->enemyCar;
            if (c.aiCar) {
                auto& ai = enemy.add<game::AIcar>();
                for (int i = 0; i < 4; ++i) ai.wheels.push_back(enemy.find("Wheel" + std::to_string(i)));
            }
            enemy.add<game::AIcartrigger>().positiontxt = &text;
            // The line is 14 ahead of the spawn point and 30 wide, so cars starting side by side
            // both go through it.
            sc::Object& line = addVolume(e, info->levelObject.get(), "Finish", kSpawn + sc::Vec3{0, 0, 14}, {30, 6, 1});
            if (c.finishScript) line.add<game::finish>();
        }
    };
    w.start(2, 1);
    GameManager& gm = w.gm();
    gm.VsPanelOk();
    sc::Object& enemy = *gm.levels[0]->enemyCar;
    // Made dynamic so that the velocity given in cross() carries the opponent over the line.
    enemy.get<sc::RigidBody>()->setKinematic(false);
    w.engine.runFrames(20);
    sc::Text& position = *w.engine.find("PositionText")->get<sc::Text>();
    EXPECT_EQ(position.text, "1st");

    auto cross = [&](sc::Object& car) {
        car.get<sc::RigidBody>()->setVelocity(car.forward() * 12);
        // Waits until the car is 18 ahead of the spawn point, 4 past the centre of the line, so
        // the crossing is over before the next car sets off.
        return w.runUntil([&] { return car.position().z > kSpawn.z + 18; }, 300);
    };
    if (c.opponentFirst) {
        ASSERT_TRUE(cross(enemy));
        ASSERT_TRUE(cross(w.car()));
    } else {
        ASSERT_TRUE(cross(w.car()));
        // The win must be on record before the opponent arrives, or the case would not test that a
        // win stays a win.
        ASSERT_TRUE(gm.isPassed);
        ASSERT_TRUE(cross(enemy));
    }
    EXPECT_EQ(gm.failedtime(), c.wantFailures);
    EXPECT_EQ(gm.rewardedpanel->activeSelf(), c.wantFailures == 1);
    EXPECT_EQ(position.text, c.wantPosition);
    EXPECT_TRUE(w.engine.log().contains("TriggerFinishVolume"));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, Race,
    ::testing::Values(RaceCase{"OpponentFirstAIcar", true, true, false, 1, "2nd"},
                      RaceCase{"PlayerFirstAIcar", false, true, false, 0, "1st"},
                      RaceCase{"OpponentFirstFinishVolume", true, false, true, 1, "2nd"},
                      // A win stays a win: no failure offer over a level already won.
                      RaceCase{"PlayerFirstFinishVolume", false, false, true, 0, "1st"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Opponents, AIcarSpinsItsWheelsFivePerFrame) {
    ArenaWorld w;
    w.options.levels = 10;
    w.options.enemies = true;
    w.decorate = [](sc::Engine& e, GameManager& gm) {
        sc::Object& enemy = *gm.levels[0]->enemyCar;
        auto& ai = enemy.add<game::AIcar>();
        for (const char* name : {"RimLeft", "RimRight"}) ai.wheels.push_back(&e.create(name, &enemy));
    };
    w.start(2, 1);
    w.gm().VsPanelOk();
    // Runs a frame before the baseline is read, so the measured turn covers just the four frames
    // that follow.
    w.engine.frame();
    sc::Object& rim = *w.gm().levels[0]->enemyCar->find("RimRight");
    const sc::Quat before = rim.localRotation();
    w.engine.runFrames(4);
    EXPECT_NEAR(sc::angleBetween(before, rim.localRotation()), 20.0f, 0.01f);
    // The angle above has no axis or sign. Multiplying the turn on the right applies it in the
    // wheel's own frame, so a spin about another axis or backwards fails here.
    EXPECT_NEAR(sc::angleBetween(before * sc::Quat::euler(20, 0, 0), rim.localRotation()), 0.0f, 0.01f)
        << "about its own X axis";
}

TEST(Opponents, FinishIgnoresAnythingButTheEnemy) {
    ArenaWorld w;
    w.options.levels = 1;
    w.decorate = [](sc::Engine& e, GameManager& gm) {
        addVolume(e, gm.levels[0]->levelObject.get(), "Finish", kSpawn + sc::Vec3{0, 0, 40}).add<game::finish>();
    };
    w.start(1, 1);
    sc::Object& car = w.car();
    sc::Object& stranger = w.engine.create("Stranger");
    stranger.setTag("enemy");  // differs only in letter case
    auto& collider = stranger.add<sc::BoxCollider>();
    auto& line = *w.engine.find("Level1/FinishVolume")->get<game::finish>();
    // Called directly through the base class, so no car has to drive and only the collider passed
    // in decides the outcome.
    static_cast<sc::Behaviour&>(line).onTriggerEnter(collider);
    static_cast<sc::Behaviour&>(line).onTriggerEnter(*car.get<sc::BoxCollider>());
    EXPECT_EQ(w.gm().failedtime(), 0);
    // The same object and collider as before, so the failure can come only from the changed tag.
    stranger.setTag("Enemy");
    static_cast<sc::Behaviour&>(line).onTriggerEnter(collider);
    EXPECT_EQ(w.gm().failedtime(), 1);
    EXPECT_TRUE(w.engine.log().contains("done"));
}

// ---------------------------------------------------------------- opponentscrit

TEST(Opponents, OpponentscritBringsInTheActiveLevelsOpponentClampedIntoRange) {
    struct Case {
        int levelNo;
        int wantActive;
        bool wantWarning;
    };
    // Level numbers count from 1 and opponents from 0: level 4 wants index 3, while level 9 would
    // be index 8 and is clamped to 4, the last, with a warning.
    for (const Case c : {Case{4, 3, false}, Case{1, 0, false}, Case{9, 4, true}}) {
        ArenaWorld w;
        w.decorate = [](sc::Engine& e, GameManager&) {
            sc::Object& holder = e.create("Opponents");
            auto& script = holder.add<game::opponentscrit>();
            for (int i = 0; i < 5; ++i) {
                sc::Object& o = e.create("Opponent" + std::to_string(i), &holder);
                // All start switched off, so an active one was switched on after the scene was
                // built.
                o.setActive(false);
                script.opponent.push_back(&o);
            }
        };
        // Taken before the start, so the search below covers only what this run logs.
        size_t mark = w.engine.log().mark();
        w.start(1, c.levelNo);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(w.engine.find("Opponents/Opponent" + std::to_string(i))->activeSelf(), i == c.wantActive)
                << c.levelNo << " " << i;
        EXPECT_EQ(w.engine.log().contains("no opponent for level index", mark), c.wantWarning) << c.levelNo;
    }
}

}  // namespace
