/*
 * Builds the splash scene as a tree of objects: a camera with the listener, the sound player, the
 * canvas and the Splash behaviour. The widgets come before Splash because it is handed pointers to
 * the slider and the text. The path overload loads the settings and passes them on.
 */
#include "scenes/splash_scene.hpp"

#include "frontend/splash.hpp"
#include "frontend/ui_layout.hpp"
#include "level/audio_script.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"

namespace game {

void buildSplashScene(sc::Engine& e, const FrontendSettings& settings) {
    sc::Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    cam.add<sc::Camera>();
    cam.add<sc::AudioListener>();
    createAudioScript(e);

    // These names and their nesting make up the paths in splash_paths, so a rename here has to be
    // made in the header too.
    sc::Object& canvas = ui::group(e, nullptr, "Canvas", ui::at(0, 0, 1280, 720));
    sc::Object& panel = ui::panel(e, &canvas, "SplashPanel", ui::at(0, 0, 1280, 720), ui::colour::panel);
    ui::text(e, &panel, "Logo", ui::at(240, 180, 800, 160), "STUNT CAR", 96, sc::TextAlign::Center, ui::colour::gold);
    ui::text(e, &panel, "Tagline", ui::at(240, 340, 800, 50), "Ramps. Loops. No brakes.", 32);
    sc::Slider& bar = ui::slider(e, &panel, "LoadingBar", ui::at(240, 560, 800, 36), 0, 100, true);
    sc::Text& percent = ui::text(e, &panel, "LoadingPercentage", ui::at(540, 610, 200, 50), "", 30);

    auto& splash = e.create("Splash").add<Splash>();
    splash.sceneToLoad = settings.sceneToLoad;
    splash.timetoLoad = settings.splashTimetoLoad;
    splash.loadingBar = &bar;
    splash.loadingPercentageText = &percent;
}

void buildSplashScene(sc::Engine& engine, const std::filesystem::path& contentDir) {
    buildSplashScene(engine, FrontendSettings::load(contentDir / "frontend.json"));
}

}  // namespace game
