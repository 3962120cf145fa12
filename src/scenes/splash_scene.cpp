/*
 * Assembles the splash scene in code: a camera with the listener, the sound-effect player, the
 * panel from its screen file, and last the loader, which is handed pointers to the panel's widgets
 * and so needs the panel built first.
 */
#include "scenes/splash_scene.hpp"

#include "core/screen_library.hpp"
#include "frontend/splash.hpp"
#include "level/audio_script.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace game {

void buildSplashScene(sc::Engine& e, const FrontendSettings& settings) {
    sc::Object& cam = e.create("Main Camera");
    cam.setTag("MainCamera");
    cam.add<sc::Camera>();
    cam.add<sc::AudioListener>();
    createAudioScript(e);

    // The splash screen (data/screens/splash.json): the name, a tagline and the loading bar.
    sc::Object& panel = wired(screens(e).build(e, "splash", nullptr), "SplashPanel");

    auto& splash = e.create("Splash").add<Splash>();
    splash.sceneToLoad = settings.sceneToLoad;
    splash.timetoLoad = settings.splashTimetoLoad;
    splash.loadingBar = &wired<sc::Slider>(panel, "LoadingBar");
    splash.loadingPercentageText = &wired<sc::Text>(panel, "LoadingPercentage");
}

void buildSplashScene(sc::Engine& engine, const std::filesystem::path& contentDir) {
    // The settings load before the other overload runs, so a load that throws leaves no splash
    // objects behind.
    buildSplashScene(engine, FrontendSettings::load(contentDir / "frontend.json"));
}

}  // namespace game
