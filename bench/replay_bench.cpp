// What recording costs and how fast a replay runs. The campaign of the first level runs
// (menus, car shop, levels, adverts) with the run recorder on and off, interleaved, on the
// thread's own processor clock; then every run it won, replayed from its record.
//   overhead_pct: (recording on - off) / off, median of the interleaved pairs.
//   campaign_level_x / replay_x: simulated seconds of the level frames per processor second,
//   in the campaign and in the replays of its runs; replay_vs_campaign their ratio (a
//   replay's game is fresh: its first frames start the whole scene and it builds the other
//   levels ahead as any new game does, which the campaign did once for all its levels).
//   campaign_frame_median_us / replay_frame_median_us: the median level frame of each;
//   frame_cost_ratio = replay / campaign.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "autoplay.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "replay/level_probe.hpp"
#include "replay/run_recorder.hpp"
#include "replay_run.hpp"
#include "host/game_host.hpp"

namespace {

constexpr int kLevelRuns = 20;
constexpr int kPairs = 7;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Processor time and simulated real time of the frames that run a level scene.
class LevelFrames : public sc::EngineSystem {
public:
    explicit LevelFrames(sc::Engine& engine) : engine_(engine) { engine_.addSystem(this); }
    ~LevelFrames() override { engine_.removeSystem(this); }
    LevelFrames(const LevelFrames&) = delete;
    LevelFrames& operator=(const LevelFrames&) = delete;
    void beforeFrame() override {
        inLevel_ = game::level_probe::isLevelScene(engine_.scenes().activeName());
        start_ = threadSeconds();
    }
    void afterFrame() override {
        if (!inLevel_) return;
        const double took = threadSeconds() - start_;
        cpu += took;
        simulated += engine_.time().unscaledDeltaTime();
        if (engine_.time().unscaledDeltaTime() < 0.1f) frames.push_back(took);
    }
    double cpu = 0, simulated = 0;
    std::vector<double> frames;  // processor seconds of each frame of the frame time

private:
    sc::Engine& engine_;
    bool inLevel_ = false;
    double start_ = 0;
};

struct Campaign {
    double cpu = 0;
    double levelCpu = 0, levelSimulated = 0;
    std::vector<double> frames;
    std::vector<game::RunRecord> runs;
};

Campaign campaign(bool record) {
    game::Selections::reset();
    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.contentDir = STUNTCAR_DATA_DIR;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
    options.culture = "C";
    options.recordRuns = record;
    game::GameHost host(std::move(options));
    Campaign c;
    if (record) host.runRecorder()->onFinished = [&c](const game::RunRecord& r) { c.runs.push_back(r); };
    LevelFrames frames(host.engine());
    app::AutoplayOptions play;
    play.levels = kLevelRuns;
    const double start = threadSeconds();
    app::runAutoplay(host, play);
    c.cpu = threadSeconds() - start;
    c.levelCpu = frames.cpu;
    c.levelSimulated = frames.simulated;
    c.frames = frames.frames;
    return c;
}

void BM_RecordingAndReplay(benchmark::State& state) {
    std::vector<double> overheads, campaignSpeeds, replaySpeeds;
    for (auto _ : state) {
        for (int pair = 0; pair < kPairs; ++pair) {
            // Which goes first changes from pair to pair.
            Campaign on, off;
            if (pair % 2 == 0) {
                off = campaign(false);
                on = campaign(true);
            } else {
                on = campaign(true);
                off = campaign(false);
            }
            overheads.push_back((on.cpu - off.cpu) / off.cpu * 100);
            campaignSpeeds.push_back(off.levelSimulated / off.levelCpu);
            if (pair != 0) continue;
            double replayCpu = 0, replaySimulated = 0;
            std::vector<double> replayFrames;
            for (const game::RunRecord& run : on.runs) {
                app::Replay replay(run, STUNTCAR_DATA_DIR);
                LevelFrames frames(replay.host->engine());
                replay.player->playToEnd();
                if (!replay.player->verified()) state.SkipWithError("a replay did not verify");
                replayCpu += frames.cpu;
                replayFrames.insert(replayFrames.end(), frames.frames.begin(), frames.frames.end());
                replaySimulated += frames.simulated;
            }
            replaySpeeds.push_back(replaySimulated / replayCpu);
            state.counters["campaign_frame_median_us"] = median(on.frames) * 1e6;
            state.counters["replay_frame_median_us"] = median(replayFrames) * 1e6;
            state.counters["frame_cost_ratio"] = median(replayFrames) / median(on.frames);
        }
    }
    state.counters["overhead_pct"] = median(overheads);
    state.counters["campaign_level_x"] = median(campaignSpeeds);
    state.counters["replay_x"] = median(replaySpeeds);
    state.counters["replay_vs_campaign"] = median(replaySpeeds) / median(campaignSpeeds);
}
BENCHMARK(BM_RecordingAndReplay)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
