/*
 * Builds a small playable level in code and steps it frame by frame, so a test can drive the real
 * controller and physics on a fake clock. The constructor only registers scenes; loading
 * "GamePlay" runs the private build, which creates the objects and wires them to the controller.
 * The public settings are read during that build, so they have to be set before load() or
 * startPlaying(), and a later change shows only after another load. The accessors for the car,
 * body and respawn point go through the controller's static instance, so they need a loaded level.
 */
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/shipped_screens.hpp"
#include "ads/ad_manager.hpp"
#include "backends/bullet/bullet_world.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "level/audio_script.hpp"
#include "level/braketextscript.hpp"
#include "level/stuck_car_hint.hpp"
#include "level/check_point_script.hpp"
#include "timed/game_manager_script.hpp"
#include "level/vehicle_nitro.hpp"
#include "timed/watch_video_offer.hpp"
#include "platform/animator.hpp"
#include "platform/audio.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "support/recording_prefs.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "platform/vehicle.hpp"

namespace timedtest {

using RecordingPrefs = sc::test::RecordingPrefs;

// Copies a text into `seen` at every late frame tick: after the routines of the frame,
// before a scene load at its end takes the text away.
class TextRecorder : public sc::Behaviour {
public:
    sc::Ref<sc::Text> text;
    // Not owned: the vector has to outlive the recorder. While this or `text` is null, a tick
    // records nothing.
    std::vector<std::string>* seen = nullptr;

protected:
    void onLateFrame() override {
        // Adds an entry per tick even when the text has not changed, so 64 entries cover one
        // second and repeats are expected.
        if (sc::Text* t = text.get(); t && seen) seen->push_back(t->text);
    }
};

// A power of two, so game and real time add up exactly at time scale 1.
inline constexpr float kFrame = 1.0f / 64.0f;
// Has to stay the reciprocal of kFrame. The 5 s intro, for example, takes 320 frames.
inline constexpr int kFramesPerSecond = 64;
inline constexpr int kTrackLayer = 8;
inline constexpr int kVolumeLayer = 10;
inline constexpr float kIntroSeconds = 5;
inline constexpr float kOneMoreChanceSeconds = 2;
// The respawn object and both cars take this position and kSpawnYaw, so a car put back at the
// first respawn point stands where it started.
inline constexpr sc::Vec3 kSpawn{0, 0.9f, 0};
inline constexpr float kSpawnYaw = 30;

// A hand-made timed level on the real Bullet world: flat ground, two cars, the controller
// wired to plain panels, texts and bars, an intro and a one-more-chance panel with clips,
// the following camera (tagged "MainCamera"), music and sound effects. "Home" and the menu
// are marker scenes.
class TimedWorld {
public:
    // The engine keeps pointers to `prefs` and `clock`, and the GamePlay scene captures `this`, so
    // a world has to stay at the address where it was constructed.
    explicit TimedWorld(uint64_t seed = 1)
        : clock(sc::SystemTime{std::chrono::seconds{1718463845}}),
          engine(sc::EngineConfig{kFrame, seed, &prefs, &clock, sc::Culture::byName("en-US")}) {
        sc::test::provideShippedScreens(engine);
        // Selections are static and outlive a world, so they are reset here to keep one test's
        // choices out of the next.
        game::Selections::reset();
        physics = sc::bullet::installBulletPhysics(engine);
        engine.scenes().add("MainMenu", [](sc::Engine& e) { e.create("MainMenuMarker"); });
        engine.scenes().add("GamePlay", [this](sc::Engine& e) { build(e); });
        engine.scenes().add("Home", [](sc::Engine& e) { e.create("HomeMarker"); });
    }

    // Loads the level and runs its first two frames (load, starts).
    void load() {
        engine.scenes().load("GamePlay");
        engine.frame();
        engine.frame();
    }
    // Loads it and waits out the intro: the car is the player's, the countdown runs.
    void startPlaying() {
        load();
        // The 10 s are real time and start after load()'s two frames. They cover the default 5 s
        // intro; a longer introSeconds has to fit within them too.
        if (!runUntil([&] { return gm().isGameStarted; }, 10)) throw std::runtime_error("the level never started");
    }

    // Looked up on each call instead of being cached, because a scene load replaces the
    // controller. Throws when there is none, for example before load().
    game::GameManagerScript& gm() {
        game::GameManagerScript* g = game::GameManagerScript::instance.get();
        if (!g) throw std::runtime_error("no timed controller");
        return *g;
    }
    // Requires that the controller has already chosen its activeCar. Fetch it again after a
    // reload, since the cars are rebuilt with the scene.
    sc::Object& car() { return *gm().activeCar; }
    sc::RigidBody& body() { return *car().get<sc::RigidBody>(); }
    sc::CarController& controller() { return *car().get<sc::CarController>(); }
    sc::Object& respawn() { return *gm().lastCheckPointCollected; }
    std::string text(const sc::Ref<sc::Text>& t) { return t->text; }
    // A null reference counts as not shown.
    bool shown(const sc::Ref<sc::Object>& o) { return o && o->activeSelf(); }
    // Takes the name of an object, not of a scene: "HomeMarker" exists only once the "Home" scene
    // has been built.
    bool sceneIs(const std::string& marker) { return engine.find(marker) != nullptr; }

    // Frames until `done` holds, at most `seconds` of real time; returns whether it did.
    bool runUntil(const std::function<bool()>& done, double seconds = 30) {
        // Measured in unscaled time, so the limit still runs out when the game is paused by its
        // time scale.
        const double end = engine.time().unscaledTime() + seconds;
        // The condition is tested before the deadline, so one that already holds costs no frame
        // and one met by the last frame still counts. With a limit of 0.05 s, frames start at 0,
        // 1/64, 2/64 and 3/64 s, and the loop gives up at 4/64.
        while (!done()) {
            if (engine.time().unscaledTime() >= end) return false;
            engine.frame();
        }
        return true;
    }
    // Puts the car somewhere at once, at rest.
    void teleport(sc::Vec3 world) {
        car().setPosition(world);
        // The body is moved along with the object so that physics and scene agree on the position.
        // The heading is left as it was.
        body().movePosition(world);
        body().setVelocity({});
    }
    void runSeconds(double realSeconds) { engine.advance(realSeconds); }
    double gameTime() { return engine.time().time(); }
    double realTime() { return engine.time().unscaledTime(); }

    // Set on every build before the controller starts: the level's numbers and extras.
    std::function<void(sc::Engine&, game::GameManagerScript&)> decorate;
    float levelTime = 90;
    int life = 0;
    // Length of the intro clip only; the one-more-chance clip keeps its fixed
    // kOneMoreChanceSeconds.
    float introSeconds = kIntroSeconds;
    bool withAdManager = false;

    // Declared before the engine: the scenes' bodies leave the world as the engine goes.
    std::shared_ptr<sc::bullet::BulletWorld> physics;
    // Handed to the engine by address, like the clock, so both are declared before it and
    // destroyed after it. They belong to the world, not the scene, so saved values survive a
    // reload.
    RecordingPrefs prefs;
    sc::FakeClock clock;
    sc::Engine engine;

private:
    // Panels start hidden unless `active` is passed, which only GamePanel does. A panel that
    // shown() reports later was therefore opened by the game code or by `decorate`.
    static sc::Object& panel(sc::Engine& e, const std::string& name, sc::Object* parent = nullptr, bool active = false) {
        sc::Object& p = e.create(name, parent);
        p.rect = sc::UiRect{0, 0, 1280, 720};
        p.setActive(active);
        return p;
    }
    static sc::Text& label(sc::Engine& e, const std::string& name, sc::Object* parent) {
        return e.create(name, parent).add<sc::Text>();
    }

    void build(sc::Engine& e) {
        if (withAdManager) e.create("AdManager").add<game::AdManager>();
        sc::Object& ground = e.create("Ground");
        ground.setLayer(kTrackLayer);
        ground.setPosition({0, -0.5f, 0});
        ground.add<sc::BoxCollider>(sc::Vec3{200, 1, 2000});
        game::createAudioScript(e);

        sc::Object& managerObject = e.create("GameManagerScript");
        // The controller is added first and its references are filled in by the rest of the build.
        // This works because components start on a later frame than the load.
        auto& gm = managerObject.add<game::GameManagerScript>();
        gm.levelTime = levelTime;
        gm.life = life;
        gm.levelCompleteTime = 2;
        gm.levelFailedTime = 3;

        sc::Object& camera = e.create("VehicleCamera");
        camera.setTag("MainCamera");
        camera.add<sc::Camera>();
        camera.add<sc::ChaseCamera>();
        auto& nitroSound = camera.add<sc::AudioSource>();
        nitroSound.setEnabled(false);
        e.create("Streaks", &camera);
        e.create("NitroEffect", &camera).setActive(false);
        gm.vehicleCam = &camera;

        sc::Object& respawn = e.create("Respawn");
        respawn.setPosition(kSpawn);
        respawn.setLocalEulerAngles({0, kSpawnYaw, 0});
        gm.lastCheckPointCollected = &respawn;

        sc::Object& hint = e.create("BrakeHint");
        hint.setActive(false);
        sc::Object& stuckHint = e.create("StuckHint");
        stuckHint.add<sc::Text>();
        stuckHint.setActive(false);
        sc::Object& cars = e.create("Cars");
        for (int i = 0; i < 2; ++i) {
            sc::Object& car = e.create("Car" + std::to_string(i), &cars);
            // Uses the checkpoint script's own constant, so the cars' tag cannot drift from it.
            car.setTag(game::CheckPointScript::kTag);
            // The two afterburners are created before makeCar so that they are children 0 and 1,
            // the positions the nitro wiring below relies on.
            e.create("AfterBurner1", &car).setActive(false);
            e.create("AfterBurner2", &car).setActive(false);
            sc::makeCar(car, sc::CarTuning{});
            car.setPosition(kSpawn);
            car.setLocalEulerAngles({0, kSpawnYaw, 0});
            // Both cars share the one brake hint and the one stuck hint.
            car.add<game::braketextscript>().braketxt = &hint;
            car.add<game::StuckCarHint>().hint = &stuckHint;
            auto& nitro = car.add<game::VehicleNitro>();
            nitro.carAfterBurner1 = car.child(0);
            nitro.carAfterBurner2 = car.child(1);
            // Neither car is switched on here; making one active is left to the controller.
            car.setActive(false);
            gm.cars.push_back(&car);
        }
        // Needs the loop above to have filled `cars`. The camera starts out aimed at the first
        // car.
        camera.get<sc::ChaseCamera>()->target = gm.cars.front().get();

        sc::Object& intro = e.create("StartAnimator");
        intro.add<sc::Animator>().layers.push_back({"Intro", introSeconds});
        intro.setActive(false);
        gm.startAnimator = &intro;

        sc::Object& music = e.create("BackGroundMusic");
        auto& src = music.add<sc::AudioSource>();
        src.clip = sc::makeClip("music/timed", 120);
        src.loop = true;
        src.playOnEnable = true;
        gm.backGroundMusic = &music;

        sc::Object& figure = e.create("FinalCharacter");
        sc::Object& body = e.create("Body", &figure);
        // Has its own flag off, so switching on the figure does not by itself switch on the dance.
        e.create("Dance", &body).setActive(false);
        figure.setActive(false);
        gm.finalAnimatedCharacter = &figure;

        sc::Object& game = panel(e, "GamePanel", nullptr, true);
        gm.gamePanel = &game;
        gm.timeRemainingText = &label(e, "Time", &game);
        gm.carSpeedText = &label(e, "Speed", &game);
        gm.gearText = &label(e, "Gear", &game);
        auto& gauge = e.create("SpeedOMeter", &game).add<sc::Slider>();
        gauge.minValue = -50;
        gauge.maxValue = 240;
        gm.speedOMeter = &gauge;
        sc::Object& soundOff = e.create("SoundOffLine", &game);
        gm.soundOffLine = &soundOff;
        gm.vibrateOffLine = &e.create("VibrateOffLine", &game);
        sc::Object& vignette = panel(e, "NitroVignette");
        gm.nitroVignetteEffect = &vignette;

        gm.pausePanel = &panel(e, "PausePanel");
        sc::Object& complete = panel(e, "LevelCompletePanel");
        gm.earningText = &label(e, "Earning", &complete);
        gm.bonusText = &label(e, "Bonus", &complete);
        gm.finalTime = &label(e, "FinalTime", &complete);
        gm.finalScoreText = &label(e, "FinalScore", &complete);
        gm.levelCompletePanel = &complete;
        sc::Object& failed = panel(e, "LevelFailedPanel");
        gm.levelFailedText = &label(e, "Headline", &failed);
        gm.levelFailedPanel = &failed;
        sc::Object& chance = panel(e, "OneMoreChancePanel");
        chance.add<sc::Animator>().layers.push_back({"OneMoreChance", kOneMoreChanceSeconds});
        gm.oneMoreChancePanel = &chance;
        sc::Object& video = panel(e, "WatchVideoPanel");
        video.add<game::WatchVideoOffer>();
        gm.watchVideoPanel = &video;
        gm.rateUsPanel = &panel(e, "RateUsPanel");
        sc::Object& loading = panel(e, "LoadingPanel");
        auto& bar = e.create("LoadingBar", &loading).add<sc::Slider>();
        // The bar is scaled in whole percent, not as a fraction from 0 to 1.
        bar.maxValue = 100;
        bar.wholeNumbers = true;
        gm.loadingBar = &bar;
        gm.loadingPercentageText = &label(e, "Percentage", &loading);
        gm.loadingPanel = &loading;

        // Runs last, so it can override any value or reference set above, levelTime included. It
        // is called again on each reload, so whatever it captures has to live as long as the world
        // may load scenes.
        if (decorate) decorate(e, gm);
    }
};

}  // namespace timedtest
