#pragma once
#include <cstdint>

namespace sc {

// Game time. Scaled time runs at timeScale() x real time; physics steps at a fixed
// 0.02 s of scaled time, so slow motion slows physics and a time scale of 0 stops it.
class Time {
public:
    static constexpr float kFixedStep = 0.02f;  // seconds of game time per physics tick

    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

    // Seconds of game time of this frame; the fixed step while a physics tick runs.
    float deltaTime() const { return inPhysicsTick_ ? kFixedStep : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return kFixedStep; }
    // Seconds of game time and of real time since the engine started.
    double time() const { return inPhysicsTick_ ? fixedTime_ : time_; }
    double unscaledTime() const { return unscaledTime_; }
    double fixedTime() const { return fixedTime_; }
    uint64_t frameCount() const { return frameCount_; }
    uint64_t physicsTickCount() const { return physicsTicks_; }
    bool inPhysicsTick() const { return inPhysicsTick_; }

    // Every clock of the frame loop, so a replay can start a level at the moment of game
    // and real time it started at (the split of frames into physics ticks depends on it).
    struct Snapshot {
        float timeScale = 1;
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        double time = 0;
        double unscaledTime = 0;
        double fixedTime = 0;
        uint64_t frameCount = 0;
        uint64_t physicsTicks = 0;
    };
    Snapshot snapshot() const {
        return {timeScale_, deltaTime_, unscaledDeltaTime_, time_, unscaledTime_, fixedTime_, frameCount_, physicsTicks_};
    }
    // Outside a physics tick only.
    void restore(const Snapshot& s) {
        timeScale_ = s.timeScale, deltaTime_ = s.deltaTime, unscaledDeltaTime_ = s.unscaledDeltaTime;
        time_ = s.time, unscaledTime_ = s.unscaledTime, fixedTime_ = s.fixedTime;
        frameCount_ = s.frameCount, physicsTicks_ = s.physicsTicks;
    }

private:
    friend class EngineCore;
    float timeScale_ = 1;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    double fixedTime_ = 0;
    uint64_t frameCount_ = 0;
    uint64_t physicsTicks_ = 0;
    bool inPhysicsTick_ = false;
};

}  // namespace sc
