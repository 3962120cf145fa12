#include "stunts/stunt_meter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "arena/hammar.hpp"
#include "core/content_error.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "stunts/personal_bests.hpp"
#include "physics/physics_fixture.hpp"

namespace game {
namespace {

using sc::Vec3;

constexpr int kHazardLayer = 9;
constexpr float kPi = 3.14159265f;
// The spin that makes `turns` turns in a drop from `height`: the body's own damping and the
// wheels reaching the road before the body itself take about an eighth off free fall's.
Vec3 spinFor(Vec3 axis, float turns, float height) {
    // 0.8 is the height at which the car stands, so only the drop above it counts and height must
    // be greater. From 30 m the fall is sqrt(2 * 29.2 / 9.81), about 2.44 s, and one turn needs
    // 1.13 * 2 * pi / 2.44, about 2.9 radians per second.
    const float fall = std::sqrt(2 * (height - 0.8f) / 9.81f);
    return axis * (1.13f * turns * 2 * kPi / fall);
}

struct StuntWorld : sc::test::PhysicsWorld {
    // Both pointers are null until playerCar or throwCar has run, and point at components that
    // belong to the car's object.
    StuntMeter* meter = nullptr;
    sc::CarController* controller = nullptr;

    StuntWorld() { ground(); }

    // The player's car with its meter, standing or dropped from `at`.
    StuntMeter& playerCar(Vec3 at = {0, 0.8f, 0}) {
        controller = &car(at);
        meter = &controller->object().add<StuntMeter>();
        // Near misses are looked for on this layer, so a test's hazard has to be put on it to be
        // noticed.
        meter->hazardLayers = sc::layerBit(kHazardLayer);
        return *meter;
    }

    // Throws the car from `height` with a spin (radians per second about the car's own
    // axes); it is the same as the world's at the start, the car facing +Z.
    void throwCar(float height, Vec3 spin, Vec3 velocity = {}) {
        playerCar({0, height, 0});
        auto* rb = controller->object().get<sc::RigidBody>();
        rb->setVelocity(velocity);
        rb->setAngularVelocity(spin);
    }
};

TEST(StuntRules, TheShippedRulesReadAndEveryFieldIsChecked) {
    const StuntRules shipped = StuntRules::load(stuntRulesFile(STUNTCAR_DATA_DIR));
    EXPECT_GT(shipped.points.flip, 0);
    EXPECT_FLOAT_EQ(shipped.nearMissMetres, 1.0f);
    EXPECT_FLOAT_EQ(shipped.cleanLandingSeconds, 0.3f);

    nlohmann::json good = nlohmann::json::parse(R"({"points": {"airPerSecond": 1, "jumpPerMetre": 1, "flip": 1,
        "roll": 1, "spin": 1, "cleanLanding": 1, "nearMiss": 1, "star": 1}, "minAirSeconds": 0.5,
        "cleanLandingSeconds": 0.3, "uprightDegrees": 30, "nearMissMetres": 1, "calloutSeconds": 1})");
    // The base document must pass as it is; otherwise the cases below could fail for some reason
    // other than their one change.
    EXPECT_NO_THROW(StuntRules::read("stunts.json", good));
    struct Case {
        const char* pointer;
        nlohmann::json value;
        const char* named;
    } cases[] = {
        {"/points/flip", -5, "points.flip"},
        {"/points/flip", 2.5, "points.flip"},
        {"/points/backflip", 10, "points.backflip"},
        {"/nearMissMetres", 0, "nearMissMetres"},
        {"/uprightDegrees", 120, "uprightDegrees"},
        {"/calloutSecond", 1, "calloutSecond"},
    };
    for (const Case& c : cases) {
        nlohmann::json bad = good;
        // Assigning through a JSON pointer replaces a value that is there and adds one that is
        // not. So "/points/flip" tests a bad value, while "/points/backflip" and "/calloutSecond"
        // test that unknown names are refused.
        bad[nlohmann::json::json_pointer(c.pointer)] = c.value;
        try {
            StuntRules::read("stunts.json", bad);
            ADD_FAILURE() << c.pointer << " was accepted";
        } catch (const ContentError& e) {
            // The message has to name both the field, as a dotted path, and the file, so that
            // whoever edits the rules can find the mistake.
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("stunts.json"), std::string::npos) << e.what();
        }
    }
}

TEST(StuntMeter, ACarStandingOnTheRoadScoresNothing) {
    StuntWorld w;
    StuntMeter& m = w.playerCar();
    w.runSeconds(3);
    EXPECT_EQ(m.score(), 0);
    EXPECT_TRUE(m.stunts().empty());
    EXPECT_FALSE(m.airborne());
}

TEST(StuntMeter, ADropIsAJumpWithItsAirTimeLengthAndACleanLanding) {
    StuntWorld w;
    w.throwCar(12, {}, {0, 0, 10});
    StuntMeter& m = *w.meter;
    w.runSteps(5);
    EXPECT_TRUE(m.airborne());
    w.runSeconds(4);
    ASSERT_GE(m.stunts().size(), 2u);
    const Stunt& jump = m.stunts()[0];
    EXPECT_EQ(jump.kind, StuntKind::Air);
    // Free fall from 12 m to the wheels' reach: about 1.5 s at 10 m/s forwards.
    EXPECT_NEAR(jump.airSeconds, 1.5f, 0.15f);
    EXPECT_NEAR(jump.metres, jump.airSeconds * 10, 1.0f);
    // The time is cut to tenths, not rounded: 1.57 s reads "AIR 1.5 s". The small addition keeps a
    // float just below a full tenth from reading one tenth too low.
    EXPECT_EQ(jump.callout, "AIR " + std::to_string(int(jump.airSeconds)) + "." +
                                std::to_string(int(std::floor(jump.airSeconds * 10 + 1e-3f)) % 10) + " s");
    EXPECT_EQ(m.stunts()[1].kind, StuntKind::CleanLanding);
    EXPECT_EQ(m.stunts()[1].callout, "CLEAN LANDING");
    EXPECT_EQ(m.count(StuntKind::Flip) + m.count(StuntKind::Roll) + m.count(StuntKind::Spin), 0);
    const StuntRules r;
    EXPECT_EQ(m.score(), jump.points + r.points.cleanLanding);
    // Air time and distance are added up before the cut to a whole number, so their fractions can
    // make up a point together.
    EXPECT_EQ(jump.points, int(r.points.airPerSecond * jump.airSeconds + r.points.jumpPerMetre * jump.metres));
}

TEST(StuntMeter, ASmallHopIsNoJump) {
    StuntWorld w;
    // Half a metre above standing height is about 0.32 s of free fall, too short to count as a
    // jump.
    w.throwCar(1.3f, {});
    w.runSeconds(3);
    EXPECT_EQ(w.meter->score(), 0);
}

// The car is thrown high with a spin about one of its own axes and counted on landing.
TEST(StuntMeter, TurnsInTheAirAreCountedAboutTheCarsOwnAxes) {
    struct Case {
        const char* name;
        Vec3 axis;  // world axis = the car's own at the start
        float turns;
        StuntKind kind;
        int counted;
        const char* callout;
    } cases[] = {
        {"one flip", {1, 0, 0}, 1.0f, StuntKind::Flip, 1, "FLIP"},
        {"back flip", {-1, 0, 0}, 1.0f, StuntKind::Flip, 1, "FLIP"},
        {"barrel roll", {0, 0, 1}, 1.0f, StuntKind::Roll, 1, "BARREL ROLL"},
        {"two spins", {0, 1, 0}, 2.0f, StuntKind::Spin, 2, "DOUBLE SPIN"},
        {"half a roll", {0, 0, 1}, 0.5f, StuntKind::Roll, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StuntWorld w;
        w.throwCar(30, spinFor(c.axis, c.turns, 30));
        w.runSeconds(5);
        StuntMeter& m = *w.meter;
        ASSERT_FALSE(m.stunts().empty());
        EXPECT_EQ(m.stunts()[0].kind, StuntKind::Air);
        EXPECT_EQ(m.count(c.kind), c.counted);
        // Whatever is left after the expected kind must be zero: a turn about one axis may not
        // also be counted about another.
        int others = m.count(StuntKind::Flip) + m.count(StuntKind::Roll) + m.count(StuntKind::Spin) - c.counted;
        EXPECT_EQ(others, 0);
        if (c.counted > 0) {
            ASSERT_GE(m.stunts().size(), 3u);
            EXPECT_NEAR(m.stunts()[1].degrees, 360 * c.turns, 25);
            // Round and back on its wheels.
            EXPECT_EQ(m.stunts()[2].kind, StuntKind::CleanLanding);
            EXPECT_EQ(m.stunts()[1].callout, c.callout);
            // Turns are paid one by one, so a double spin is a single stunt in the list worth
            // twice the points of a spin.
            EXPECT_EQ(m.stunts()[1].points, c.counted * (c.kind == StuntKind::Flip   ? StuntRules{}.points.flip
                                                         : c.kind == StuntKind::Roll ? StuntRules{}.points.roll
                                                                                     : StuntRules{}.points.spin));
        }
    }
}

TEST(StuntMeter, TheCalloutsQueueOnTheHudAndGoWhenSaid) {
    StuntWorld w;
    sc::Object& hud = w.engine().create("Callout");
    sc::Text& text = hud.add<sc::Text>();
    hud.setActive(false);
    w.throwCar(30, spinFor({0, 1, 0}, 1, 30));
    StuntMeter& m = *w.meter;
    m.callout = &text;
    // The fall from 30 m takes about 2.44 s, so after two seconds the car is still in the air and
    // there is nothing to announce.
    w.runSeconds(2);
    EXPECT_FALSE(hud.activeSelf());
    std::vector<std::string> seen;
    for (int i = 0; i < 60 * 6; ++i) {
        w.engine().frame();
        // A text is noted when it differs from the last one seen, which turns the many frames a
        // callout stays up into one entry.
        if (hud.activeSelf() && (seen.empty() || seen.back() != text.text)) seen.push_back(text.text);
    }
    ASSERT_EQ(seen.size(), 3u);
    // Only the whole seconds are compared, since the exact tenth depends on how the wheels meet
    // the road.
    EXPECT_EQ(seen[0].rfind("AIR 2.", 0), 0u) << seen[0];
    EXPECT_EQ(seen[1], "SPIN");
    EXPECT_EQ(seen[2], "CLEAN LANDING");
    EXPECT_FALSE(hud.activeSelf());
}

// A run is over when its level is won: a loss may still be followed by a win (an arena car
// crossing its finish under the failure panel), so it stops nothing.
TEST(StuntMeter, NothingIsScoredOnceItsRunIsWon) {
    StuntWorld w;
    sc::Text& line = w.engine().create("StuntScore").add<sc::Text>();
    w.throwCar(12, {});
    w.meter->scoreLine = &line;
    game::LevelEnds& ends = game::LevelEnds::of(w.engine());
    ends.begin({false, 1, 2, 2, &w.meter->object(), 0, false});
    ends.end(game::LevelOutcome::Failed);
    w.runSeconds(4);
    const int scored = w.meter->score();
    EXPECT_GT(scored, 0);
    EXPECT_EQ(line.text, StuntMeter::scoreText(scored));
    auto* rb = w.controller->object().get<sc::RigidBody>();
    rb->movePosition({0, 12, 0});
    w.runSeconds(4);
    EXPECT_GT(w.meter->score(), scored);  // the second drop counted too
    ends.end(game::LevelOutcome::Won);
    const int before = w.meter->score();
    rb->setVelocity({0, 0, 0});
    w.controller->object().setPosition({0, 12, 0});
    w.runSeconds(4);
    EXPECT_EQ(w.meter->score(), before);
}

// A level's countdown, or a car out of play until its second chance: a drop then is no
// jump, the run's clock stands still, and a jump begun in play and ended out of it is lost.
TEST(StuntMeter, OutOfPlayNothingIsScoredAndTheRunsClockStandsStill) {
    StuntWorld w;
    bool inPlay = false;
    w.throwCar(12, {}, {0, 0, 12});
    // The meter asks this callback, and the lambda holds the local by reference, so changing the
    // flag takes the car in or out of play without touching the meter.
    w.meter->inPlay = [&] { return inPlay; };
    w.runSeconds(3);
    EXPECT_EQ(w.meter->score(), 0) << "the drop before play";
    EXPECT_FALSE(w.meter->airborne());

    inPlay = true;
    // finishHere records the run's clock. It reads zero although three seconds were simulated, as
    // they all passed out of play.
    w.meter->finishHere();
    ASSERT_TRUE(w.meter->finishSeconds().has_value());
    EXPECT_NEAR(*w.meter->finishSeconds(), 0, 1e-6) << "no time passed in play";

    // Taken off in play, out of play before landing: neither the jump nor its landing count.
    StuntWorld again;
    again.throwCar(12, {}, {0, 0, 12});
    again.meter->inPlay = [&] { return inPlay; };
    again.runSteps(10);
    EXPECT_TRUE(again.meter->airborne());
    inPlay = false;
    again.runSteps(10);
    // Ten steps out of play are enough to lose the jump; coming back into play does not revive it.
    inPlay = true;
    again.runSeconds(3);
    EXPECT_EQ(again.meter->score(), 0);
    // The first finish is the run's.
    again.meter->finishHere();
    const float first = *again.meter->finishSeconds();
    // The clock holds the ten steps before play stopped and the three seconds after it resumed,
    // but not the ten in between.
    EXPECT_NEAR(first, 3.0f + 10 * again.engine().time().fixedDeltaTime(), 0.05f) << "the clock ran only in play";
    again.runSeconds(1);
    again.meter->finishHere();
    EXPECT_EQ(*again.meter->finishSeconds(), first);
}

TEST(StuntMeter, TheRunsBestsAreKeptAndTheScoreLineSaysWhichAreNew) {
    StuntWorld w;
    sc::Object& finish = w.engine().create("FinishLine");
    finish.setTag("Finish");
    finish.setPosition({0, 1, 30});
    finish.add<sc::BoxCollider>(Vec3{20, 4, 1}).setTrigger(true);
    sc::Text& line = w.engine().create("StuntScore").add<sc::Text>();
    w.throwCar(12, {}, {0, 0, 12});
    w.meter->scoreLine = &line;
    w.runSeconds(5);
    ASSERT_TRUE(w.meter->finishSeconds().has_value());
    EXPECT_NEAR(*w.meter->finishSeconds(), 2.5f, 0.6f);
    sc::MemoryPrefs prefs;
    // One centisecond is stored as the best time, so NEW BEST on the score line can only come from
    // the score.
    prefs.setInt(best_keys::time(1, 2), 1);  // an unbeatable time
    w.meter->saveRun(prefs, 1, 2);
    EXPECT_EQ(prefs.getInt(best_keys::score(1, 2)), w.meter->score());
    EXPECT_EQ(line.text, StuntMeter::scoreText(w.meter->score()) + "  NEW BEST");
    // Saving the same run again only equals the stored score, which is no new best, so the line
    // loses its addition.
    w.meter->saveRun(prefs, 1, 2);
    EXPECT_EQ(line.text, StuntMeter::scoreText(w.meter->score()));
}

// A hammer on a post swings its head past the side of a standing car.
struct HammerPass : StuntWorld {
    sc::Object* head = nullptr;

    explicit HammerPass(float gap) {
        playerCar();
        // The car settles on its wheels before the hammer exists, so the whole swing passes a car
        // at rest.
        runSeconds(1);
        const float reach = 4, halfHead = 0.8f, halfCar = 0.9f;
        sc::Object& post = engine().create("Hammer");
        post.setLayer(kHazardLayer);
        // With the arm pointing at the car, the head's near face is `gap` from its side. For a gap
        // of 0.4 the post stands at x 6.1, the head's centre comes to 2.1 and its face to 1.3,
        // against the car's side at 0.9. A negative gap makes them meet.
        post.setPosition({halfCar + gap + halfHead + reach, 0, 0});
        post.setLocalRotation(sc::Quat::euler(0, 210, 0));
        // A kinematic body is moved by the hammer's script and not by forces, which is what sets
        // it apart from the loose rock in a later test.
        post.add<sc::RigidBody>(800.0f).setKinematic(true);
        post.add<hammar>()._currentSpeed = 60;
        head = &engine().create("Head", &post);
        head->setLayer(kHazardLayer);
        head->setLocalPosition({0, 0.8f, reach});
        head->add<sc::BoxCollider>(Vec3{1.6f, 1.6f, 1.6f});
        // From 210 degrees past 270 (head nearest the car) to about 330: one pass.
        runSeconds(2.1);
    }
};

TEST(StuntMeter, AHammerPassingCloseWithoutTouchingIsANearMiss) {
    struct Case {
        // With a limit of 1 m, gaps of 0.4 and 0.9 are near misses and 2.5 is too far; at -0.5 the
        // head hits the car, and a touch is no near miss.
        float gap;
        int nearMisses;
    } cases[] = {{0.4f, 1}, {0.9f, 1}, {2.5f, 0}, {-0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("gap " + std::to_string(c.gap));
        HammerPass w(c.gap);
        EXPECT_EQ(w.meter->count(StuntKind::NearMiss), c.nearMisses);
        if (c.nearMisses) {
            EXPECT_EQ(w.meter->stunts().back().callout, "NEAR MISS");
            EXPECT_EQ(w.meter->score(), StuntRules{}.points.nearMiss);
        }
    }
}

TEST(StuntMeter, ABoxThatIsNotMovedByTheLevelIsNoHazard) {
    StuntWorld w;
    w.playerCar();
    sc::Object& rock = w.engine().create("Rock");
    // The rock shares the hazards' layer, so the layer cannot be why it is ignored; its body is a
    // free one, pushed once and then left to physics.
    rock.setLayer(kHazardLayer);
    rock.setPosition({0, 1, 12});
    rock.add<sc::BoxCollider>(Vec3{1, 1, 1});
    rock.add<sc::RigidBody>(50.0f);
    w.runSeconds(1);
    w.controller->throttleInput = 0.5f;
    w.controller->steerInput = 0;
    rock.get<sc::RigidBody>()->setVelocity({2.5f, 0, 0});
    w.runSeconds(3);
    EXPECT_EQ(w.meter->count(StuntKind::NearMiss), 0);
}

TEST(StuntMeter, AStarTakenScoresItsPointsWithoutACallout) {
    StuntWorld w;
    w.playerCar();
    sc::Object& star = w.engine().create("Star");
    star.setTag("star");
    // The star's trigger already surrounds the standing car, so no driving is needed, and it
    // counts once although the car stays where it is.
    star.setPosition({0, 1, 0});
    star.add<sc::SphereCollider>(1.0f).setTrigger(true);
    w.runSeconds(1);
    EXPECT_EQ(w.meter->count(StuntKind::Star), 1);
    EXPECT_EQ(w.meter->score(), StuntRules{}.points.star);
    EXPECT_TRUE(w.meter->stunts().back().callout.empty());
}

}  // namespace
}  // namespace game
