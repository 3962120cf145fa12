#include "scenes/game_scenes.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/content_error.hpp"

#include "scenes/arena_scene.hpp"
#include "scenes/boot_scene.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/splash_scene.hpp"
#include "scenes/timed_scene.hpp"

namespace game {

const std::vector<std::string>& gameSceneNames() {
    static const std::vector<std::string> names = {"Boot",  "Splash", "MainMenu", "mode1",   "mode2",
                                                   "mode3", "mode4",  "mode5",    "GamePlay", "Home"};
    return names;
}

GameContent GameContent::load(const std::filesystem::path& contentDir, const std::string& onlyScene) {
    GameContent c;
    c.buildAhead = onlyScene.empty();
    c.ads = loadAdSettings(defaultAdSettingsFile(contentDir));
    c.frontend = std::make_shared<const FrontendSettings>(FrontendSettings::load(contentDir / "frontend.json"));
    // A splash aimed at a scene nobody registers would wait on its screen forever.
    const auto& names = gameSceneNames();
    if (std::find(names.begin(), names.end(), c.frontend->sceneToLoad) == names.end()) {
        std::string known;
        for (const std::string& name : names) known += (known.empty() ? "" : ", ") + name;
        throw ContentError(contentDir / "frontend.json", "splash.sceneToLoad",
                           "expected the name of a scene of the game (" + known + "), got '" +
                               c.frontend->sceneToLoad + "'");
    }
    // Each file once: the cars and the stunt rules are the same for every level scene.
    const CarContent cars = CarContent::load(contentDir / "cars.json");
    const StuntRules stunts = StuntRules::load(stuntRulesFile(contentDir));
    c.roster = std::make_shared<const CarRoster>(cars.roster);
    auto wanted = [&onlyScene](const std::string& scene) { return onlyScene.empty() || onlyScene == scene; };
    for (int mode = 1; mode <= 5; ++mode)
        if (wanted("mode" + std::to_string(mode)))
            c.arenas[mode - 1] = loadArenaContent(contentDir, mode, cars, stunts);
    if (wanted("GamePlay")) c.timed = loadTimedContent(contentDir, c.frontend->rateUsUrl, cars, stunts);
    c.medals = std::make_shared<MedalBook>(MedalBook::load(contentDir));
    c.screens = std::make_shared<ScreenLibrary>(contentDir / "screens");
    c.screens->loadAll();
    return c;
}

namespace {

// A scene whose content a game started for one scene alone did not read.
[[noreturn]] void notRead(const std::string& scene) {
    throw std::runtime_error("the scene " + scene + " cannot be built: this game read only the content of another scene");
}

}  // namespace

std::shared_ptr<LevelContents> registerGameScenes(sc::Engine& engine, const GameContent& content) {
    AdSettings ads = content.ads;
    auto frontend = content.frontend;
    auto roster = content.roster;
    auto levels = std::make_shared<LevelContents>(LevelContents{content.arenas, content.timed, {}});
    if (content.screens) engine.provide(content.screens);
    engine.scenes().add("Boot", [ads](sc::Engine& e) { buildBootScene(e, ads); });
    engine.scenes().add("Splash", [frontend](sc::Engine& e) { buildSplashScene(e, *frontend); });
    // Every mode is reached from the menu: while it is up, the levels of each are built ahead.
    const bool ahead = content.buildAhead;
    engine.scenes().add("MainMenu", [frontend, roster, levels, ahead](sc::Engine& e) {
        for (int mode = 1; mode <= 5; ++mode)
            if (ahead && levels->arenas[size_t(mode - 1)]) stockArenaLevels(e, mode, levels->arenas[size_t(mode - 1)]);
        buildMainMenuScene(e, *frontend, *roster);
    });
    for (int mode = 1; mode <= 5; ++mode) {
        // From its first load on, a mode's levels are kept built ahead (the level played is
        // built again in a quiet frame), so that a later load of the mode, from the menu or
        // for its next level, builds only the level it starts.
        const std::string name = "mode" + std::to_string(mode);
        engine.scenes().add(name, [levels, mode, ahead, name](sc::Engine& e) {
            const std::shared_ptr<const ArenaContent> arena = levels->arenas[size_t(mode - 1)];
            if (!arena) notRead(name);
            if (ahead) stockArenaLevels(e, mode, arena);
            buildArenaScene(e, mode, *arena);
        });
    }
    engine.scenes().add("GamePlay", [levels](sc::Engine& e) {
        const std::shared_ptr<const TimedContent> timed = levels->timed;
        if (!timed) notRead("GamePlay");
        buildTimedScene(e, *timed);
    });
    // The timed levels are played one after the other: each is built ahead, before its load.
    if (ahead && content.timed) stockTimedLevels(engine, content.timed);
    engine.scenes().add("Home", [](sc::Engine& e) { buildHomeScene(e); });
    return levels;
}

}  // namespace game
