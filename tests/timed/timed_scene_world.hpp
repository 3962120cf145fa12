/*
 * Builds the world the timed scene tests play in: the shipped content on real Bullet physics, with
 * prefs in memory and a fake clock. A test sets prefs and selections after construction, then
 * loads a scene through start or load, and only then reaches for the game manager, the car or
 * objects by path. Time passes only as frames are run.
 */
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/shipped_screens.hpp"
#include "backends/bullet/bullet_world.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/timed_scene.hpp"

namespace timedtest {

namespace keys = game::keys;
using game::GameManagerScript;

// A power of two, so summed frame times stay exact: 64 frames are one second.
inline constexpr float kSceneFrame = 1.0f / 64.0f;

// Loaded once per test program and shared by each world, hence const.
inline std::shared_ptr<const game::TimedContent> content() {
    static std::shared_ptr<const game::TimedContent> c = game::loadTimedContent(STUNTCAR_DATA_DIR, "https://example.com");
    return c;
}

// The "GamePlay" and "Home" scenes of data/ on the real Bullet world, with a marker menu.
class TimedSceneWorld {
public:
    TimedSceneWorld()
        : clock(sc::SystemTime{std::chrono::seconds{1718463845}}),
          engine(sc::EngineConfig{kSceneFrame, 1, &prefs, &clock, sc::Culture::byName("en-US")}) {
        sc::test::provideShippedScreens(engine);
        game::Selections::reset();
        physics = sc::bullet::installBulletPhysics(engine);
        engine.scenes().add("MainMenu", [](sc::Engine& e) { e.create("MainMenuMarker"); });
        engine.scenes().add("GamePlay", [](sc::Engine& e) { game::buildTimedScene(e, *content()); });
        engine.scenes().add("Home", [](sc::Engine& e) { game::buildHomeScene(e); });
    }
    void load(const std::string& scene) {
        engine.scenes().load(scene);
        engine.frame();
        engine.frame();
    }
    void start(int level) {
        prefs.setInt(keys::level, level);
        load("GamePlay");
    }
    GameManagerScript& gm() { return *GameManagerScript::instance.get(); }
    sc::Object& car() { return *gm().activeCar; }
    sc::Object& object(const std::string& path) {
        sc::Object* o = engine.find(path);
        // Fails the test with the missing path in the message.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    sc::Button& button(const std::string& path) { return *object(path).get<sc::Button>(); }
    // The condition is asked before each frame, so one that already holds runs none. The limit is
    // game time, not real time.
    bool runUntil(const std::function<bool()>& done, double gameSeconds) {
        const double end = engine.time().time() + gameSeconds;
        while (!done()) {
            if (engine.time().time() >= end) return false;
            engine.frame();
        }
        return true;
    }
    // Needs a saved level within 1..20, since it indexes by that number less one.
    const game::TimedLevelDef& def() { return content()->levels.levels[size_t(prefs.getInt(keys::level) - 1)]; }

    std::shared_ptr<sc::bullet::BulletWorld> physics;
    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    // Declared after the prefs and the clock it points to, so it is destroyed before them.
    sc::Engine engine;
};

}  // namespace timedtest
