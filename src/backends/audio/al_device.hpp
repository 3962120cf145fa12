#pragma once
#include <memory>
#include <string>
#include <vector>

#include <AL/alc.h>

namespace sc {
class Log;
}

namespace sc::audio {

// An OpenAL Soft device and its context, made current. The default output device when
// there is one; else OpenAL Soft's loopback device, which mixes into a scratch buffer as
// the game's frames pass (so sources still start, end and loop), and is what tests use
// for a run that does not depend on the wall clock.
struct AlDevice {
    enum class Choice { DefaultThenLoopback, Loopback };

    // Null when neither can be opened (logged once); the caller then runs silently.
    static std::unique_ptr<AlDevice> open(Choice choice, Log& log);
    ~AlDevice();
    AlDevice(const AlDevice&) = delete;
    AlDevice& operator=(const AlDevice&) = delete;

    // For the loopback device, mixes `seconds` of sound into nothing; a real device plays
    // on its own clock.
    void advance(float seconds);

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    std::string name;

private:
    AlDevice() = default;
    using RenderFn = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
    RenderFn render_ = nullptr;
    std::vector<short> scratch_;
    double pendingFrames_ = 0;
};

}  // namespace sc::audio
