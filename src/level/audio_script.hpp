#pragma once
#include <string>

#include "platform/audio.hpp"
#include "platform/behaviour.hpp"
#include "platform/ref.hpp"

namespace sc {
class Engine;
class Object;
}  // namespace sc

namespace game {

// The sound-effect player of a scene: the short sounds every screen and level asks for
// through `instance`. Background music is not here; scenes have their own music objects.
// Every clip plays once, as a one-shot on the audio source of the player's own object, so
// two quick requests overlap instead of cutting each other off. It never reads the sound
// switch: muting is the listener volume (see applySoundSetting).
class AudioScript : public sc::Behaviour {
public:
    sc::ClipRef clickSound;
    sc::ClipRef loadingSound;
    sc::ClipRef popSound;
    sc::ClipRef three, two, one, go;
    sc::ClipRef jumpSound;
    sc::ClipRef levelCompleteSound;
    sc::ClipRef levelFailedSound;
    sc::ClipRef chickpoint;
    sc::ClipRef coin;

    // The player of the current scene: the newest created wins. Reads as none once that
    // scene is gone; call through game::callInstance (core/instance_ref.hpp).
    static inline sc::Ref<AudioScript> instance;

    void PlayClickSound();
    void PlayloadingSound();
    void PlayPopSound();
    void PlaythreeSound();
    void PlaytwoSound();
    void PlayoneSound();
    void PlaygoSound();
    void PlayJumpSound();
    void PlayLevelCompleteSound();
    void PlayLevelFailedSound();
    void PlaycheckpointSound();
    void PlaycointSound();

protected:
    void onCreated() override;

private:
    void playOnce(const sc::ClipRef& clip, const char* what);
    sc::Ref<sc::AudioSource> source_;
};

// Scene data: an object "SoundEffects" (under `parent`, or at the root) carrying an audio
// source and a player with the game's standard clips ("sfx/click", "sfx/loading", ...).
AudioScript& createAudioScript(sc::Engine& engine, sc::Object* parent = nullptr);

// Scene data: a root object `name` whose audio source loops the music `clip` (of
// `seconds`) from the moment it is switched on.
sc::Object& createMusic(sc::Engine& engine, const std::string& name, const std::string& clip, float seconds);

// The "sound" switch applied to the whole game: listener volume 0 when it is not 0, else 1.
void applySoundSetting(sc::Engine& engine);
// The game's one vibration: a short buzz, only while "vibration" reads 0.
void vibrateIfAllowed(sc::Engine& engine);

}  // namespace game
