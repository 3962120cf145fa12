#include "core/panel_switch.hpp"

#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

sc::Routine runPanelSwitch(sc::Engine& engine, PanelSwitch s) {
    auto fillBar = [&] {
        if (sc::Slider* bar = s.bar.get()) engine.tweens().slider(*bar, bar->maxValue, s.timeToLoad, true);
    };
    auto sound = [&] {
        if (s.playLoadingSound) s.playLoadingSound();
    };
    if (s.resetBarFirst)
        if (sc::Slider* bar = s.bar.get()) bar->setValue(0);
    if (s.soundBeforeBar) {
        sound();
        fillBar();
    } else {
        fillBar();
        sound();
    }
    co_await sc::WaitSeconds{s.timeToLoad};
    // Showing the target first: hiding the screen ends this routine once it yields, and
    // nothing below yields.
    if (sc::Object* t = s.target.get()) t->setActive(true);
    if (sc::Object* own = s.screen.get()) own->setActive(false);
    if (sc::Object* l = s.loading.get()) l->setActive(false);
}

}  // namespace game
