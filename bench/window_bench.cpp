// The game in a window on the heaviest arena level (every level of every mode measured
// headless first, the one with the costliest median frame taken), on an arena level named
// (--level MODE:LEVEL, to compare runs without measuring them all again) or on a timed
// level (--timed N), the autopilot at the wheel, for a stretch of real time at 1280x720 at a
// graphics preset (--quality low|medium|high, default medium): frame time median, p99,
// max and the share of the time in frames over 1/60 s and 1/30 s, and the process's peak
// memory. --shadow-map N and --render-scale S override the preset's shadow map and the
// share of the screen's width and height the world is drawn at. Beside it the same level headless (the engine's own cost of a 1/60 s frame,
// without drawing; --window-only leaves it out, so the peak memory is the window's).
// Run it under a display, e.g.
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/window_bench --seconds 60 --quality low
// A level won before the time is up restarts; adverts that come up are closed.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "arena/game_manager.hpp"
#include "level/route_driver.hpp"
#include "backends/adsim/ad_sim.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "frame_stats.hpp"
#include "timed/game_manager_script.hpp"
#include "platform/ui.hpp"
#include "scenes/arena_scene.hpp"
#include "host/game_host.hpp"
#include "scenes/timed_scene.hpp"
#include "window_game.hpp"

namespace {

struct Choice {
    int mode = 1, level = 1;  // mode 0: the timed level `level`
    double frameUs = 0;  // processor time per frame, headless, on average
    int plays = 0;       // the layout the level played (mode 4's last levels draw one)
};

double threadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// User and system time of every thread of the process so far, s.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct LevelRun {
    sc::MemoryPrefs prefs;
    std::unique_ptr<game::GameHost> host;

    bool timed = false;

    explicit LevelRun(const Choice& c) : timed(c.mode == 0) {
        game::Selections::reset();
        prefs.setInt(game::keys::selectedVehicle, 1);
        if (timed) {
            prefs.setInt(game::keys::level, c.level);
        } else {
            prefs.setInt(game::keys::mode, c.mode);
            prefs.setInt(game::keys::levelNo(c.mode), c.level);
            game::Selections::selectedLevelNo = c.level;
        }
        game::GameOptions options;
        options.prefsOverride = &prefs;
        options.startScene = timed ? "GamePlay" : "mode" + std::to_string(c.mode);
        options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
        host = std::make_unique<game::GameHost>(std::move(options));
    }
    // Keeps the level going: adverts closed, a won or lost level restarted, the autopilot on.
    void tend() {
        sc::Engine& e = host->engine();
        if (host->adSim().shown()) host->adSim().closeShown();
        if (timed) {
            for (const char* path : {game::timed_paths::kCompleteRestartButton, game::timed_paths::kFailedRestartButton,
                                     game::timed_paths::kNoThanksButton, game::timed_paths::kRateLaterButton}) {
                sc::Object* o = e.find(path);
                if (auto* b = o ? o->get<sc::Button>() : nullptr; b && b->whyNotClickable().empty()) b->click();
            }
            game::GameManagerScript* gm = game::GameManagerScript::instance.get();
            if (sc::Object* car = gm ? gm->activeCar.get() : nullptr)
                if (auto* driver = car->get<game::RouteDriver>(); driver && !driver->enabled()) game::setTimedAutopilot(e, true);
            return;
        }
        for (const char* path : {game::arena_paths::kCompleteRestartButton, game::arena_paths::kFailedRestartButton,
                                 game::arena_paths::kRewardedNoButton}) {
            sc::Object* o = e.find(path);
            if (auto* b = o ? o->get<sc::Button>() : nullptr; b && b->whyNotClickable().empty()) b->click();
        }
        game::GameManager* gm = game::GameManager::instance.get();
        if (sc::Object* car = gm ? gm->activeCar() : nullptr)
            if (auto* driver = car->get<game::RouteDriver>(); driver && !driver->enabled()) game::setAutopilot(e, true);
    }
};

// Every level of every mode played headless for `seconds`, the autopilot at the wheel: the
// heaviest is the one whose frames take the most processor time on average (a count of its
// blocks and props says little: mode 4's last levels play another level's layout).
Choice heaviestLevel(double seconds) {
    std::vector<Choice> all;
    for (int mode = 1; mode <= 5; ++mode) {
        auto content = game::loadArenaContent(game::defaultContentDir(), mode);
        for (const auto& level : content->levels.levels) all.push_back(Choice{mode, level.number});
    }
    // Every level twice, in two passes over them all, the cheaper of its two figures kept:
    // what another program on the machine did to a pass (caches, memory bandwidth) then
    // does not pick the level.
    constexpr int kPasses = 2;
    for (int pass = 0; pass < kPasses; ++pass)
        for (Choice& c : all) {
            LevelRun run(c);
            run.host->start();
            sc::Engine& e = run.host->engine();
            const int frames = std::max(1, int(seconds * 60));
            double spent = 0;
            for (int i = 0; i < frames; ++i) {
                run.tend();
                const double t0 = threadMicros();
                e.frame();
                spent += threadMicros() - t0;
            }
            const double us = spent / frames;
            c.frameUs = pass == 0 ? us : std::min(c.frameUs, us);
            if (game::GameManager* gm = game::GameManager::instance.get()) c.plays = gm->activeLevelNo + 1;
        }
    std::sort(all.begin(), all.end(), [](const Choice& a, const Choice& b) { return a.frameUs > b.frameUs; });
    std::printf("levels measured: %zu, %d passes; the heaviest (processor time per frame, headless):", all.size(),
                kPasses);
    for (size_t i = 0; i < std::min<size_t>(5, all.size()); ++i)
        std::printf("%s mode %d level %d %.1f us", i ? "," : "", all[i].mode, all[i].level, all[i].frameUs);
    std::printf("\n");
    return all.empty() ? Choice{} : all.front();
}

void print(const char* what, const app::FrameStats& s) {
    std::printf("%-9s %s", what, "");
    s.print(std::cout);
    std::cout.flush();
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60, measureSeconds = 10;
    int width = 1280, height = 720, msaa = 4;
    bool msaaAsked = false;
    const char* picture = nullptr;
    sc::gl::RendererOptions look;
    std::string quality = "medium";
    int timedLevel = 0;
    Choice arena{0, 0};  // --level: this arena level instead of the heaviest
    bool headlessToo = true;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--window-only")) headlessToo = false;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--measure-seconds")) measureSeconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--window")) std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--msaa")) msaa = std::atoi(argv[++i]), msaaAsked = true;
        else if (!std::strcmp(argv[i], "--picture")) picture = argv[++i];
        else if (!std::strcmp(argv[i], "--shadow-map")) look.shadowMapSize = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--render-scale")) look.renderScale = float(std::atof(argv[++i]));
        else if (!std::strcmp(argv[i], "--quality")) quality = argv[++i];
        else if (!std::strcmp(argv[i], "--timed")) timedLevel = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--level")) {
            if (std::sscanf(argv[++i], "%d:%d", &arena.mode, &arena.level) != 2 || arena.mode < 1 || arena.level < 1) {
                std::fprintf(stderr, "window_bench: --level takes MODE:LEVEL, such as 3:10\n");
                return 2;
            }
        }
    }
    if (!sc::gl::qualityNamed(quality)) {
        std::fprintf(stderr, "window_bench: --quality takes low, medium or high\n");
        return 2;
    }
    Choice level{0, timedLevel};
    if (timedLevel > 0) {
        std::printf("timed level %d\n", timedLevel);
    } else if (arena.mode > 0) {
        level = arena;
        std::printf("arena level: mode %d level %d\n", level.mode, level.level);
    } else {
        level = heaviestLevel(measureSeconds);
        std::printf("heaviest arena level: mode %d level %d (plays layout %d), %.1f us a frame headless\n", level.mode,
                    level.level, level.plays, level.frameUs);
    }

    // Headless: the engine's cost per frame at the fixed 1/60 s.
    app::FrameStats headless;
    if (headlessToo) {
        LevelRun run(level);
        run.host->start();
        sc::Engine& e = run.host->engine();
        for (int i = 0; i < int(seconds * 60); ++i) {
            run.tend();
            const auto t0 = std::chrono::steady_clock::now();
            e.frame();
            headless.add(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
    }

    app::FrameStats windowed;
    std::string renderer;
    int drawCalls = 0;
    double cpuPerFrame = 0;
    {
        LevelRun run(level);
        sc::sdl::WindowOptions options;
        options.width = width, options.height = height;
        options.vsync = false;  // the machine's own pace: what it could hold
        options.msaaSamples = msaa;
        options.msaaOnSoftwareRenderer = msaaAsked;
        options.quality = quality;
        app::WindowedGame game(*run.host, options, look);
        renderer = game.window().rendererName();
        run.host->start();
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        while (game.pumpEvents() &&
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            run.tend();
            game.frame();
            drawCalls = std::max(drawCalls, game.drawCalls());
        }
        windowed = game.frameStats();
        cpuPerFrame = (processCpuSeconds() - cpuStart) / double(std::max<size_t>(1, windowed.count()));
        if (picture) game.capture().writePng(picture);
    }
    std::printf("renderer: %s; at most %d draw calls a frame\n", renderer.c_str(), drawCalls);
    std::printf("quality: %s\n", quality.c_str());
    print("window:", windowed);
    // On a machine other programs keep busy the rasteriser's threads get a share of the
    // processors: the time a frame takes follows the processor time it costs.
    std::printf("processor time a frame: %.1f ms (every thread of the process, the windowed run)\n", cpuPerFrame * 1e3);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.0f MB (the process%s)\n", double(usage.ru_maxrss) / 1024,
                headlessToo ? ", headless and windowed runs" : ", windowed run only");
    if (headlessToo)
        std::printf("headless: frames: %zu, engine time per frame median %.1f us, p99 %.1f us, max %.1f us\n",
                headless.count(), headless.median() * 1e6, headless.p99() * 1e6, headless.max() * 1e6);
    return 0;
}
