/*
 * Builds a scene's sound objects, plays its short effects and applies the sound and vibration
 * settings. Each Play method hands its clip to playOnce(), which uses the audio source that
 * onCreated() found on the same object.
 */
#include "level/audio_script.hpp"

#include <string>

#include "core/pref_keys.hpp"
#include "platform/engine.hpp"

namespace game {

void AudioScript::onCreated() {
    instance.reset(this);
    source_.reset(object().get<sc::AudioSource>());
    if (!source_) log().warning("AudioScript on '" + object().path() + "' has no AudioSource: its sounds are silent");
}

// A missing source returns without a message, as onCreated() warns about that case. A missing clip
// is logged at each request, and `what` names the field that is empty.
void AudioScript::playOnce(const sc::ClipRef& clip, const char* what) {
    sc::AudioSource* src = source_.get();
    if (!src) return;
    if (!clip) {
        log().info(std::string("AudioScript: no clip set for ") + what);
        return;
    }
    src->playOneShot(clip);
}

void AudioScript::PlayClickSound() { playOnce(clickSound, "clickSound"); }
void AudioScript::PlayloadingSound() { playOnce(loadingSound, "loadingSound"); }
void AudioScript::PlayPopSound() { playOnce(popSound, "popSound"); }
void AudioScript::PlaythreeSound() { playOnce(three, "three"); }
void AudioScript::PlaytwoSound() { playOnce(two, "two"); }
void AudioScript::PlayoneSound() { playOnce(one, "one"); }
void AudioScript::PlaygoSound() { playOnce(go, "go"); }
void AudioScript::PlayJumpSound() { playOnce(jumpSound, "jumpSound"); }
void AudioScript::PlayLevelCompleteSound() { playOnce(levelCompleteSound, "levelCompleteSound"); }
void AudioScript::PlayLevelFailedSound() { playOnce(levelFailedSound, "levelFailedSound"); }
void AudioScript::PlaycheckpointSound() { playOnce(chickpoint, "chickpoint"); }
void AudioScript::PlaycointSound() { playOnce(coin, "coin"); }

AudioScript& createAudioScript(sc::Engine& engine, sc::Object* parent) {
    sc::Object& o = engine.create("SoundEffects", parent);
    o.add<sc::AudioSource>();
    // Added after the audio source, so that onCreated() can find one. The clips are assigned only
    // afterwards.
    auto& a = o.add<AudioScript>();
    a.clickSound = sc::makeClip("sfx/click", 0.15f);
    a.loadingSound = sc::makeClip("sfx/loading", 1.2f);
    a.popSound = sc::makeClip("sfx/pop", 0.3f);
    a.three = sc::makeClip("sfx/three", 0.8f);
    a.two = sc::makeClip("sfx/two", 0.8f);
    a.one = sc::makeClip("sfx/one", 0.8f);
    a.go = sc::makeClip("sfx/go", 0.8f);
    a.jumpSound = sc::makeClip("sfx/jump", 0.6f);
    a.levelCompleteSound = sc::makeClip("sfx/level_complete", 2.5f);
    a.levelFailedSound = sc::makeClip("sfx/level_failed", 2.0f);
    a.chickpoint = sc::makeClip("sfx/checkpoint", 0.7f);
    a.coin = sc::makeClip("sfx/coin", 0.4f);
    return a;
}

sc::Object& createMusic(sc::Engine& engine, const std::string& name, const std::string& clip, float seconds) {
    sc::Object& music = engine.create(name);
    auto& src = music.add<sc::AudioSource>();
    src.clip = sc::makeClip(clip, seconds);
    src.loop = true;
    src.playOnEnable = true;
    // Puts the music in its own group, which the effect source above is not assigned to.
    src.group = sc::SoundGroup::Music;
    return music;
}

// The stored number has an inverted sense: 0 gives volume 1, and 1 gives volume 0. The setting is
// read once per call, so a change is heard only after another call.
void applySoundSetting(sc::Engine& engine) {
    engine.audio().setListenerVolume(engine.prefs().getInt(keys::sound) != 0 ? 0.0f : 1.0f);
}

// Inverted in the same way: 0 permits the buzz and any other value suppresses it.
void vibrateIfAllowed(sc::Engine& engine) {
    if (engine.prefs().getInt(keys::vibration) == 0) engine.device().vibrate();
}

}  // namespace game
