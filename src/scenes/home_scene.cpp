#include "scenes/home_scene.hpp"

#include <string>

#include "core/screen_library.hpp"
#include "frontend/timed_level_hub.hpp"
#include "level/audio_script.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "scenes/timed_level_data.hpp"
#include "stunts/level_bests_display.hpp"
#include "stunts/personal_bests.hpp"

namespace game {

namespace {
// The level cells' places: five a row, each cell the template's rectangle moved by a step.
constexpr int kColumns = 5;
constexpr float kCellWidth = 220, kCellHeight = 114;

void moveBy(sc::Object& o, float x, float y) {
    o.rect->x += x;
    o.rect->y += y;
}
}  // namespace

void buildHomeScene(sc::Engine& e) {
    createAudioScript(e);
    createMusic(e, "MusicBg", "music/menu", 120);

    // The hub (data/screens/hub.json): title, coins, the level grid's place, the loading panel.
    ScreenLibrary& library = screens(e);
    sc::Object& canvas = library.build(e, "hub", nullptr);
    sc::Object& hub = wired(canvas, "HomePanel");

    auto& script = hub.add<TimedLevelHub>();
    TimedLevelHub* h = &script;
    script.coins = &wired<sc::Text>(hub, "Coins/Value");
    auto& bests = hub.add<LevelBestsDisplay>();
    bests.fixedMode = kTimedMode;
    // Each cell: the level's button, its bests on the line under it, its medal in the
    // button's top right corner.
    sc::Object& grid = wired(hub, "Levels");
    for (int n = 1; n <= kTimedLevelCount; ++n) {
        const float x = float((n - 1) % kColumns) * kCellWidth, y = float((n - 1) / kColumns) * kCellHeight;
        const std::string number = std::to_string(n);
        sc::Object& button = library.buildTemplate(e, "hub", "LevelButton", &grid, {}, "Level" + number);
        moveBy(button, x, y);
        wired<sc::Text>(button, "Label").text = number;
        sc::Button& b = wired<sc::Button>(button);
        b.addListener("TimedLevelHub.LoadLevel(" + number + ")", [h, n] { h->LoadLevel(n); });
        script.levelButtons.push_back(&b);
        bests.levelButton.push_back(&b);
        sc::Object& best = library.buildTemplate(e, "hub", "Best", &grid, {}, "Best" + number);
        moveBy(best, x, y);
        bests.bestTexts.push_back(&wired<sc::Text>(best));
        sc::Object& medal = library.buildTemplate(e, "hub", "Medal", &grid, {}, "Medal" + number);
        moveBy(medal, x, y);
        bests.medalTexts.push_back(&wired<sc::Text>(medal));
    }
    wired<sc::Button>(hub, "BackButton").addListener("TimedLevelHub.BackButton", [h] { h->BackButton(); });

    sc::Object& loading = wired(canvas, "LoadingPanel");
    script.loadingBar = &wired<sc::Slider>(loading, "LoadingBar");
    script.loadingPercentage = &wired<sc::Text>(loading, "Percentage");
    script.loadingPanel = &loading;
}

}  // namespace game
