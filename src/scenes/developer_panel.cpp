#include "scenes/developer_panel.hpp"

#include <initializer_list>
#include <memory>
#include <utility>

#include "ads/ad_hooks.hpp"
#include "core/screen_library.hpp"
#include "frontend/developer_screen.hpp"
#include "level/sounds.hpp"
#include "platform/ui.hpp"

namespace game {

sc::Object& buildDeveloperPanel(sc::Engine& e, sc::Object& canvas, const std::function<void(sc::Object& box)>& extra) {
    // The panel (data/screens/developer.json): one button per DemoADS operation; its Close
    // button is a template, built after the scene's own controls so it stays the last.
    ScreenLibrary& library = screens(e);
    // The buttons call the panel's DemoADS, added once the panel exists.
    ScreenListeners listeners;
    auto ops = std::make_shared<sc::Ref<DemoADS>>();
    for (const auto& [name, op] : std::initializer_list<std::pair<const char*, void (DemoADS::*)()>>{
             {"DemoADS.RequestBannerAd", &DemoADS::RequestBannerAd},
             {"DemoADS.ShowRecatngle", &DemoADS::ShowRecatngle},
             {"DemoADS.RequestInterstial", &DemoADS::RequestInterstial},
             {"DemoADS.ShowInterstial", &DemoADS::ShowInterstial},
             {"DemoADS.RequestRewarded", &DemoADS::RequestRewarded},
             {"DemoADS.ShowRewarded", &DemoADS::ShowRewarded}})
        listeners[name] = [ops, op = op] {
            if (DemoADS* d = ops->get()) (d->*op)();
        };
    sc::Object& panel = library.build(e, "developer", &canvas, listeners);
    *ops = sc::Ref<DemoADS>(&panel.add<DemoADS>());
    sc::Object* self = &panel;
    sc::Object& box = wired(panel, "Box");
    if (extra) extra(box);
    library.buildTemplate(e, "developer", "CloseButton", &box,
                          {{"click sound + hide DebugPanel", [&e, self] {
                                sounds::click(e.log());
                                self->setActive(false);
                            }}});
    canvas.add<DeveloperScreen>().panel = &panel;
    return panel;
}

}  // namespace game
