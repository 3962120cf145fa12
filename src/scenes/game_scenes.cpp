#include "scenes/game_scenes.hpp"

#include <memory>
#include <string>

#include "ads/ad_settings.hpp"
#include "scenes/arena_scene.hpp"
#include "scenes/boot_scene.hpp"
#include "scenes/main_menu_scene.hpp"
#include "scenes/splash_scene.hpp"

namespace game {

void registerGameScenes(sc::Engine& engine, const std::filesystem::path& contentDir) {
    // Read before anything is registered: a content file that does not validate stops the
    // game before it starts.
    AdSettings adSettings = loadAdSettings(defaultAdSettingsFile(contentDir));
    auto frontend = std::make_shared<const FrontendSettings>(FrontendSettings::load(contentDir / "frontend.json"));
    auto roster = std::make_shared<const CarRoster>(CarRoster::load(contentDir / "cars.json"));
    engine.scenes().add("Boot", [adSettings](sc::Engine& e) { buildBootScene(e, adSettings); });
    engine.scenes().add("Splash", [frontend](sc::Engine& e) { buildSplashScene(e, *frontend); });
    engine.scenes().add("MainMenu", [frontend, roster](sc::Engine& e) { buildMainMenuScene(e, *frontend, *roster); });
    // The arena scenes read and check their level files here, once.
    for (int mode = 1; mode <= 5; ++mode) engine.scenes().add("mode" + std::to_string(mode), arenaSceneBuilder(mode, contentDir));
    // Placeholders until each scene has its builder: an empty scene with the right name.
    for (const char* name : {"GamePlay", "Home"})
        engine.scenes().add(name, [](sc::Engine&) {});
}

}  // namespace game
