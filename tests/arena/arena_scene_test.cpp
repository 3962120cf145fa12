#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "arena/game_manager.hpp"
#include "arena/over_lap_sphere.hpp"
#include "arena/route_driver.hpp"
#include "backends/bullet/bullet_world.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"
#include "scenes/arena_scene.hpp"

namespace {

constexpr float kFrame = 1.0f / 64.0f;

std::shared_ptr<const game::ArenaContent> content(int mode) {
    static std::map<int, std::shared_ptr<const game::ArenaContent>> cache;
    auto& c = cache[mode];
    if (!c) c = game::loadArenaContent(STUNTCAR_DATA_DIR, mode);
    return c;
}

struct SceneWorld {
    SceneWorld()
        : clock(sc::SystemTime{std::chrono::seconds{1718463845}}),
          engine(sc::EngineConfig{kFrame, 1, &prefs, &clock, sc::Culture::byName("en-US")}) {
        game::Selections::reset();
        physics = sc::bullet::installBulletPhysics(engine);
        engine.scenes().add("MainMenu", [](sc::Engine& e) { e.create("MainMenuMarker"); });
        for (int m = 1; m <= 5; ++m) {
            engine.scenes().add("mode" + std::to_string(m), [m](sc::Engine& e) { game::buildArenaScene(e, m, *content(m)); });
        }
    }
    void start(int mode, int level, int vehicle = 1) {
        prefs.setInt(game::keys::mode, mode);
        prefs.setInt(game::keys::levelNo(mode), level);
        prefs.setInt(game::keys::selectedVehicle, vehicle);
        game::Selections::selectedLevelNo = level;
        engine.scenes().load("mode" + std::to_string(mode));
        engine.frame();
        engine.frame();
    }
    game::GameManager& gm() { return *game::GameManager::instance.get(); }
    sc::Object& car() { return *gm().activeCar(); }

    std::shared_ptr<sc::bullet::BulletWorld> physics;
    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    sc::Engine engine;
};

TEST(ArenaSceneExperiment, DriveMode1Level1) {
    SceneWorld w;
    int mode = std::getenv("EXP_MODE") ? std::atoi(std::getenv("EXP_MODE")) : 1;
    int lvl = std::getenv("EXP_LEVEL") ? std::atoi(std::getenv("EXP_LEVEL")) : 1;
    w.start(mode, lvl);
    if (mode == 2) { w.gm().VsPanelOk(); w.gm().StartWaitforstart(); }
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    auto* c = w.car().get<sc::CarController>();
    auto* rd = w.car().get<game::RouteDriver>();
    auto* os = w.car().get<game::OverLapSphere>();
    sc::Object* enemy = w.gm().activeLevel()->enemyCar.get();
    for (int i = 0; i < 64 * 40; ++i) {
        w.engine.frame();
        if (i % 16 == 0) {
            if (enemy) { sc::Vec3 q = enemy->position(); std::printf("   enemy (%.2f %.2f %.2f) v=%.2f\n", q.x, q.y, q.z, enemy->get<sc::CarController>()->speed()); }
            sc::Vec3 p = w.car().position();
            std::printf("t=%.2f real=%.2f pos=(%.2f %.2f %.2f) v=%.2f next=%zu/%zu thr=%.2f brk=%.2f st=%.2f ts=%.1f air=%d done=%d fail=%d\n",
                        w.engine.time().time(), w.engine.time().unscaledTime(), p.x, p.y, p.z, c->speed(), rd->nextWaypoint(),
                        rd->waypoints.size(), c->throttleInput, c->brakeInput, c->steerInput, w.engine.time().timeScale(),
                        os->inair, w.gm().isCompleted, w.gm().failedtime());
        }
        if (w.gm().isCompleted) break;
    }
}

TEST(ArenaSceneExperiment, DriveAll) {
    for (int mode = 1; mode <= 5; ++mode) {
        for (int level = 1; level <= game::arenaLevelCount(mode); ++level) {
            SceneWorld w;
            w.start(mode, level);
            if (!game::GameManager::instance) {
                for (auto& l : w.engine.log().since(0)) std::printf("LOG %s\n", l.text.c_str());
                FAIL();
            }
            if (mode == 2) {
                w.gm().VsPanelOk();
                w.gm().StartWaitforstart();
            }
            game::setAutopilot(w.engine, true);
            int frames = 0;
            int firstFail = -1;
            double passT = -1;
            bool home = false;
            for (; frames < 64 * 120; ++frames) {
                w.engine.frame();
                if (!game::GameManager::instance) { home = true; break; }
                if (w.gm().failedtime() > 0 && firstFail < 0) firstFail = frames;
                if (w.gm().isPassed && passT < 0) passT = w.engine.time().time();
                if (w.gm().isCompleted) break;
            }
            if (home) { std::printf("mode %d level %d: went home at %.1f pass=%.1f\n", mode, level, w.engine.time().time(), passT); std::fflush(stdout); continue; }
            sc::Vec3 p = w.car().position();
            std::printf("mode %d level %2d %-14s: completed=%d passAt=%.1f t=%.1f fails=%d firstFail=%.1f pos=(%.1f %.1f %.1f) gen=%d\n", mode, level,
                        content(mode)->levels.levels[size_t(level - 1)].name.c_str(), w.gm().isCompleted, passT,
                        w.engine.time().time(), w.gm().failedtime(), firstFail / 64.0, p.x, p.y, p.z,
                        content(mode)->levels.levels[size_t(level - 1)].generated);
            std::fflush(stdout);
        }
    }
}

}  // namespace
