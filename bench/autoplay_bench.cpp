// How fast the game plays itself: a whole arena level driven by the autopilot, from the
// load of its scene to the completion, in the whole game (advertising network, the
// advertising manager from the boot scene, Bullet); and a short campaign from the boot
// scene through the menus. "x_real_time" is simulated seconds per wall second.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#include <stdexcept>
#include <string>

#include "arena/game_manager.hpp"
#include "autoplay.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "replay/level_probe.hpp"
#include "scenes/arena_scene.hpp"
#include "host/game_host.hpp"
#include "scenes/game_scenes.hpp"

namespace {

// 2024-06-15 15:04:05 UTC
const sc::SystemTime kClock{std::chrono::seconds{1718463845}};

std::unique_ptr<game::GameHost> makeHost(sc::MemoryPrefs& prefs) {
    game::GameOptions options;
    options.contentDir = STUNTCAR_DATA_DIR;
    options.prefsOverride = &prefs;
    options.fakeClockStart = kClock;
    options.culture = "C";
    options.watchLevelFiles = false;  // as the campaign of --autoplay plays
    return std::make_unique<game::GameHost>(std::move(options));
}

// A game at its menu, as on a start after the consent was answered: boot, splash and menu
// are through and the advertising manager is up.
std::unique_ptr<game::GameHost> hostAtMenu(sc::MemoryPrefs& prefs) {
    prefs.setInt(game::keys::consentShown, 1);
    prefs.setInt(game::keys::consent, 1);
    auto host = makeHost(prefs);
    host->start();
    host->engine().advance(5);
    return host;
}

// The choices the level screen leaves for level 1 of `mode` with the first car.
void chooseFirstLevel(sc::MemoryPrefs& prefs, int mode) {
    prefs.setInt(game::keys::mode, mode);
    prefs.setInt(game::keys::levelNo(mode), 1);
    prefs.setInt(game::keys::selectedVehicle, 1);
    game::Selections::selectedLevelNo = 1;
}

// Processor time of every frame, from the engine's first hook of the frame to its last:
// the logic, the physics steps and any scene load the frame does. The thread's own clock,
// so that other programs on a shared machine do not count.
class FrameTimer : public sc::EngineSystem {
public:
    explicit FrameTimer(sc::Engine& engine) : engine_(engine) { engine_.addSystem(this); }
    ~FrameTimer() override { engine_.removeSystem(this); }
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    void beforeFrame() override {
        if (reportOver_ > 0) before_ = engine_.scenes().activeName();
        inLevel_ = game::level_probe::isLevelScene(engine_.scenes().activeName());
        start_ = threadMicros();
    }
    void afterFrame() override {
        const double took = threadMicros() - start_;
        if (recording && inLevel_) {
            levelMicros += took;
            levelSeconds += engine_.time().unscaledDeltaTime();
        }
        if (recording) samples.push_back(took);
        if (recording && !levels.empty()) {
            if (!named_) levels.back().name = nameLevel();
            named_ = true;
            levels.back().samples.push_back(took);
        }
        // STUNTCAR_BENCH_LONG_FRAMES=US names every frame longer than US microseconds and the
        // scenes it began and ended in, to find which loads are the long ones.
        if (reportOver_ > 0 && took > reportOver_)
            std::fprintf(stderr, "long frame %zu: %.0f us, %s -> %s\n", samples.size(), took, before_.c_str(),
                         engine_.scenes().activeName().c_str());
    }
    void beforeSceneLoad(int) override {
        if (!nameLevel) return;
        levels.push_back({});
        named_ = false;
    }

    bool recording = true;
    std::vector<double> samples;  // microseconds
    // The frames that ran a level scene: their processor time and the real time they simulated.
    double levelMicros = 0, levelSeconds = 0;
    // With nameLevel set, the frames are also kept per scene load, from the load's frame
    // on, under the name it gives at the end of that frame.
    struct Level {
        std::string name;
        std::vector<double> samples;
    };
    std::function<std::string()> nameLevel;
    std::vector<Level> levels;

    double percentile(double p) const { return percentileOf(samples, p); }
    static double percentileOf(std::vector<double> s, double p) {
        if (s.empty()) return 0;
        const size_t k = std::min(s.size() - 1, static_cast<size_t>(p * static_cast<double>(s.size())));
        std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(k), s.end());
        return s[k];
    }
    double max() const { return samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()); }
    size_t over(double micros) const {
        return static_cast<size_t>(std::count_if(samples.begin(), samples.end(), [micros](double v) { return v > micros; }));
    }

private:
    static double threadMicros() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
    }
    static double reportOver() {
        const char* v = std::getenv("STUNTCAR_BENCH_LONG_FRAMES");
        return v ? std::strtod(v, nullptr) : 0;
    }
    sc::Engine& engine_;
    bool named_ = false;
    bool inLevel_ = false;
    double start_ = 0;
    double reportOver_ = reportOver();
    std::string before_;
};

// One level from its scene load to Levelcomplete; returns the simulated seconds.
double playLevel(game::GameHost& host, sc::MemoryPrefs& prefs, int mode, int level) {
    sc::Engine& engine = host.engine();
    prefs.setInt(game::keys::mode, mode);
    prefs.setInt(game::keys::levelNo(mode), level);
    prefs.setInt(game::keys::selectedVehicle, 1);
    game::Selections::selectedLevelNo = level;
    const double start = engine.time().unscaledTime();
    engine.scenes().load("mode" + std::to_string(mode));
    engine.runFrames(2);
    if (mode == 2) {
        sc::Object* ok = engine.find(game::arena_paths::kVsOkButton);
        if (!ok || !ok->get<sc::Button>()->click()) throw std::runtime_error("no versus panel to confirm");
    }
    if (!game::setAutopilot(engine, true)) throw std::runtime_error("no autopilot");
    bool passed = false;
    for (int frame = 0; frame < 60 * 300; ++frame) {
        engine.frame();
        game::GameManager* gm = game::GameManager::instance.get();
        // The last level of a mode goes to the menu in the frame that completes it.
        if ((gm && gm->isCompleted) || (!gm && passed)) return engine.time().unscaledTime() - start;
        if (!gm || gm->failedtime() > 0) break;
        passed = gm->isPassed;
    }
    throw std::runtime_error("mode " + std::to_string(mode) + " level " + std::to_string(level) + " was not won");
}

void BM_WholeLevel(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    sc::MemoryPrefs prefs;
    auto host = hostAtMenu(prefs);
    double simulated = 0;
    for (auto _ : state) {
        try {
            simulated += playLevel(*host, prefs, mode, level);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["x_real_time"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

// The part of a level that is not driving: building its mode's scene (every level of the
// mode, every car) and starting it.
void BM_LoadLevel(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    sc::MemoryPrefs prefs;
    auto host = hostAtMenu(prefs);
    chooseFirstLevel(prefs, mode);
    for (auto _ : state) {
        host->engine().scenes().load("mode" + std::to_string(mode));
        host->engine().runFrames(2);
    }
}

// A short campaign from the boot scene: consent, splash, menus, car shop, ten levels.
void BM_Campaign(benchmark::State& state) {
    double simulated = 0;
    for (auto _ : state) {
        sc::MemoryPrefs prefs;
        auto host = makeHost(prefs);
        app::AutoplayOptions options;
        options.levels = static_cast<int>(state.range(0));
        const app::AutoplaySummary summary = app::runAutoplay(*host, options);
        if (summary.levelsWon != options.levels) {
            state.SkipWithError(("the campaign won " + std::to_string(summary.levelsWon) + " levels").c_str());
            return;
        }
        simulated += summary.realSeconds;
    }
    state.counters["sim_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["x_real_time"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

// Every frame of a level, from its scene load to its completion: the 99th percentile and
// the longest, in microseconds of processor time.
void BM_LevelFrames(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    const int level = static_cast<int>(state.range(1));
    sc::MemoryPrefs prefs;
    auto host = hostAtMenu(prefs);
    FrameTimer timer(host->engine());
    for (auto _ : state) {
        try {
            playLevel(*host, prefs, mode, level);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
    }
    state.counters["p99_us"] = timer.percentile(0.99);
    state.counters["max_us"] = timer.max();
}

// Every frame of a whole campaign from the boot scene, scene loads included: the longest,
// the 99th percentile and how many took over half a millisecond; the heaviest level's
// 99th percentile frame, arena and timed levels alike; and the level frames' simulated
// seconds per processor second (level_x), every level run of the campaign.
void BM_CampaignFrames(benchmark::State& state) {
    double longest = 0, p99 = 0, over = 0, heaviestP99 = 0, levelX = 0;
    std::string heaviest;
    for (auto _ : state) {
        sc::MemoryPrefs prefs;
        auto host = makeHost(prefs);
        FrameTimer timer(host->engine());
        sc::Engine& engine = host->engine();
        timer.nameLevel = [&engine, &prefs] {
            const std::string scene = engine.scenes().activeName();
            if (scene == "GamePlay") return "timed level " + std::to_string(prefs.getInt(game::keys::level));
            if (scene.rfind("mode", 0) == 0) return scene + " level " + std::to_string(game::Selections::selectedLevelNo);
            return scene;
        };
        app::AutoplayOptions options;
        const app::AutoplaySummary summary = app::runAutoplay(*host, options);
        if (summary.stuck) {
            state.SkipWithError(("the campaign got stuck: " + summary.ending).c_str());
            return;
        }
        levelX = timer.levelSeconds / (timer.levelMicros * 1e-6);
        longest = std::max(longest, timer.max());
        p99 = std::max(p99, timer.percentile(0.99));
        over += static_cast<double>(timer.over(500));
        // The level whose frames are heaviest, of those played for ten seconds or more.
        for (const FrameTimer::Level& level : timer.levels) {
            const bool aLevel = level.name.rfind("timed level", 0) == 0 || level.name.rfind("mode", 0) == 0;
            if (!aLevel || level.samples.size() < 600) continue;
            const double levelP99 = FrameTimer::percentileOf(level.samples, 0.99);
            if (levelP99 > heaviestP99) {
                heaviestP99 = levelP99;
                heaviest = level.name;
            }
        }
    }
    state.counters["max_us"] = longest;
    state.counters["p99_us"] = p99;
    state.counters["heaviest_level_p99_us"] = heaviestP99;
    // The anchor of the whole-process replays of the same campaign's runs.
    state.counters["level_x"] = levelX;
    std::fprintf(stderr, "heaviest level: %s, 99th percentile frame %.1f us\n", heaviest.c_str(), heaviestP99);
    state.counters["frames_over_500us"] = benchmark::Counter(over, benchmark::Counter::kAvgIterations);
}

// The frame that reloads an arena scene (the next level of a mode) and the frame after it
// (the starts), half a second of play apart: the median and the longest of each, in
// microseconds of processor time.
void BM_ReloadFrames(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    sc::MemoryPrefs prefs;
    auto host = hostAtMenu(prefs);
    chooseFirstLevel(prefs, mode);
    sc::Engine& engine = host->engine();
    FrameTimer timer(engine);
    std::vector<double> loads, starts;
    for (auto _ : state) {
        engine.scenes().load("mode" + std::to_string(mode));
        timer.samples.clear();
        engine.runFrames(30);
        loads.push_back(timer.samples[0]);
        starts.push_back(timer.samples[1]);
    }
    auto median = [](const std::vector<double>& v) { return FrameTimer::percentileOf(v, 0.5); };
    state.counters["load_us"] = median(loads);
    state.counters["load_max_us"] = *std::max_element(loads.begin(), loads.end());
    state.counters["start_us"] = median(starts);
}

// Reading and checking every content file, as the game does once at start-up.
void BM_ContentLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(game::GameContent::load(STUNTCAR_DATA_DIR));
}

// The frame that loads a timed level's "GamePlay" scene (the level before it played half a
// second): the median and the longest, in microseconds of processor time.
void BM_LoadTimedLevel(benchmark::State& state) {
    sc::MemoryPrefs prefs;
    auto host = hostAtMenu(prefs);
    prefs.setInt(game::keys::level, static_cast<int>(state.range(0)));
    prefs.setInt(game::keys::selectedVehicle, 1);
    FrameTimer timer(host->engine());
    // The load's physics objects join the world at the next frame's start: that frame is
    // the load's too.
    std::vector<double> loads, nexts;
    for (auto _ : state) {
        host->engine().scenes().load("GamePlay");
        timer.samples.clear();
        host->engine().runFrames(30);
        loads.push_back(timer.samples[0]);
        nexts.push_back(timer.samples[1]);
    }
    auto median = [](const std::vector<double>& v) { return FrameTimer::percentileOf(v, 0.5); };
    state.counters["load_us"] = median(loads);
    state.counters["load_max_us"] = *std::max_element(loads.begin(), loads.end());
    state.counters["next_us"] = median(nexts);
    state.counters["next_max_us"] = *std::max_element(nexts.begin(), nexts.end());
}

// The first and last level of each mode, and one from the middle of the longest mode.
BENCHMARK(BM_WholeLevel)
    ->Args({1, 1})
    ->Args({1, 15})
    ->Args({2, 1})
    ->Args({2, 10})
    ->Args({3, 10})
    ->Args({4, 12})
    ->Args({5, 8})
    ->Args({5, 15})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LevelFrames)->Args({3, 10})->Args({5, 15})->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CampaignFrames)->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ReloadFrames)->DenseRange(1, 5)->Iterations(200)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ContentLoad)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LoadTimedLevel)->Arg(1)->Arg(20)->Iterations(100)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_LoadLevel)->DenseRange(1, 5)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Campaign)
    ->Arg(10)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

