#pragma once
#include <string>

#include "platform/behaviour.hpp"
#include "platform/ui.hpp"

namespace game {

// The loading panel of a level scene: a bar that fills in a fixed 2 s (it shows time,
// not load progress) while the named scene loads 1.5 s after the call. The caller shows
// the panel first and keeps it shown; the scene change ends it.
class Loadingscript : public sc::Behaviour {
public:
    sc::Ref<sc::Slider> loadingSlider;  // range 0..1

    static constexpr float kBarSeconds = 2.0f;   // game time
    static constexpr float kWaitSeconds = 1.5f;  // game time

    void LoadScene(const std::string& sceneTOLoadName);

    const std::string& pendingScene() const { return sceneName; }

private:
    sc::Routine loadRoutine();
    std::string sceneName;
};

}  // namespace game
