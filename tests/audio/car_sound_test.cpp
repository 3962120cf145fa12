/*
 * Checks how a car's tuning and its momentary state become sound levels, by plain function calls
 * without an audio device. engineCharacter turns a tuning into an engine clip and a pitch range,
 * carSoundLevels takes that and a CarState and gives engine pitch, engine gain and skid gain, and
 * impactGain rates a hit. Many checks compare results with each other rather than with fixed
 * numbers, so the curves can be retuned as long as their order holds.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "backends/audio/car_sound.hpp"

namespace {

using sc::audio::CarState;
using sc::audio::carSoundLevels;
using sc::audio::EngineCharacter;
using sc::audio::engineCharacter;

std::vector<std::pair<std::string, sc::CarTuning>> gameCars() {
    std::ifstream in(std::string(STUNTCAR_DATA_DIR) + "/cars.json");
    // A missing file makes parse throw, which fails the test instead of letting it run on an empty
    // list.
    nlohmann::json doc = nlohmann::json::parse(in);
    std::vector<std::pair<std::string, sc::CarTuning>> cars;
    for (const auto& c : doc.at("cars")) cars.emplace_back(c.at("name"), sc::CarTuning::fromJson(c.at("tuning")));
    return cars;
}

TEST(CarSound, TheGamesCarsHaveThreeEngineKindsAndNoTwoSoundAlike) {
    std::set<std::string> kinds;
    std::set<std::pair<std::string, float>> voices;
    auto cars = gameCars();
    for (const auto& [name, tuning] : cars) {
        EngineCharacter c = engineCharacter(tuning);
        kinds.insert(c.clip);
        // Two cars with the same clip and the same redline pitch fall together in the set, and the
        // count below comes out short.
        voices.insert({c.clip, c.redlinePitch});
        EXPECT_LT(c.idlePitch, c.redlinePitch) << name;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"engine/small", "engine/sport", "engine/big"}));
    EXPECT_EQ(voices.size(), cars.size());
}

TEST(CarSound, HeavyCarsRumbleAndStrongLightOnesScream) {
    sc::CarTuning heavy;
    heavy.mass = 1600;
    heavy.engineForce = 3800;
    sc::CarTuning strong;
    strong.mass = 1100;
    strong.engineForce = 5000;
    sc::CarTuning plain;  // the default tuning: 1200 kg, 2600 N
    // Force per kilogram is about 2.4 N for the heavy car, 4.5 for the strong and 2.2 for the
    // plain, so the strong car stands out by that ratio and the heavy one barely does.
    EXPECT_EQ(engineCharacter(heavy).clip, "engine/big");
    EXPECT_EQ(engineCharacter(strong).clip, "engine/sport");
    EXPECT_EQ(engineCharacter(plain).clip, "engine/small");
}

TEST(CarSound, EnginePitchRisesWithTheRevsThroughEachGearAndDropsAtTheChange) {
    EngineCharacter c = engineCharacter(sc::CarTuning{});
    CarState s;
    s.throttle = 1;
    float last = 0;
    for (int gear = 1; gear <= 3; ++gear) {
        s.gear = gear;
        float bottom = 0;
        for (float share : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            s.gearShare = share;
            float p = carSoundLevels(c, s).enginePitch;
            if (share == 0) {
                bottom = p;
                // last still holds the pitch at the top of the gear below; first gear has none to
                // compare with.
                if (gear > 1) {
                    EXPECT_LT(p, last) << "the revs drop when the box changes up to gear " << gear;
                }
            } else {
                EXPECT_GT(p, last) << "gear " << gear << " share " << share;
            }
            last = p;
        }
        EXPECT_GT(last, bottom);
    }
    EXPECT_LE(last, c.redlinePitch);
}

TEST(CarSound, ThrottleMakesTheEngineLouderAndRevsItStandingStill) {
    EngineCharacter c = engineCharacter(sc::CarTuning{});
    CarState idle, floored;
    floored.throttle = 1;
    EXPECT_GT(carSoundLevels(c, floored).engineGain, carSoundLevels(c, idle).engineGain);
    EXPECT_GT(carSoundLevels(c, floored).enginePitch, carSoundLevels(c, idle).enginePitch);
    EXPECT_FLOAT_EQ(carSoundLevels(c, idle).enginePitch, c.idlePitch);
    CarState reversing = floored;
    // Full throttle backwards must sound as loud as forwards, so the sign must not reach the gain.
    reversing.throttle = -1;
    reversing.gear = -1;
    EXPECT_FLOAT_EQ(carSoundLevels(c, reversing).engineGain, carSoundLevels(c, floored).engineGain);
    CarState held = floored;  // before the start the controller holds the car
    // The throttle is still 1 here: with the engine off it must be ignored.
    held.engineOn = false;
    EXPECT_FLOAT_EQ(carSoundLevels(c, held).enginePitch, c.idlePitch);
    EXPECT_LT(carSoundLevels(c, held).engineGain, carSoundLevels(c, idle).engineGain);
}

TEST(CarSound, TyresSquealWhenTheCarSlidesOrTheHandbrakeLocksThem) {
    EngineCharacter c = engineCharacter(sc::CarTuning{});
    // Vertical speed stands for being off the ground, rising or falling, and silences the tyres
    // even at a lateral speed of 9, where 7 on the road squeals.
    struct Case {
        const char* what;
        float speed, lateral, vertical, handbrake;
        bool squeals;
    } cases[] = {
        {"straight at speed", 30, 0.5f, 0, 0, false},
        {"a gentle curve", 20, 2, 0, 0, false},
        {"hard cornering", 20, 7, 0, 0, true},
        {"handbrake at speed", 15, 0, 0, 1, true},
        {"handbrake standing still", 0.5f, 0, 0, 1, false},
        {"sliding in the air", 20, 9, -9, 0, false},
        {"handbrake in the air", 20, 0, 6, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        CarState s;
        s.speed = k.speed;
        s.lateralSpeed = k.lateral;
        s.verticalSpeed = k.vertical;
        s.handbrake = k.handbrake;
        float g = carSoundLevels(c, s).skidGain;
        if (k.squeals) {
            EXPECT_GT(g, 0.3f);
        } else {
            EXPECT_EQ(g, 0.0f);
        }
        EXPECT_LE(g, 1.0f);
    }
}

TEST(CarSound, HitsAreHeardAboveANudgeAndLouderTheHarder) {
    EXPECT_EQ(sc::audio::impactGain(0), 0);
    EXPECT_EQ(sc::audio::impactGain(1.5f), 0);
    EXPECT_GT(sc::audio::impactGain(6), 0);
    EXPECT_GT(sc::audio::impactGain(10), sc::audio::impactGain(6));
    // Full gain is a ceiling, and the sign of the argument does not matter.
    EXPECT_EQ(sc::audio::impactGain(40), 1);
    EXPECT_EQ(sc::audio::impactGain(-40), 1);
}

}  // namespace
