#include "scenes/home_scene.hpp"

#include <string>

#include "frontend/timed_level_hub.hpp"
#include "frontend/ui_layout.hpp"
#include "level/audio_script.hpp"
#include "platform/engine.hpp"
#include "scenes/timed_level_data.hpp"
#include "stunts/level_bests_display.hpp"
#include "stunts/personal_bests.hpp"

namespace game {

namespace {
using ui::at;
namespace colour = ui::colour;
constexpr float kW = 1280, kH = 720;
constexpr int kColumns = 5;
constexpr float kCellWidth = 220, kCellHeight = 114;
}  // namespace

void buildHomeScene(sc::Engine& e) {
    createAudioScript(e);
    createMusic(e, "MusicBg", "music/menu", 120);

    sc::Object& canvas = ui::group(e, nullptr, "Canvas", at(0, 0, kW, kH));
    sc::Object& hub = ui::panel(e, &canvas, "HomePanel", at(0, 0, kW, kH), {0.06f, 0.08f, 0.14f, 1});
    // Below the top banner a level leaves up (it stays until the next screen asks for one).
    ui::text(e, &hub, "Title", at(340, 52, 600, 72), "TIMED LEVELS", 60, sc::TextAlign::Center, colour::gold);
    ui::text(e, &hub, "Subtitle", at(290, 124, 700, 36), "Beat the clock to the finish", 26);
    sc::Object& coins = ui::group(e, &hub, "Coins", at(980, 40, 270, 60));
    ui::text(e, &coins, "Label", at(0, 0, 120, 60), "COINS", 28, sc::TextAlign::Right);
    sc::Text& balance = ui::text(e, &coins, "Value", at(130, 0, 140, 60), "0", 32, sc::TextAlign::Left, colour::gold);

    auto& script = hub.add<TimedLevelHub>();
    TimedLevelHub* h = &script;
    script.coins = &balance;
    auto& bests = hub.add<LevelBestsDisplay>();
    bests.fixedMode = kTimedMode;
    // Each cell: the level's button, its bests on the line under it.
    sc::Object& grid = ui::group(e, &hub, "Levels", at(90, 165, 1100, 455));
    for (int n = 1; n <= kTimedLevelCount; ++n) {
        const float x = float((n - 1) % kColumns) * kCellWidth, y = float((n - 1) / kColumns) * kCellHeight;
        sc::Button& b = ui::button(e, &grid, "Level" + std::to_string(n), at(x + 20, y, 180, 80), colour::secondary,
                                   std::to_string(n), 40);
        b.addListener("TimedLevelHub.LoadLevel(" + std::to_string(n) + ")", [h, n] { h->LoadLevel(n); });
        // Drawn over the whole button like the arena's level locks; the press still reaches the
        // button, whose level the hub refuses while it is locked.
        sc::Image& lock = ui::image(e, &b.object(), "Lock", at(0, 0, 180, 80), {0, 0, 0, 0.65f}, "lock");
        lock.catchesTouches = false;
        lock.object().setActive(false);
        script.levelButtons.push_back(&b);
        bests.levelButton.push_back(&b);
        bests.bestTexts.push_back(
            &ui::text(e, &grid, "Best" + std::to_string(n), at(x + 5, y + 82, kCellWidth - 10, 26), "", 16));
        // In the button's top right corner, over it but never taking its press.
        bests.medalTexts.push_back(&ui::text(e, &grid, "Medal" + std::to_string(n), at(x + 130, y + 2, 66, 22), "", 14,
                                             sc::TextAlign::Right));
    }
    ui::button(e, &hub, "BackButton", at(40, 620, 200, 70), colour::neutral, "BACK")
        .addListener("TimedLevelHub.BackButton", [h] { h->BackButton(); });

    sc::Object& loading = ui::panel(e, &canvas, "LoadingPanel", at(0, 0, kW, kH), {0.05f, 0.06f, 0.1f, 1}, false);
    ui::text(e, &loading, "Label", at(340, 300, 600, 60), "LOADING...", 40);
    sc::Slider& bar = ui::slider(e, &loading, "LoadingBar", at(290, 400, 700, 30), 0, 100, true);
    bar.interactable = false;
    script.loadingBar = &bar;
    script.loadingPercentage = &ui::text(e, &loading, "Percentage", at(540, 440, 200, 50), " 0%", 32);
    script.loadingPanel = &loading;
}

}  // namespace game
