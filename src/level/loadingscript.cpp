/*
 * Starts the bar's tween and the delayed scene load side by side; neither waits for the other.
 */
#include "level/loadingscript.hpp"

#include "level/sounds.hpp"
#include "platform/engine.hpp"

namespace game {

void Loadingscript::LoadScene(const std::string& sceneTOLoadName) {
    // Stored before the routine starts: loadRoutine reads the name only after its wait.
    sceneName = sceneTOLoadName;
    if (sc::Slider* bar = loadingSlider.get()) engine().tweens().slider(*bar, 1, kBarSeconds);
    startRoutine(loadRoutine());
}

sc::Routine Loadingscript::loadRoutine() {
    sounds::loading(log());
    co_await sc::WaitSeconds{kWaitSeconds};
    std::shared_ptr<sc::AsyncLoad> load = engine().scenes().loadAsync(sceneName);
    while (load && !load->isDone()) co_await sc::NextFrame{};
}

}  // namespace game
