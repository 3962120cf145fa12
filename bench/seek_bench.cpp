// A replay's seek, anywhere in the longest level's author run (timed level 20, over two
// minutes): a fresh replay of the run played without drawing to the moment asked for,
// which is what a seek back in the replay viewer does (a seek forward only plays on).
// Also the time to verify every author run, as the tests do in CI.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "replay/run_file.hpp"
#include "replay_run.hpp"
#include "replay_viewer.hpp"
#include "stunts/medal_book.hpp"

namespace {

const std::filesystem::path kContent = STUNTCAR_DATA_DIR;

void BM_SeekInTheLongestRun(benchmark::State& state) {
    const game::RunRecord run = game::readRunFile(kContent / "ghosts" / "timed-20.run");
    const double target = static_cast<double>(state.range(0));
    for (auto _ : state) {
        app::ReplayViewer viewer(run, kContent);
        viewer.seek(target);
        benchmark::DoNotOptimize(viewer.seconds());
    }
    state.counters["run_seconds"] = run.ticks / static_cast<double>(game::RunRecord::kCheckTicks);
}
BENCHMARK(BM_SeekInTheLongestRun)->DenseRange(0, 120, 30)->Arg(125)->Unit(benchmark::kMillisecond);

void BM_VerifyEveryAuthorRun(benchmark::State& state) {
    const game::AuthorTimes authors = game::AuthorTimes::load(game::authorTimesFile(kContent));
    std::vector<game::RunRecord> runs;
    for (const auto& e : authors.entries) runs.push_back(game::readRunFile(kContent / "ghosts" / e.file));
    for (auto _ : state) {
        int verified = 0;
        for (const game::RunRecord& run : runs) verified += app::verifyRun(run, kContent).verified;
        if (verified != static_cast<int>(runs.size())) state.SkipWithError("an author run did not verify");
    }
    state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_VerifyEveryAuthorRun)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace


