// Frame cost of the engine core: many active behaviours with empty frame ticks, and the
// scheduler with many routines waiting.
#include <benchmark/benchmark.h>

#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"

namespace {

class Idle : public sc::Behaviour {};

class Sleeper : public sc::Behaviour {
public:
    sc::Routine loop() {
        // The loop never ends, so the routine waits again after each wake; at the 1/60 s frame set
        // in frameWith, 0.5 s spans about 30 frames, and most frames find it still waiting.
        for (;;) co_await sc::WaitSeconds{0.5f};
    }
    void onStart() override { startRoutine(loop()); }
};

template <class B>
void frameWith(benchmark::State& state) {
    // Declared before the engine, which is given their addresses: locals are destroyed in reverse
    // order, so both outlive it.
    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    sc::Engine engine(sc::EngineConfig{1.0f / 60.0f, 1, &prefs, &clock, sc::Culture::invariant()});
    const int count = static_cast<int>(state.range(0));
    engine.scenes().add("bench", [count](sc::Engine& e) {
        sc::Object& root = e.create("Root");
        for (int i = 0; i < count; ++i) e.create("B", &root).add<B>();
    });
    engine.scenes().load("bench");
    // Work done in these two frames stays outside the timed loop.
    engine.runFrames(2);
    for (auto _ : state) engine.frame();
    // One item is one behaviour for one frame: 10 iterations with 1000 objects count as 10000.
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_FrameIdleBehaviours(benchmark::State& state) { frameWith<Idle>(state); }
void BM_FrameSleepingRoutines(benchmark::State& state) { frameWith<Sleeper>(state); }

BENCHMARK(BM_FrameIdleBehaviours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSleepingRoutines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
