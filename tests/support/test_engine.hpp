#pragma once
#include <chrono>
#include <memory>

#include "engine/prefs/memory_prefs.hpp"
#include "platform/engine.hpp"
#include "support/shipped_screens.hpp"

namespace sc::test {

// A headless engine on an in-memory store and a fake clock, at 60 frames a second.
struct TestEngine {
    MemoryPrefs prefs;
    FakeClock clock{SystemTime{std::chrono::seconds{1718463845}}};  // 2024-06-15 15:04:05 UTC
    Engine engine;

    explicit TestEngine(uint64_t seed = 1, float frameTime = 1.0f / 60.0f)
        : engine(EngineConfig{frameTime, seed, &prefs, &clock, Culture::byName("en-US")}) {
        provideShippedScreens(engine);
    }

    // Registers a scene built by `build`, loads it and runs its first frame (the starts).
    template <class F>
    void loadScene(const std::string& name, F build) {
        if (engine.scenes().indexOf(name) < 0) engine.scenes().add(name, build);
        engine.scenes().load(name);
        engine.frame();
        engine.frame();
    }
};

}  // namespace sc::test
