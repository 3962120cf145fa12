#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.hpp"

namespace sc {

// A sound asset: a name the backend resolves and its length in seconds.
struct AudioClip {
    std::string name;
    float length = 1.0f;
};
using ClipRef = std::shared_ptr<const AudioClip>;
inline ClipRef makeClip(std::string name, float length = 1.0f) {
    return std::make_shared<const AudioClip>(AudioClip{std::move(name), length});
}

// One clip started by a source, as tests and the automation interface see it.
struct PlayedClip {
    std::string clip;
    std::string source;  // path of the playing object
    double atRealTime;
    bool loop;
};

class AudioSource;

// The mix's two groups below the master level: the scenes' music and every other sound.
enum class SoundGroup { Effects, Music };

// What plays the clips for real (none in headless runs). Sources tell it as they start and
// stop; it reads their volume, mute and loop switches itself while they play.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // `source` starts `clip`: its own clip, replacing what it played, or a one-shot that
    // mixes in at `volumeScale` × its volume. Called for muted sources too (they play silently).
    virtual void started(AudioSource& source, const ClipRef& clip, bool oneShot, float volumeScale) = 0;
    // `source` stopped its own clip (stop, disabled or destroyed). Its one-shots play out.
    virtual void stopped(AudioSource& source) = 0;
};

// The mixer: the global listener volume (0 mutes everything) and a record of every clip
// started. A backend may play them for real as an AudioOutput (or watch them through onPlay).
class Audio {
public:
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float v) { listenerVolume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    // The player's levels (0 .. 1 each), below the listener volume: muted stays silent, on
    // plays at these levels. The listener hears listenerVolume × master; a source plays at
    // its own volume × its group's level.
    void setMix(float master, float music, float effects) {
        master_ = clamp01(master), music_ = clamp01(music), effects_ = clamp01(effects);
    }
    float masterLevel() const { return master_; }
    float groupLevel(SoundGroup group) const { return group == SoundGroup::Music ? music_ : effects_; }
    // What the listener's gain is: the switch times the master level.
    float listenerGain() const { return listenerVolume_ * master_; }

    // The record keeps the newest entries: past kCapacity the oldest half is dropped.
    // Marks count every entry ever recorded, so a mark stays valid across a drop.
    static constexpr size_t kCapacity = 10000;
    void recordPlay(PlayedClip p);
    // The mark of the next entry to be recorded.
    size_t mark() const { return dropped_ + played_.size(); }
    // The mark of the oldest entry still kept (entries before it were dropped).
    size_t oldestMark() const { return dropped_; }
    // Entries from `mark` on; from the oldest kept one when `mark` is older than that.
    std::vector<PlayedClip> since(size_t mark) const;
    const std::vector<PlayedClip>& played() const { return played_; }
    std::function<void(const PlayedClip&)> onPlay;

    // The output must outlive the sources or be cleared (nullptr) before it goes away.
    void setOutput(AudioOutput* output) { output_ = output; }
    AudioOutput* output() const { return output_; }

private:
    static float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
    float listenerVolume_ = 1;
    float master_ = 1, music_ = 1, effects_ = 1;
    AudioOutput* output_ = nullptr;
    std::vector<PlayedClip> played_;
    size_t dropped_ = 0;
};

// Plays clips at its object. Audio runs on real time: slow motion does not stretch it.
class AudioSource : public Component {
public:
    ClipRef clip;
    float volume = 1;
    bool loop = false;
    bool playOnEnable = false;
    bool mute = false;
    SoundGroup group = SoundGroup::Effects;

    void play();
    void stop();
    void playOneShot(const ClipRef& c, float volumeScale = 1);
    bool isPlaying() const;

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    double startedAt_ = -1;
    bool playing_ = false;
};

// Marks the object that hears the scene (the active camera).
class AudioListener : public Component {};

}  // namespace sc
