#pragma once
#include <functional>

#include "platform/ref.hpp"
#include "platform/routine.hpp"

namespace sc {
class Engine;
class Object;
class Slider;
}  // namespace sc

namespace game {

// The menu screens' panel switch (their WaitForLoading routine): the loading bar fills to
// its maximum in whole-number steps over `timeToLoad`, and after `timeToLoad` seconds of
// game time the target panel is shown and the screen and the loading panel are hidden.
// The screens differ only in the flags below.
struct PanelSwitch {
    sc::Ref<sc::Object> target;   // shown at the end
    sc::Ref<sc::Object> screen;   // the object carrying the screen; hidden at the end
    sc::Ref<sc::Object> loading;  // the loading panel; hidden at the end
    sc::Ref<sc::Slider> bar;      // the loading panel's bar
    float timeToLoad = 1;         // seconds of game time
    bool resetBarFirst = false;   // set the bar to 0 before anything else
    bool soundBeforeBar = true;   // loading sound first, then the bar; else the other way round
    std::function<void()> playLoadingSound;
};

// The switch as a timed routine; start it on the screen's behaviour (it ends with it).
sc::Routine runPanelSwitch(sc::Engine& engine, PanelSwitch steps);

}  // namespace game
