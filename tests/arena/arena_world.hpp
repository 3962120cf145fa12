/*
 * Builds a small arena scene in code on a headless engine with Bullet physics, so that tests can
 * drive the arena controller frame by frame. Constructing an ArenaWorld only registers the scenes;
 * start() writes the choices to the prefs and Selections and loads the scene, and that load runs
 * build(), which wires the objects into a new GameManager. The options and the decorate hook are
 * read at that moment, so they have to be set before start(). The accessors look things up through
 * the current GameManager on each call and so follow a reload, while references kept from an
 * earlier scene do not.
 */
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/shipped_screens.hpp"
#include "arena/game_manager.hpp"
#include "arena/levels_info.hpp"
#include "arena/look_at_script.hpp"
#include "arena/over_lap_sphere.hpp"
#include "backends/bullet/bullet_world.hpp"
#include "core/pref_keys.hpp"
#include "core/selections.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "level/loadingscript.hpp"
#include "level/audio_script.hpp"
#include "level/slider_decrement.hpp"
#include "level/vehicle_nitro.hpp"
#include "platform/audio.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "platform/vehicle.hpp"

namespace arenatest {

// A power of two, so game and real time add up exactly at time scale 1.
inline constexpr float kFrame = 1.0f / 64.0f;

// build() hands this layer's bit to the contact handler as its ground mask, so volumes and cars
// need layers of their own to stay out of that mask.
inline constexpr int kTrackLayer = 8;
inline constexpr int kVolumeLayer = 10;
inline constexpr int kCarLayer = 11;

// Where every level puts the car, and where its anchors are.
inline constexpr sc::Vec3 kSpawn{0, 1.2f, -600};
// Both lie ahead of the spawn point, 40 and 80 m further along Z and on opposite sides of the
// road.
inline const sc::Vec3 kJumpCams[] = {{12, 6, -560}, {-12, 7, -520}};
inline constexpr sc::Vec3 kFinishCam{0, 15, -400};
inline constexpr float kSecondChanceSeconds = 6;

// A trigger volume with a tag, as the track pieces carry them.
inline sc::Object& addVolume(sc::Engine& e, sc::Object* parent, const std::string& tag, sc::Vec3 world,
                             sc::Vec3 size = {20, 6, 1}) {
    sc::Object& o = e.create(tag + "Volume", parent);
    o.setTag(tag);
    o.setLayer(kVolumeLayer);
    o.setPosition(world);
    // As a trigger it reports the contact without stopping the car. The default size is a thin
    // gate across the road: 20 wide, 6 high and 1 deep along Z.
    o.add<sc::BoxCollider>(size).setTrigger(true);
    return o;
}

// A car of the default tuning: child 0 the exhaust flame, child 1 the star effect (made
// before the wheels, which makeCar adds as further children).
inline sc::Object& makeArenaCar(sc::Engine& e, const std::string& name, sc::Object* parent = nullptr) {
    sc::Object& car = e.create(name, parent);
    car.setLayer(kCarLayer);
    // build() passes car.child(0) to the nitro as its flame, so anything created under the car
    // before this line would take the flame's place.
    e.create("AfterBurner", &car).setActive(false);
    e.create("StarEffect", &car).setActive(false);
    sc::makeCar(car, sc::CarTuning{});
    return car;
}

struct ArenaOptions {
    // Level number n sits at index n - 1, so the default of 15 gives indices 0 to 14. Cars follow
    // the same rule.
    int levels = 15;
    int cars = 2;
    bool enemies = false;  // an opponent car per level (kinematic until released)
};

// A headless arena scene on the real Bullet world: levels with their anchors, the cars
// with contact handler and nitro, chase camera with its finish children, camera rig,
// panels, music, sound effects and the second-chance panel.
class ArenaWorld {
public:
    // The seed drives the engine's random draws, so a test that needs a spread of outcomes makes
    // one world per seed. Start time and culture are fixed, which keeps a run independent of the
    // machine's date and language.
    explicit ArenaWorld(uint64_t seed = 1)
        : clock(sc::SystemTime{std::chrono::seconds{1718463845}}),
          engine(sc::EngineConfig{kFrame, seed, &prefs, &clock, sc::Culture::byName("en-US")}) {
        sc::test::provideShippedScreens(engine);
        // Selections is shared by the whole program, so without this a level chosen in an earlier
        // test would carry over.
        game::Selections::reset();
        physics = sc::bullet::installBulletPhysics(engine);
        engine.scenes().add("MainMenu", [](sc::Engine& e) { e.create("MainMenuMarker"); });
        // The five mode scenes have the same objects; what differs is the mode saved in the prefs.
        // The lambdas capture this, so the world has to stay at its address while the engine
        // lives.
        for (int m = 1; m <= 5; ++m)
            engine.scenes().add("mode" + std::to_string(m), [this](sc::Engine& e) { build(e); });
    }

    // Saved progress and the level chosen on the level screen, then the scene loads and
    // starts.
    void start(int modeNo, int levelNo, int vehicle = 1) {
        // These are set before the load because the controller picks its level and car as the
        // scene starts. Numbers count from 1: start(1, 4, 2) ends with activeLevelNo 3 and
        // selectedCar 1.
        prefs.setInt(game::keys::mode, modeNo);
        prefs.setInt(game::keys::levelNo(modeNo), levelNo);
        prefs.setInt(game::keys::selectedVehicle, vehicle);
        game::Selections::selectedLevelNo = levelNo;
        load("mode" + std::to_string(modeNo));
    }
    void load(const std::string& scene) {
        // This only requests the scene. Until the next frame has run, gm() still returns the
        // previous controller, if there was one.
        engine.scenes().load(scene);
        engine.frame();  // the scene loads
        engine.frame();  // its behaviours start
    }

    game::GameManager& gm() {
        game::GameManager* g = game::GameManager::instance.get();
        // In a scene without a controller, such as the menu, this ends the test with a message
        // instead of following an empty handle.
        if (!g) throw std::runtime_error("no arena controller");
        return *g;
    }
    sc::Object& car() { return *gm().activeCar(); }
    sc::RigidBody& body() { return *car().get<sc::RigidBody>(); }
    sc::CarController& controller() { return *car().get<sc::CarController>(); }
    game::OverLapSphere& contacts() { return *car().get<game::OverLapSphere>(); }
    sc::Object& chaseObject() { return gm().m_cam->object(); }
    sc::ChaseCamera& chase() { return *chaseObject().get<sc::ChaseCamera>(); }
    // Takes an index, not a level number: level(3) is the level that start(1, 4) plays.
    sc::Object& level(int index) { return *gm().levels[size_t(index)]->levelObject; }
    sc::Object& activeLevelObject() { return *gm().activeLevel()->levelObject; }

    // The car rolling forwards along +Z at `speed` m/s.
    void launch(float speed) {
        // Replaces the whole velocity, including any falling speed. The throttle is zeroed so that
        // the car's own drive does not add to the speed given here.
        body().setVelocity(car().forward() * speed);
        controller().throttleInput = 0;
    }
    // Frames until `done` holds (at most maxFrames); returns whether it did.
    bool runUntil(const std::function<bool()>& done, int maxFrames = 4000) {
        // The condition is checked before each frame, so one that already holds costs none.
        // Counting frames rather than game time ends the wait even while the game is paused; 4000
        // frames are 62.5 s of real time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine.frame();
        }
        // The last frame may have met the condition after the loop's final check.
        return done();
    }
    // Follows the time scale and stands still at 0, as during a pause, while the real time below
    // runs on.
    double gameTime() { return engine.time().time(); }
    double realTime() { return engine.time().unscaledTime(); }
    int coins() { return prefs.getInt(game::keys::totalEarning); }
    std::vector<std::string> clipsSince(size_t mark) {
        // Returning the whole list lets a test compare it at once and so notice an additional
        // sound as well as a lacking one.
        std::vector<std::string> out;
        for (auto& p : engine.audio().since(mark)) out.push_back(p.clip);
        return out;
    }

    // Added to every build of an arena scene, after the standard objects.
    std::function<void(sc::Engine&, game::GameManager&)> decorate;
    ArenaOptions options;

    // Declared before the engine: the scenes' bodies leave the world as the engine goes.
    std::shared_ptr<sc::bullet::BulletWorld> physics;
    // The engine is given the addresses of prefs and clock, so both are declared before it and are
    // destroyed after it.
    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    sc::Engine engine;

private:
    static sc::Object& panel(sc::Engine& e, const std::string& name, bool active = false) {
        sc::Object& p = e.create(name);
        p.rect = sc::UiRect{0, 0, 1280, 720};
        p.setActive(active);
        return p;
    }

    void build(sc::Engine& e) {
        sc::Object& ground = e.create("Ground");
        ground.setLayer(kTrackLayer);
        // The box is 1 m high and centred at -0.5, which puts its top at y = 0. It reaches from
        // -1000 to 1000 along Z, so the spawn point at -600 lies well inside.
        ground.setPosition({0, -0.5f, 0});
        ground.add<sc::BoxCollider>(sc::Vec3{80, 1, 2000});

        game::createAudioScript(e);
        sc::Object& managerObject = e.create("GameManager");
        // In this function gm names the new controller and hides the accessor gm(). Its references
        // are filled in below, before the frame in which the scene's behaviours start.
        auto& gm = managerObject.add<game::GameManager>();

        for (int i = 0; i < options.levels; ++i) {
            sc::Object& levelObject = e.create("Level" + std::to_string(i + 1));
            auto& info = levelObject.add<game::LevelsInfo>();
            info.levelObject = &levelObject;
            sc::Object& spawn = e.create("Spawn", &levelObject);
            spawn.setPosition(kSpawn);
            info.carSpawnPosition = &spawn;
            for (sc::Vec3 p : kJumpCams) {
                sc::Object& shot = e.create("JumpCam", &levelObject);
                shot.setPosition(p);
                info.levelcamopos.push_back(&shot);
            }
            sc::Object& finishCam = e.create("FinishCam", &levelObject);
            finishCam.setPosition(kFinishCam);
            info.finishpointcam = &finishCam;
            if (options.enemies) {
                sc::Object& enemy = makeArenaCar(e, "Opponent", &levelObject);
                enemy.setTag("Enemy");
                enemy.setPosition(kSpawn + sc::Vec3{5, 0, 0});
                // Kinematic, so neither gravity nor a bump moves the opponent before it is
                // released. It waits 5 m beside the player's spawn point.
                enemy.get<sc::RigidBody>()->setKinematic(true);
                enemy.setActive(false);
                info.enemyCar = &enemy;
            }
            // All levels share the same positions, so a test tells them apart by which one is
            // active.
            levelObject.setActive(false);
            gm.levels.push_back(&info);
        }

        sc::Object& chaseObject = e.create("ChaseCamera");
        auto& cam = chaseObject.add<sc::Camera>();
        chaseObject.add<sc::ChaseCamera>();
        chaseObject.add<sc::AudioListener>();
        auto& nitroSound = chaseObject.add<sc::AudioSource>();
        nitroSound.clip = sc::makeClip("sfx/nitro", 2);
        nitroSound.loop = true;
        nitroSound.playOnEnable = true;
        // With playOnEnable set and the source off, switching it on is what starts the loop.
        nitroSound.setEnabled(false);
        sc::Object& lookAtCam = e.create("FinishLookAtCamera", &chaseObject);
        lookAtCam.add<sc::Camera>();
        lookAtCam.add<game::LookAtScript>();
        lookAtCam.setActive(false);
        e.create("NitroEffect", &chaseObject).setActive(false);
        e.create("FinishEffect", &chaseObject).setActive(false);
        gm.m_cam = &cam;

        sc::Object& vignette = e.create("NitroVignette");
        vignette.setActive(false);
        gm.nitroVignetteEffect = &vignette;

        for (int i = 0; i < options.cars; ++i) {
            sc::Object& car = makeArenaCar(e, "Car" + std::to_string(i + 1));
            auto& contacts = car.add<game::OverLapSphere>();
            contacts.IsGround = sc::layerBit(kTrackLayer);
            auto& nitro = car.add<game::VehicleNitro>();
            nitro.carAfterBurner1 = car.child(0);
            nitro.Cam = &chaseObject;
            // The controller activates the chosen car at start; the others stay off.
            car.setActive(false);
            gm.Cars.push_back(&car);
        }

        sc::Object& rig = e.create("CameraRig");
        for (int i = 0; i < 5; ++i) e.create("VirtualCamera" + std::to_string(i), &rig).add<sc::VirtualCamera>();
        gm.V_camlocation = &rig;

        for (int i = 0; i < 5; ++i) {
            sc::SkyMaterial sky;
            // The numbered names let a test see which sky was drawn.
            sky.name = "sky" + std::to_string(i);
            gm.skyBox.push_back(sky);
        }

        gm.pausePanel = &panel(e, "PausePanel");
        gm.levelfailedPanel = &panel(e, "LevelFailedPanel");
        sc::Object& complete = panel(e, "LevelCompletePanel");
        gm.totalcoins = &e.create("TotalCoins", &complete).add<sc::Text>();
        gm.levelcompletePanel = &complete;
        gm.controlPanel = &panel(e, "ControlPanel", true);
        gm.vsPanel = &panel(e, "VsPanel");
        // A child of the control panel, so it disappears together with the other controls.
        gm.resetButton = &e.create("ResetButton", gm.controlPanel.get());

        sc::Object& loadingPanel = panel(e, "LoadingPanel");
        auto& loader = loadingPanel.add<game::Loadingscript>();
        auto& loadingBar = e.create("LoadingBar", &loadingPanel).add<sc::Slider>();
        loader.loadingSlider = &loadingBar;
        gm.loading = &loadingPanel;

        sc::Object& rewarded = panel(e, "RewardedPanel");
        auto& countdown = rewarded.add<game::SliderDecrement>();
        auto& bar = e.create("Countdown", &rewarded).add<sc::Slider>();
        bar.maxValue = kSecondChanceSeconds;
        // The bar starts full, with its value equal to its maximum of 6.
        bar.setValue(kSecondChanceSeconds);
        countdown.slider = &bar;
        gm.rewardedpanel = &rewarded;

        sc::Object& music = e.create("MusicBg");
        auto& musicSource = music.add<sc::AudioSource>();
        musicSource.clip = sc::makeClip("music/arena", 120);
        musicSource.loop = true;
        musicSource.playOnEnable = true;
        gm.MusicBg = &music;

        // Runs last, so the hook finds the controller fully wired and can replace any of it. An
        // unset hook is skipped, since calling an empty std::function throws.
        if (decorate) decorate(e, gm);
    }
};

}  // namespace arenatest
