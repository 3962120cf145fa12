#include "scenes/game_scenes.hpp"

namespace game {

void registerGameScenes(sc::Engine& engine, const std::filesystem::path& contentDir) {
    (void)contentDir;
    // Placeholders until each scene has its builder: an empty scene with the right name.
    for (const char* name : {"Boot", "Splash", "MainMenu", "mode1", "mode2", "mode3", "mode4", "mode5", "GamePlay", "Home"})
        engine.scenes().add(name, [](sc::Engine&) {});
}

}  // namespace game
