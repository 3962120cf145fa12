// Cost of one simulated second of an arena level with the car driving: the whole arena
// scene of data/ on the Bullet world, the autopilot at the wheel, every behaviour and
// physics step of the second (60 frames at 1/60 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "backends/bullet/bullet_world.hpp"
#include "core/pref_keys.hpp"
#include "core/screen_library.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "scenes/arena_scene.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One level running with the autopilot driving, two seconds into its run.
struct RunningLevel {
    RunningLevel(int mode, int level, std::shared_ptr<const game::ArenaContent> content)
        : clock(sc::SystemTime{std::chrono::seconds{1718463845}}),
          engine(sc::EngineConfig{kFrame, 1, &prefs, &clock, sc::Culture::invariant()}) {
        game::Selections::reset();
        physics = sc::bullet::installBulletPhysics(engine);
        engine.provide(std::make_shared<game::ScreenLibrary>(std::filesystem::path(STUNTCAR_DATA_DIR) / "screens"));
        const std::string name = "mode" + std::to_string(mode);
        engine.scenes().add(name, [mode, content](sc::Engine& e) { game::buildArenaScene(e, mode, *content); });
        prefs.setInt(game::keys::mode, mode);
        prefs.setInt(game::keys::levelNo(mode), level);
        prefs.setInt(game::keys::selectedVehicle, 1);
        game::Selections::selectedLevelNo = level;
        engine.scenes().load(name);
        engine.runFrames(2);
        game::setAutopilot(engine, true);
        engine.runFrames(120);
    }
    std::shared_ptr<sc::bullet::BulletWorld> physics;
    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    sc::Engine engine;
};

void BM_ArenaSimulatedSecond(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    auto content = game::loadArenaContent(STUNTCAR_DATA_DIR, mode);
    RunningLevel run(mode, level, content);
    for (auto _ : state) run.engine.runFrames(60);
    state.counters["sim_seconds"] = benchmark::Counter(static_cast<double>(state.iterations()));
}

// Ten driven seconds per run (the start, the first jump's slow motion, the next stretch),
// nine runs, the median reported: mode 1 level 1, and mode 5 level 3 with hazards moving.
BENCHMARK(BM_ArenaSimulatedSecond)
    ->Args({1, 1})
    ->Args({5, 3})
    ->Iterations(10)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
