#pragma once
#include "core/instance_ref.hpp"
#include "level/audio_script.hpp"

// The screens' sounds, through the scene's sound-effect player (skipped with a log
// line when the scene has none).
namespace game::sounds {

inline void click(sc::Log& log) {
    callInstance(AudioScript::instance, log, "AudioScript.PlayClickSound", &AudioScript::PlayClickSound);
}
inline void loading(sc::Log& log) {
    callInstance(AudioScript::instance, log, "AudioScript.PlayloadingSound", &AudioScript::PlayloadingSound);
}
inline void go(sc::Log& log) {
    callInstance(AudioScript::instance, log, "AudioScript.PlaygoSound", &AudioScript::PlaygoSound);
}

}  // namespace game::sounds
