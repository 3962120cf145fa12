/*
 * Coroutine that blanks the text for a lead time, then steps through 3, 2, 1 and GO!, pairing each
 * with its sound.
 */
#include "level/start_countdown.hpp"

#include "core/instance_ref.hpp"
#include "level/audio_script.hpp"

namespace game {

// The text reference is copied into the coroutine and survives its waits; log is held by reference
// and must outlive them.
sc::Routine countToGo(sc::Log& log, sc::Ref<sc::Text> text, float leadSeconds) {
    auto show = [&text](const char* s) {
        if (sc::Text* t = text.get()) t->text = s;
    };
    auto say = [&log](void (AudioScript::*clip)(), const char* what) {
        callInstance(AudioScript::instance, log, what, clip);
    };
    show("");
    co_await sc::WaitSeconds{leadSeconds};
    show("3");
    say(&AudioScript::PlaythreeSound, "AudioScript.PlaythreeSound");
    co_await sc::WaitSeconds{1};
    show("2");
    say(&AudioScript::PlaytwoSound, "AudioScript.PlaytwoSound");
    co_await sc::WaitSeconds{1};
    show("1");
    say(&AudioScript::PlayoneSound, "AudioScript.PlayoneSound");
    co_await sc::WaitSeconds{1};
    // With leadSeconds at 2 this comes about 5 s after the start.
    show("GO!");
    say(&AudioScript::PlaygoSound, "AudioScript.PlaygoSound");
}

}  // namespace game
