#pragma once
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/shipped_screens.hpp"
#include "arena/game_manager.hpp"
#include "arena/levels_info.hpp"
#include "backends/bullet/bullet_world.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"
#include "scenes/arena_scene.hpp"

namespace scenetest {

// A power of two, so game and real time add up exactly at time scale 1.
inline constexpr float kFrame = 1.0f / 64.0f;
inline constexpr int kFramesPerSecond = 64;

// The content of data/, read once per test program (the files do not change under it).
inline std::shared_ptr<const game::ArenaContent> content(int mode) {
    static std::map<int, std::shared_ptr<const game::ArenaContent>> cache;
    auto& c = cache[mode];
    if (!c) c = game::loadArenaContent(STUNTCAR_DATA_DIR, mode);
    return c;
}

// How a level run ended, as the arena controller saw it. Kept outside the scene: the last
// level of a mode goes home in the same frame it completes, and the controller with it.
struct Outcome {
    bool passed = false;     // crossed a finish line
    bool completed = false;  // the level was completed (GameManager.Levelcomplete)
    int failures = 0;        // failures counted by the controller
    double passedAt = -1;    // game time of the crossing
};

// Copies the controller's flags into an Outcome at the end of every frame (before a scene
// load of that frame takes the controller away).
class OutcomeWatch : public sc::Behaviour {
public:
    Outcome* outcome = nullptr;

protected:
    void onLateFrame() override {
        game::GameManager* gm = game::GameManager::instance.get();
        if (!gm || !outcome) return;
        if (gm->isPassed && !outcome->passed) outcome->passedAt = time().time();
        outcome->passed |= gm->isPassed;
        outcome->completed |= gm->isCompleted;
        outcome->failures = std::max(outcome->failures, gm->failedtime());
    }
};

// The arena scenes of data/ on the real Bullet world, with a marker scene for the menu.
class SceneWorld {
public:
    SceneWorld()
        : clock(sc::SystemTime{std::chrono::seconds{1718463845}}),
          engine(sc::EngineConfig{kFrame, 1, &prefs, &clock, sc::Culture::byName("en-US")}) {
        sc::test::provideShippedScreens(engine);
        game::Selections::reset();
        physics = sc::bullet::installBulletPhysics(engine);
        engine.scenes().add("MainMenu", [](sc::Engine& e) { e.create("MainMenuMarker"); });
        for (int m = 1; m <= 5; ++m)
            engine.scenes().add("mode" + std::to_string(m),
                                [m](sc::Engine& e) { game::buildArenaScene(e, m, *content(m)); });
    }

    // What the level screen leaves behind, then the scene loads and starts.
    void start(int mode, int level, int vehicle = 1) {
        prefs.setInt(game::keys::mode, mode);
        prefs.setInt(game::keys::levelNo(mode), level);
        prefs.setInt(game::keys::selectedVehicle, vehicle);
        game::Selections::selectedLevelNo = level;
        engine.scenes().load("mode" + std::to_string(mode));
        engine.frame();  // the scene loads
        engine.frame();  // its behaviours start
    }
    // Mode 4 plays a random level 3 to 11 in place of levels 13 to 15; this starts the
    // numbered level itself (the saved mode is left empty, which only that rule reads
    // besides the unlocking and the payout).
    void startItself(int mode, int level) {
        start(mode, level);
        if (mode == 4 && gm().activeLevelNo != level - 1) {
            prefs.setInt(game::keys::mode, 0);
            engine.scenes().load("mode" + std::to_string(mode));
            engine.frame();
            engine.frame();
        }
    }
    // Watches the running scene's controller into `outcome` from now on.
    Outcome& watch() {
        outcome = Outcome{};
        engine.create("OutcomeWatch").add<OutcomeWatch>().outcome = &outcome;
        return outcome;
    }

    // The versus panel's confirmation, as the player presses it.
    bool pressVsOk() { return button(game::arena_paths::kVsOkButton).click(); }

    game::GameManager& gm() {
        game::GameManager* g = game::GameManager::instance.get();
        if (!g) throw std::runtime_error("no arena controller");
        return *g;
    }
    bool running() const { return static_cast<bool>(game::GameManager::instance); }
    sc::Object& car() { return *gm().activeCar(); }
    sc::RigidBody& body() { return *car().get<sc::RigidBody>(); }
    sc::CarController& controller() { return *car().get<sc::CarController>(); }
    sc::Object& level() { return *gm().activeLevel()->levelObject; }
    const game::LevelDef& levelDef(int mode) { return content(mode)->levels.levels[size_t(gm().activeLevelNo)]; }
    sc::Object& object(const std::string& path) {
        sc::Object* o = engine.find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    sc::Button& button(const std::string& path) { return *object(path).get<sc::Button>(); }

    // Frames until `done` holds, at most `seconds` of game time; returns whether it did.
    bool runUntil(const std::function<bool()>& done, double seconds = 120) {
        const double end = engine.time().time() + seconds;
        int guard = 0;
        while (!done()) {
            // Game time stands still while paused; real time bounds the wait then.
            if (engine.time().time() >= end || ++guard > kFramesPerSecond * 600) return false;
            engine.frame();
        }
        return true;
    }
    void runSeconds(double seconds) { engine.advance(seconds); }
    double gameTime() const { return const_cast<sc::Engine&>(engine).time().time(); }
    double realTime() const { return const_cast<sc::Engine&>(engine).time().unscaledTime(); }

    // Puts the car somewhere at once, the way ResetCar does.
    void teleport(sc::Vec3 world) {
        car().setPosition(world);
        body().movePosition(world);
        body().setVelocity({});
    }

    Outcome outcome;
    // Declared before the engine: the scenes' bodies leave the world as the engine goes.
    std::shared_ptr<sc::bullet::BulletWorld> physics;
    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    sc::Engine engine;
};

}  // namespace scenetest
