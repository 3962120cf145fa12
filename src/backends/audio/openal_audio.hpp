#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/audio/car_sound.hpp"
#include "platform/audio.hpp"
#include "platform/engine.hpp"
#include "platform/ref.hpp"

namespace sc::audio {

struct AlDevice;
class ImpactEar;

// Plays the game's sound through OpenAL Soft: every clip the audio sources start (at their
// volume and mute, under the listener volume), and for every car its engine (pitch and
// gain following revs and throttle), its tyres when they slide and its hits. Clips are
// read from contentDir/sounds/NAME.ogg or .wav; a clip without a file is logged once and
// stays silent. Without a sound device it runs silently: every call still works.
//
// Installs itself as the engine's audio output and as an engine system; uninstalls itself
// when destroyed (destroy it before the engine, or keep it alive as long).
class OpenAlAudio final : public EngineSystem, public AudioOutput {
public:
    // Default: the system's output device, else the loopback device, else silence.
    // Loopback: always the loopback device, which advances with the game's frames (tests).
    // None: silence, as on a machine without OpenAL devices.
    enum class Device { Default, Loopback, None };

    OpenAlAudio(Engine& engine, std::filesystem::path soundsDir, Device device = Device::Default);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // A device is open (a real one or OpenAL Soft's loopback); false means silence.
    bool hasDevice() const;
    std::string deviceName() const;

    // Loads the clip's buffer when not yet loaded; false when it has no file, the file is
    // unreadable or there is no device. Seconds of sound, 0 when not loaded.
    bool loadClip(const std::string& name);
    double clipSeconds(const std::string& name) const;

    // What is playing, for tests and the developer overlay.
    struct VoiceInfo {
        std::string clip;
        std::string source;  // path of the owning object
        bool oneShot = false;
        bool looping = false;
        bool playing = false;  // the device plays it (false while paused or without device)
        float gain = 0;        // the source's own gain before the listener volume
        float pitch = 1;
    };
    std::vector<VoiceInfo> voices() const;
    float listenerGain() const;
    // The engine and skid levels of the car on `car`, as last applied; none when it is
    // not a car this system hears.
    std::optional<CarSoundLevels> carLevels(const Object& car) const;
    std::optional<EngineCharacter> carCharacter(const Object& car) const;

    // Holds every sound where it is while something covers the game (a full-screen advert:
    // the game stands still behind it, so its music and engines must too), and plays them
    // on from there when released. Sounds started while held wait for the release.
    void setHeld(bool held);
    bool held() const { return held_; }

    // AudioOutput
    void started(AudioSource& source, const ClipRef& clip, bool oneShot, float volumeScale) override;
    void stopped(AudioSource& source) override;
    // EngineSystem: follows the scene (listener, cars, sources) after every frame.
    void afterFrame() override;

private:
    friend class ImpactEar;
    struct Voice;
    struct CarVoices;

    void makeCurrent() const;
    unsigned bufferFor(const std::string& name);
    unsigned takeSource();
    void freeVoice(Voice& v);
    void playVoice(Voice& v, unsigned buffer, bool loop, float gain, float pitch);
    void playOrHold(unsigned source);
    void forgetHeld(unsigned source);
    // Cars and listeners, looked for when the scene's roots change and every few seconds.
    void findCars();
    void updateListener();
    void updateSources();
    void updateCars(float realSeconds);
    void impact(Object& car, float closingSpeed);

    Engine& engine_;
    std::filesystem::path soundsDir_;
    std::unique_ptr<AlDevice> device_;
    struct Clip {
        unsigned buffer = 0;
        double seconds = 0;
        bool tried = false;
    };
    std::map<std::string, Clip> clips_;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<std::unique_ptr<CarVoices>> cars_;
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<unsigned> freeSources_;
    std::vector<Object*> lastRoots_;
    double lastCarScan_ = -1e9;
    unsigned impacts_ = 0;
    bool held_ = false;
    std::vector<unsigned> heldSources_;  // paused by setHeld(true), played again on release
};

// Creates the audio system for `engine` with the clips under contentDir/sounds.
std::unique_ptr<OpenAlAudio> installOpenAlAudio(Engine& engine, const std::filesystem::path& contentDir);

}  // namespace sc::audio
