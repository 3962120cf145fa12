/*
 * Builds a hidden modal panel whose buttons call the DemoADS component added to that same panel.
 * The advert buttons come from a table, the caller may then add controls to the box, and a
 * DeveloperScreen on the canvas is given the panel to open.
 */
#include "scenes/developer_panel.hpp"

#include <string>

#include "ads/ad_hooks.hpp"
#include "frontend/developer_screen.hpp"
#include "level/sounds.hpp"
#include "frontend/ui_layout.hpp"
#include "platform/ui.hpp"

namespace game {

namespace {

using ui::at;
namespace colour = ui::colour;

constexpr float kW = 1280, kH = 720;
constexpr float kBoxW = 760, kBoxH = 600;

}  // namespace

sc::Object& buildDeveloperPanel(sc::Engine& e, sc::Object& canvas, const std::function<void(sc::Object& box)>& extra) {
    sc::Object& panel = ui::panel(e, &canvas, "DebugPanel", at(0, 0, kW, kH), colour::backdrop, false);
    panel.add<sc::Modal>();
    DemoADS* demo = &panel.add<DemoADS>();
    sc::Object& box = ui::panel(e, &panel, "Box", ui::centred(kW, kH, kBoxW, kBoxH), colour::dialogue);
    ui::text(e, &box, "Title", at(0, 15, kBoxW, 60), "DEVELOPER", 40);

    // One row per button; the member pointer lets a single listener body serve every operation.
    struct Op {
        const char* name;
        const char* label;
        const char* description;
        void (DemoADS::*call)();
    };
    const Op ops[] = {
        {"RequestBannerButton", "REQUEST BANNER", "DemoADS.RequestBannerAd", &DemoADS::RequestBannerAd},
        {"ShowRectangleButton", "SHOW RECTANGLE", "DemoADS.ShowRecatngle", &DemoADS::ShowRecatngle},
        {"RequestInterstitialButton", "REQUEST INTERSTITIAL", "DemoADS.RequestInterstial", &DemoADS::RequestInterstial},
        {"ShowInterstitialButton", "SHOW INTERSTITIAL", "DemoADS.ShowInterstial", &DemoADS::ShowInterstial},
        {"RequestRewardedButton", "REQUEST REWARDED", "DemoADS.RequestRewarded", &DemoADS::RequestRewarded},
        {"ShowRewardedButton", "SHOW REWARDED", "DemoADS.ShowRewarded", &DemoADS::ShowRewarded},
    };
    for (size_t i = 0; i < std::size(ops); ++i) {
        const Op& op = ops[i];
        // Two columns, filled left to right. The division is done on integers before the cast, so
        // i = 4 and i = 5 share row 2: y = 90 + 2 * 95 = 280, ending at 360, above the space left
        // for the extra controls.
        const float x = (i % 2 == 0) ? 30 : 400, y = 90 + static_cast<float>(i / 2) * 95;
        // The listener copies the member pointer out of the row, because the table is a local that
        // is gone when the button is pressed.
        ui::button(e, &box, op.name, at(x, y, 330, 80), colour::secondary, op.label, 24)
            .addListener(op.description, [demo, call = op.call] { (demo->*call)(); });
    }
    // Calling an empty std::function throws, and empty is the default here.
    if (extra) extra(box);
    sc::Object* self = &panel;
    ui::button(e, &box, "CloseButton", at(230, 500, 300, 80), colour::neutral, "CLOSE", 30)
        .addListener("click sound + hide DebugPanel", [&e, self] {
            sounds::click(e.log());
            self->setActive(false);
        });
    canvas.add<DeveloperScreen>().panel = &panel;
    return panel;
}

}  // namespace game
