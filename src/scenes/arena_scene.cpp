/*
 * Loads the content of an arena mode and builds its whole scene from it: levels, cars, cameras,
 * sound, HUD and panels, all wired to one GameManager. The build steps hand objects to each other
 * through an Arena struct that lives only while buildArenaScene runs, so their order matters: the
 * HUD comes before the levels and cars that point at its texts, and the cars before the panels
 * that wire their stunt meters. Levels can also be built ahead without a scene and taken from the
 * LevelShelf later, which is why a level gets its scene wiring in buildLevels and not in
 * buildLevel. Callbacks hold the GameManager and ask it for the active level or car when they run,
 * since neither is settled during the build. setAutopilot works on the running scene afterwards
 * and finds what it needs through that same GameManager.
 */
#include "scenes/arena_scene.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "arena/ai_car.hpp"
#include "arena/animation_event.hpp"
#include "editor/test_drive.hpp"
#include "arena/ai_cartrigger.hpp"
#include "arena/car_particles.hpp"
#include "arena/game_manager.hpp"
#include "arena/levels_info.hpp"
#include "arena/look_at_script.hpp"
#include "arena/opponentscrit.hpp"
#include "arena/over_lap_sphere.hpp"
#include "arena/race_countdown.hpp"
#include "core/content_error.hpp"
#include "core/instance_ref.hpp"
#include "core/screen_library.hpp"
#include "core/screen_parts.hpp"
#include "core/selections.hpp"
#include "core/options.hpp"
#include "level/loadingscript.hpp"
#include "level/sounds.hpp"
#include "frontend/help_screen.hpp"
#include "scenes/developer_panel.hpp"
#include "scenes/level_shelf.hpp"
#include "scenes/time_attack_ui.hpp"
#include "stunts/time_attack_hud.hpp"
#include "level/start_countdown.hpp"
#include "stunts/stunt_meter.hpp"
#include "level/audio_script.hpp"
#include "level/auto_hide.hpp"
#include "level/braketextscript.hpp"
#include "level/stuck_car_hint.hpp"
#include "timed/game_manager_script.hpp"
#include "level/instant_restart.hpp"
#include "level/level_route.hpp"
#include "level/player_driving.hpp"
#include "level/slider_decrement.hpp"
#include "level/vehicle_nitro.hpp"
#include "platform/camera.hpp"
#include "platform/ui.hpp"
#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/particles.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"
#include "scenes/car_model.hpp"
#include "replay/ghost_car.hpp"
#include "scenes/scene_objects.hpp"
#include "scenes/timed_scene.hpp"
#include "scenes/track_builder.hpp"

namespace game {

// ---------------------------------------------------------------- content

std::shared_ptr<const ArenaContent> loadArenaContent(const std::filesystem::path& contentDir, int mode,
                                                     const CarContent& cars, const StuntRules& stunts) {
    auto content = std::make_shared<ArenaContent>();
    // The id and a level's index together make the shelf key, so levels built ahead from this
    // content can be matched to it. With an id of 0 buildLevels would not ask the shelf at all.
    content->id = newContentId();
    content->roster = cars.roster;
    content->tunings = cars.tunings;
    content->stunts = stunts;
    content->levels = loadModeLevels(modeLevelsFile(contentDir, mode), mode, static_cast<int>(content->roster.cars.size()));
    // One layout for each level, in the same order: buildLevel reads levels[index] and
    // layouts[index] as a pair, so neither list may be filtered or sorted by itself.
    for (const LevelDef& level : content->levels.levels)
        content->layouts.push_back(layoutTrack(level.pieces, content->levels.layoutOptions(level)));
    return content;
}

std::shared_ptr<const ArenaContent> loadArenaContent(const std::filesystem::path& contentDir, int mode) {
    // In this order, so that a directory without content is told by its first file.
    const CarContent cars = CarContent::load(contentDir / "cars.json");
    // The cars are read in a statement of their own, the stunt rules next as an argument here, and
    // the mode's levels last, inside the other overload.
    return loadArenaContent(contentDir, mode, cars, StuntRules::load(stuntRulesFile(contentDir)));
}

namespace {

namespace paths = arena_paths;


std::vector<sc::SkyMaterial> arenaSkies() {
    return {
        {"Day", sc::Color::rgb255(70, 130, 200), sc::Color::rgb255(200, 220, 240)},
        {"Sunset", sc::Color::rgb255(60, 50, 120), sc::Color::rgb255(250, 150, 80)},
        {"Dusk", sc::Color::rgb255(25, 30, 70), sc::Color::rgb255(150, 90, 130)},
        {"Overcast", sc::Color::rgb255(120, 125, 135), sc::Color::rgb255(190, 190, 195)},
        {"Night", sc::Color::rgb255(5, 8, 25), sc::Color::rgb255(30, 40, 80)},
    };
}

// How each effect the behaviours switch on looks in a renderer that draws particles.
namespace fx {
using Kind = sc::ParticleSettings::Kind;
const sc::ParticleSettings kAfterBurner = particleLook(Kind::Flame, 160, 10, 0.18f, {0, 0, -1}, 8, 0.08f, 0.26f, 0, {0.3f, 0.6f, 1, 1});
const sc::ParticleSettings kExhaust = particleLook(Kind::Flame, 90, 25, 0.3f, {0, 0.1f, -1}, 5, 0.2f, 0.32f, -1, {1, 0.5f, 0.1f, 1});
const sc::ParticleSettings kStar = particleLook(Kind::Sparkle, 40, 70, 0.9f, {0, 1, 0}, 3.5f, 1, 0.28f, -0.5f, {1, 0.85f, 0.2f, 1});
const sc::ParticleSettings kFinish = particleLook(Kind::Confetti, 60, 150, 2.6f, {0, 1, 0}, 6, 1, 0.12f, 3, {1, 0.3f, 0.8f, 1});
// A function, because speedStreaks is set after particleLook has returned, while the constant
// below needs its whole value at initialisation.
sc::ParticleSettings streaks() {
    sc::ParticleSettings p = particleLook(Kind::Sparkle, 90, 0, 0.3f, {0, 0, -1}, 22, 0.55f, 0.07f, 0, {0.7f, 0.9f, 1, 1});
    p.speedStreaks = true;
    return p;
}
const sc::ParticleSettings kNitroStreaks = streaks();
}  // namespace fx

// The parts of the scene the behaviours are wired to, filled as the builder goes.
struct Arena {
    // Keeps references to the engine and the content and lives on buildArenaScene's stack. A
    // callback that outlasts the build must therefore capture gm or a copied value such as the
    // mode, never this struct.
    Arena(sc::Engine& engine, int m, const ArenaContent& c) : e(engine), mode(m), content(c) {}
    sc::Engine& e;
    int mode;
    const ArenaContent& content;

    // Each pointer from here on is null until its build step has run. buildPlayerCars, for one,
    // copies chaseCamera, brakeHint, stuckHint and stuntCallout as they are at that moment, so a
    // step moved ahead of its source would hand out nulls.
    GameManager* gm = nullptr;
    sc::Object* canvas = nullptr;
    sc::Object* hud = nullptr;
    std::function<int()> starTotal;  // the level's stars, shared by the HUD and the results
    sc::Object* chaseCamera = nullptr;
    sc::Object* brakeHint = nullptr;
    sc::Object* stuckHint = nullptr;
    sc::Text* positionText = nullptr;
    sc::Text* stuntCallout = nullptr;
    std::vector<sc::Object*> enemyCars;
};

// ---------------------------------------------------------------- cars

sc::Object& buildCarBody(sc::Engine& e, sc::Object& car, const sc::CarTuning& t, sc::Color color, size_t place) {
    return buildCarModel(e, car, t.size, color, place);
}

// Builds every car of the roster, not just the chosen one, and leaves them all inactive. gm->Cars
// ends up in roster order, so an index into it is also an index into the roster and the tunings.
// Needs buildCameras and buildHud to have run.
void buildPlayerCars(Arena& a) {
    sc::Engine& e = a.e;
    sc::Object& cars = e.create("Cars");
    for (size_t i = 0; i < a.content.roster.cars.size(); ++i) {
        const CarSpec& entry = a.content.roster.cars[i];
        const sc::CarTuning& t = a.content.tunings[i];
        sc::Object& car = e.create("Car" + std::to_string(i) + "_" + entry.name, &cars);
        car.setTag("Player");
        car.setLayer(kCarLayer);
        car.setActive(false);
        // Children in this order: the contact handler takes child 1 as the star effect.
        buildCarBody(e, car, t, entry.color, i);
        // For this to be child 1, buildCarBody must have added exactly one child to the car. A
        // part added between the two would shift the index.
        sc::Object& stars = visualObject(e, &car, "StarParticles", {}, sc::Shape::Sphere, {2.5f, 2.5f, 2.5f}, kStarColor, false);
        // The car points along +z, so its tail is at minus half its length, and the effects sit
        // 0.4 behind that: a car 4 long gives -2 - 0.4 = -2.4. Burners and exhausts share the same
        // two places, 0.4 to each side.
        const float rear = -t.size.z / 2 - 0.4f;
        sc::Object& burner1 = visualObject(e, &car, "AfterBurner1", {-0.4f, -0.1f, rear}, sc::Shape::Capsule,
                                           {0.3f, 0.9f, 0.3f}, {0.3f, 0.6f, 1, 1}, false);
        sc::Object& burner2 = visualObject(e, &car, "AfterBurner2", {0.4f, -0.1f, rear}, sc::Shape::Capsule,
                                           {0.3f, 0.9f, 0.3f}, {0.3f, 0.6f, 1, 1}, false);
        sc::Object& exhaust1 = visualObject(e, &car, "Exhaust1", {-0.4f, -0.1f, rear}, sc::Shape::Sphere,
                                            {0.5f, 0.5f, 0.5f}, {1, 0.5f, 0.1f, 1}, false);
        sc::Object& exhaust2 = visualObject(e, &car, "Exhaust2", {0.4f, -0.1f, rear}, sc::Shape::Sphere,
                                            {0.5f, 0.5f, 0.5f}, {1, 0.5f, 0.1f, 1}, false);
        stars.add<sc::ParticleEmitter>(fx::kStar);
        burner1.add<sc::ParticleEmitter>(fx::kAfterBurner);
        burner2.add<sc::ParticleEmitter>(fx::kAfterBurner);
        exhaust1.add<sc::ParticleEmitter>(fx::kExhaust);
        exhaust2.add<sc::ParticleEmitter>(fx::kExhaust);
        // The tuning comes from the same index as the roster entry, so the body's size above and
        // the physics car here describe one and the same car.
        sc::makeCar(car, t);

        // The brake hint hears a jump volume before the contact handler, which switches the
        // volume off (and with it the contact for every later behaviour).
        car.add<braketextscript>().braketxt = a.brakeHint;
        car.add<StuckCarHint>().hint = a.stuckHint;
        auto& stunts = car.add<StuntMeter>();
        stunts.rules = a.content.stunts;
        stunts.callout = a.stuntCallout;
        stunts.hazardLayers = sc::layerBit(kPropLayer);
        // A layer mask in spite of its name: just the track's layer counts as ground, so props and
        // other cars do not.
        car.add<OverLapSphere>().IsGround = sc::layerBit(kTrackLayer);
        // The nitro gets the chase camera as well as the two burners, because its sound source
        // sits on that camera and its speed streaks are the camera's child 1.
        auto& nitro = car.add<VehicleNitro>();
        nitro.carAfterBurner1 = &burner1;
        nitro.carAfterBurner2 = &burner2;
        nitro.Cam = a.chaseCamera;
        auto& particles = car.add<CarParticles>();
        particles.exhaustEffect1 = &exhaust1;
        particles.exhaustEffect2 = &exhaust2;
        car.add<PlayerDriving>();
        // The autopilot: off until asked for (setAutopilot).
        car.add<RouteDriver>().setEnabled(false);
        // buildPanels walks this list to connect each StuntMeter to the results lines, so a car
        // added after that step would have no results to write to.
        a.gm->Cars.push_back(&car);
    }
}

// Puts a hub between the wheel and its tyre, so that AIcar can turn the hub while the physics
// keeps setting the wheel itself. The spoke is 0.04 wider than the wheel, so it shows on both
// sides, and 1.7 radii long: 0.68 on a wheel of radius 0.4, whose diameter is 0.8. A wheel without
// a "Tyre" child gets a hub with the spoke alone.
sc::Object& rivalWheelHub(sc::Engine& e, sc::Object& wheel, const sc::CarTuning& t) {
    sc::Object& hub = e.create("Hub", &wheel);
    if (sc::Object* tyre = wheel.find("Tyre")) tyre->setParent(&hub, false);
    visualObject(e, &hub, "Spoke", {}, sc::Shape::Box, {t.wheelWidth + 0.04f, t.wheelRadius * 1.7f, 0.14f},
                 kSteelColor);
    return hub;
}

// The rival of a versus level; its position text is the scene's, wired by buildLevels.
sc::Object& buildEnemyCar(sc::Engine& e, const ArenaContent& content, sc::Object& level, const LevelDef& def,
                          const TrackLayout& layout) {
    // The level must have an opponent; buildLevel checks that before it calls. o.car indexes the
    // roster and the tunings alike, and loadModeLevels is given the number of cars for the sake of
    // such indices.
    const OpponentDef& o = *def.opponent;
    const CarSpec& entry = content.roster.cars[static_cast<size_t>(o.car)];
    const sc::CarTuning& t = content.tunings[static_cast<size_t>(o.car)];
    sc::Object& car = e.create("EnemyCar", &level);
    car.setTag("Enemy");
    car.setLayer(kCarLayer);
    // Takes the player's sideways offset back out of the spawn point, so that the rival's lane
    // counts from the route's middle. With spawnRight (1, 0, 0), a spawn at x = -3, an offset of
    // -3 and a lane of 3, this gives x = 0 and the rival stands at x = 3.
    sc::Vec3 along = layout.spawnPosition - layout.spawnRight * def.spawnOffset;
    car.setLocalPosition(along + layout.spawnRight * o.lane + sc::Vec3::up() * kCarSpawnHeight);
    car.setLocalRotation(sc::Quat::euler(0, layout.spawnHeading, 0));
    car.setActive(false);
    // The roster colour at three quarters, so a rival of the same model as the player's car can
    // still be told from it.
    buildCarBody(e, car, t, darker(entry.color, 0.75f), static_cast<size_t>(o.car));
    // The car must have its RigidBody by the end of this call, since the next statement uses it at
    // once. That same body is what setAutopilot later passes on as the start signal.
    sc::makeCar(car, t);
    // Held on the grid until the race starts (GameManager.Waitforstart).
    car.get<sc::RigidBody>()->setKinematic(true);
    // The physics rewrites each wheel's pose on every tick, so AIcar turns a hub inside it,
    // which holds the tyre and a spoke that shows the turning.
    auto& ai = car.add<AIcar>();
    // A wheel that is not found is passed over, so ai.wheels can hold fewer than four hubs and its
    // indices then no longer match the wheel numbers.
    for (int w = 0; w < 4; ++w)
        if (sc::Object* wheel = car.find("Wheel" + std::to_string(w))) ai.wheels.push_back(&rivalWheelHub(e, *wheel, t));
    car.add<AIcartrigger>();
    // This driver is left enabled, unlike the one on the player's cars. Its route runs in the
    // rival's own lane, while the level's LevelRoute follows the player's offset.
    auto& driver = car.add<RouteDriver>();
    driver.waypoints = routePoints(layout, o.lane);
    driver.speedFactor = o.pace;
    return car;
}

// ---------------------------------------------------------------- levels

sc::Object& buildLevel(sc::Engine& e, int mode, const ArenaContent& content, size_t index, sc::Object* parent) {
    // `index` counts from 0 and must be valid for both lists; def.number goes into the object's
    // name alone. Nothing of a running scene is used here, neither the GameManager nor the HUD, so
    // that stockArenaLevels can build a level ahead with no parent.
    const LevelDef& def = content.levels.levels[index];
    const TrackLayout& layout = content.layouts[index];
    sc::Object& level = e.create("Level" + std::to_string(def.number), parent);
    // Has to stay off until it is played: once its LevelRoute has been active, the level no longer
    // counts as untouched for the shelf.
    level.setActive(false);
    auto& info = level.add<LevelsInfo>();
    info.levelObject = &level;
    // The line the player's car would drive, at the player's own offset. setAutopilot copies these
    // points into the active car's RouteDriver.
    level.add<LevelRoute>().waypoints = routePoints(layout, def.spawnOffset);

    sc::Object& track = e.create("Track", &level);
    buildTrackBlocks(e, track, layout, mode == 2);
    sc::Object& props = e.create("Props", &level);
    for (const PropPlacement& p : layout.props) buildTrackProp(e, props, p);

    sc::Object& spawn = e.create("Spawn", &level);
    spawn.setLocalPosition(layout.spawnPosition + sc::Vec3::up() * kCarSpawnHeight);
    spawn.setLocalRotation(sc::Quat::euler(0, layout.spawnHeading, 0));
    info.carSpawnPosition = &spawn;

    sc::Object& shots = e.create("JumpCameras", &level);
    // The names count from 1 and the list from 0: "JumpCamera1" is levelcamopos[0]. The list keeps
    // the layout's order.
    for (size_t k = 0; k < layout.jumpCameras.size(); ++k) {
        sc::Object& shot = e.create("JumpCamera" + std::to_string(k + 1), &shots);
        shot.setLocalPosition(layout.jumpCameras[k]);
        info.levelcamopos.push_back(&shot);
    }
    sc::Object& finishCam = e.create("FinishCamera", &level);
    finishCam.setLocalPosition(layout.finishCamera);
    // Comes after the position is set, because the direction is worked out from where the camera
    // stands at the time of the call.
    finishCam.lookAt(layout.finishLine);
    info.finishpointcam = &finishCam;

    // Without an opponent enemyCar stays null; buildLevels, untouchedLevel and setAutopilot all
    // test for that.
    if (def.opponent) info.enemyCar = &buildEnemyCar(e, content, level, def, layout);
    return level;
}

// A level the scene shows is still as built while it was never active and nobody switched
// its rival on or moved it out of the scene's "Levels".
LevelShelf::Untouched untouchedLevel(sc::Object& level, sc::Object& root) {
    // The cast below expects the component it is given to be a LevelRoute, so everActive belongs
    // with u.route and must not be asked about another component. The rival is listed as a sleeper
    // because it is built switched off and only play would wake it.
    LevelShelf::Untouched u;
    u.parent = &root;
    u.route = level.get<LevelRoute>();
    u.everActive = [](const sc::Component& c) { return static_cast<const LevelRoute&>(c).everActive(); };
    if (sc::Object* rival = level.get<LevelsInfo>()->enemyCar.get()) u.sleepers.push_back(rival);
    return u;
}

// Fills gm->levels in content order, so gm->activeLevelNo counts from 0 there and the level number
// shown elsewhere is one more. buildHud must have run first, as the rivals are given its position
// text here.
void buildLevels(Arena& a) {
    sc::Engine& e = a.e;
    sc::Object& root = e.create("Levels");
    LevelShelf& shelf = LevelShelf::of(e);
    for (size_t i = 0; i < a.content.levels.levels.size(); ++i) {
        // Built ahead when the shelf has it; the level a fresh build would make either way.
        const LevelShelf::Key key{a.content.id, i};
        // Taking is tried level by level, so a partly stocked shelf is fine: with 3 of 10 levels
        // ready, 3 are brought back and 7 are built now.
        sc::Object* level = key.content ? shelf.take(key) : nullptr;
        if (level)
            e.bringBack(*level, &root);
        else
            level = &buildLevel(e, a.mode, a.content, i, &root);
        // Done for shelved and fresh levels alike, under the same key, so that how a level came to
        // be makes no difference from here on.
        shelf.shows(key, *level, untouchedLevel(*level, root));

        auto* info = level->get<LevelsInfo>();
        if (sc::Object* enemy = info->enemyCar.get()) {
            // Wired here for shelved and fresh levels alike: the text belongs to this scene's HUD,
            // which a level built ahead could not know.
            enemy->get<AIcartrigger>()->positiontxt = a.positionText;
            a.enemyCars.push_back(enemy);
        }
        a.gm->levels.push_back(info);
    }
}

// ---------------------------------------------------------------- cameras and sound

void buildCameras(Arena& a) {
    // The children of this camera are told apart by their index, so their order of creation below
    // must stay as it is, and a new child belongs after the last one.
    sc::Engine& e = a.e;
    sc::Object& cam = e.create("ChaseCamera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 3.5f, -6});
    auto& camera = cam.add<sc::Camera>();
    cam.add<sc::ChaseCamera>();
    cam.add<sc::AudioListener>();
    // The nitro's sound: the nitro switches this source on and off.
    auto& nitroSound = cam.add<sc::AudioSource>();
    nitroSound.clip = sc::makeClip("sfx/nitro", 2.0f);
    nitroSound.loop = true;
    nitroSound.playOnEnable = true;
    // With playOnEnable set, switching the source on is what starts the loop. It must therefore
    // leave the build switched off, or the nitro would be heard from the start.
    nitroSound.setEnabled(false);
    a.chaseCamera = &cam;
    a.gm->m_cam = &camera;

    // Child 0: the look-at camera of a "finish2" finish.
    sc::Object& lookAt = e.create("FinishLookAtCamera", &cam);
    lookAt.setActive(false);
    lookAt.add<sc::Camera>().depth = 1;
    lookAt.add<LookAtScript>();
    // Child 1: the nitro's camera effect (speed streaks).
    visualObject(e, &cam, "NitroEffect", {0, 0, 2}, sc::Shape::Torus, {3, 0.05f, 3}, {0.6f, 0.85f, 1, 0.5f}, false)
        .add<sc::ParticleEmitter>(fx::kNitroStreaks);
    // Child 2: the finish effect (confetti); its start hides the driving controls.
    sc::Object& finishFx =
        visualObject(e, &cam, "FinishEffect", {0, 0, 4}, sc::Shape::Sphere, {2, 2, 2}, {1, 0.3f, 0.8f, 0.6f}, false);
    finishFx.add<sc::ParticleEmitter>(fx::kFinish);
    auto& event = finishFx.add<AnimationEvent>();
    // The callback runs half a second into the effect, long after `a` is gone, so it captures this
    // copied pointer.
    GameManager* gm = a.gm;
    event.description = "GameManager.OnAnimationPlay";
    event.delay = 0.5f;
    event.call = [gm] { gm->OnAnimationPlay(); };

    // The camera rig of the start: five shots around the spawn point, each watching the car.
    sc::Object& rig = e.create("CameraRig");
    const sc::Vec3 shots[5] = {{0, 2, 12}, {-9, 3, 4}, {9, 3, 4}, {0, 14, -6}, {0, 2.5f, -10}};
    const char* names[5] = {"FrontShot", "LeftShot", "RightShot", "HighShot", "RearShot"};
    for (int k = 0; k < 5; ++k) {
        sc::Object& v = e.create(names[k], &rig);
        v.setLocalPosition(shots[k]);
        auto& vcam = v.add<sc::VirtualCamera>();
        // Priorities fall with the index, from 10 for FrontShot to 6 for RearShot, so no two shots
        // are equal.
        vcam.priority = 10 - k;
    }
    a.gm->V_camlocation = &rig;
}

void buildSound(Arena& a) {
    sc::Engine& e = a.e;
    createAudioScript(e);
    a.gm->MusicBg = &createMusic(e, "MusicBg", "music/arena", 120);
}

// ---------------------------------------------------------------- panels

void click(sc::Engine& e) { sounds::click(e.log()); }

// The stars of the level being played, counted once it has started: a taken star goes.
std::function<int()> starsInPlay(GameManager* gm) {
    // -1 means not counted yet. The count sits behind a shared pointer because the function is
    // copied to the HUD and to each car's meter, and all copies must give the same total: if the
    // first call finds 5 stars, every later one returns 5, even with 2 of them taken. A call made
    // while no level is active stores 0, which then stays, so the first call has to wait until the
    // level has started.
    auto total = std::make_shared<int>(-1);
    return [gm, total] {
        if (*total >= 0) return *total;
        // A negative activeLevelNo turns into a huge index here, which is why its sign is tested
        // on the original number below.
        const size_t i = static_cast<size_t>(gm->activeLevelNo);
        const LevelsInfo* info = gm->activeLevelNo >= 0 && i < gm->levels.size() ? gm->levels[i].get() : nullptr;
        *total = info ? starsUnder(info->levelObject.get()) : 0;
        return *total;
    };
}

// What the arena's screen files may list on their buttons.
ScreenListeners arenaListeners(sc::Engine& e, GameManager* gm) {
    // The keys must match the names in the screen files letter for letter. The same list serves
    // the HUD and the panels. The callbacks keep the engine by reference and gm as a plain
    // pointer, so they are valid only as long as both exist.
    return {
        {"AudioScript.PlayClickSound", [&e] { click(e); }},
        {"GameManager.PauseButton", [gm] { gm->PauseButton(); }},
        {"GameManager.ResetCar", [gm] { gm->ResetCar(); }},
        {"GameManager.ResumeButton", [gm] { gm->ResumeButton(); }},
        {"GameManager.Restart", [gm] { gm->Restart(); }},
        {"GameManager.Home", [gm] { gm->Home(); }},
        {"GameManager.nextLevel", [gm] { gm->nextLevel(); }},
        {"GameManager.VsPanelOk", [gm] { gm->VsPanelOk(); }},
        {"GameManager.Waitforstart", [gm] { gm->StartWaitforstart(); }},
        {std::string("show ") + paths::kCountdownText,
         [&e] {
             // Looked up at the press and not at the build. The countdown is made in mode 2 alone;
             // elsewhere nothing is found and nothing happens.
             if (sc::Object* countdown = e.find(paths::kCountdownText)) countdown->setActive(true);
         }},
        {"GameManager.deletepref", [gm] { gm->deletepref(); }},
    };
}

// The HUD (data/screens/arena_hud.json) and the driving controls
// (data/screens/driving_controls.json); the versus race adds its position and start lights.
void buildHud(Arena& a) {
    // Makes the canvas that buildPanels later hangs its panels on, and the hints and texts that
    // the cars and rivals are given. The parts are found by their path under the canvas, so
    // renaming one in the screen file means changing it here too.
    sc::Engine& e = a.e;
    GameManager* gm = a.gm;
    ScreenLibrary& screens = game::screens(e);
    const ScreenListeners listeners = arenaListeners(e, gm);
    a.canvas = &screens.build(e, "arena_hud", nullptr, listeners);
    const ScreenParts canvas(*a.canvas, screens.fileOf("arena_hud"));
    gm->nitroVignetteEffect = &canvas.object("NitroVignette");
    a.hud = &canvas.object("HUD");
    gm->resetButton = &canvas.object("HUD/ResetButton");
    a.brakeHint = &canvas.object("HUD/BrakeHint");
    a.brakeHint->add<AutoHide>().realSeconds = 2.5f;
    a.stuckHint = &canvas.object("HUD/StuckHint");
    a.stuntCallout = &canvas.get<sc::Text>("HUD/StuntCallout");

    // Mode 2 is the versus race. In other modes these two templates are never built and
    // positionText stays null.
    if (a.mode == 2) {
        a.positionText = screens.buildTemplate(e, "arena_hud", "PositionText", a.hud).get<sc::Text>();
        screens.buildTemplate(e, "arena_hud", "CountdownText", a.hud).add<RaceCountdown>();
    }

    sc::Object& lines = screens.buildTemplate(e, "arena_hud", "TimeAttack", a.hud);
    TimeAttackHud& timeAttack = wireTimeAttackHud(lines, screens.fileOf("arena_hud"));
    timeAttack.playerCar = [gm] { return gm->activeCar(); };
    const int mode = a.mode;
    // Asked anew at each call, since the level is chosen after the build. activeLevelNo counts
    // from 0 and levels from 1: activeLevelNo 0 in mode 3 gives {3, 1}.
    timeAttack.level = [gm, mode] { return std::pair{mode, gm->activeLevelNo + 1}; };
    a.starTotal = starsInPlay(gm);
    timeAttack.starTotal = a.starTotal;

    sc::Object& controls = screens.build(e, "driving_controls", a.canvas);
    ScreenParts(controls, screens.fileOf("driving_controls"))
        .get<sc::Button>("NitroButton")
        .addListener("CarParticles.CarBrust (the player's car)", [gm] {
            // The car is looked up at each press, because it is not known yet which roster car
            // will be driven. With no active car, or one without CarParticles, the press does
            // nothing.
            sc::Object* car = gm->activeCar();
            if (auto* p = car ? car->get<CarParticles>() : nullptr) p->CarBrust();
        });
    gm->controlPanel = &controls;
}

// The pause, results, failure, second chance and loading panels
// (data/screens/arena_panels.json), and the versus race's start panel.
void buildPanels(Arena& a) {
    // Needs the canvas and the star total from buildHud, and gm->Cars from buildPlayerCars.
    sc::Engine& e = a.e;
    GameManager* gm = a.gm;
    ScreenLibrary& screens = game::screens(e);
    const std::filesystem::path file = screens.fileOf("arena_panels");
    const ScreenListeners listeners = arenaListeners(e, gm);
    screens.buildAll(e, "arena_panels", a.canvas, listeners);
    const ScreenParts canvas(*a.canvas, file);

    sc::Object& pause = canvas.object("PausePanel");
    gm->pausePanel = &pause;
    addHelpButton(e, pause);

    sc::Object& complete = canvas.object("LevelCompletePanel");
    const ScreenParts completeParts(complete, file);
    gm->totalcoins = &completeParts.get<sc::Text>("TotalCoins/Value");
    gm->levelcompletePanel = &complete;
    sc::Text& stuntScore = completeParts.get<sc::Text>("StuntScore");
    const ResultsLines results = resultsLines(completeParts);
    const int boardMode = a.mode;
    // The board is asked by the layout being driven, but the run key also carries the selected
    // level, as a level can be played on another's layout: in mode 4, selected level 13 with
    // activeLevelNo 6 gives level 13 on layout 7.
    wireBoardColumn(
        e, completeParts, "arena_panels", [gm, boardMode] { return std::pair{boardMode, gm->activeLevelNo + 1}; },
        [gm, boardMode] {
            return std::optional<RunKey>(arenaRunKey(boardMode, Selections::selectedLevelNo, gm->activeLevelNo + 1));
        });
    // All cars' meters share one set of results lines. Only one car is driven in a level, but
    // which one is settled later.
    for (const sc::Ref<sc::Object>& car : gm->Cars) {
        auto* meter = car.get() ? car.get()->get<StuntMeter>() : nullptr;
        if (!meter) continue;
        meter->scoreLine = &stuntScore;
        wireResults(*meter, results);
        meter->starTotal = a.starTotal;
    }
    gm->levelfailedPanel = &canvas.object("LevelFailedPanel");

    // The second chance: a 5 s countdown (the bar starts at 6 and the offer ends below 1).
    sc::Object& rewarded = canvas.object("RewardedPanel");
    auto& countdown = rewarded.add<SliderDecrement>();
    countdown.slider = &canvas.get<sc::Slider>("RewardedPanel/CountdownBar");
    SliderDecrement* sd = &countdown;
    canvas.get<sc::Button>("RewardedPanel/WatchVideoButton")
        .addListener("SliderDecrement.WatchVideoButton", [sd] { sd->WatchVideoButton(); });
    canvas.get<sc::Button>("RewardedPanel/NoThanksButton")
        .addListener("SliderDecrement.NoWatchVideo", [sd] { sd->NoWatchVideo(); });
    gm->rewardedpanel = &rewarded;

    sc::Object& loading = canvas.object("LoadingPanel");
    loading.add<Loadingscript>().loadingSlider = &canvas.get<sc::Slider>("LoadingPanel/LoadingBar");
    gm->loading = &loading;

    if (a.mode == 2) gm->vsPanel = &screens.buildTemplate(e, "arena_panels", "VsPanel", a.canvas, listeners);

    // Never shown by a player's screen: erasing every saved setting is for developers
    // (Left Shift + D, or a run with --developer), not one tap away.
    buildDeveloperPanel(e, *a.canvas, [&e, &screens, listeners](sc::Object& box) {
        // `listeners` is captured by value, so the button can still be built after buildPanels has
        // returned and its local list is gone.
        screens.buildTemplate(e, "arena_panels", "DeletePrefsButton", &box, listeners);
    });
}

}  // namespace

void buildArenaScene(sc::Engine& engine, int mode, const ArenaContent& content) {
    // Read before anything is built, so that random numbers drawn during the build do not change
    // the state InstantRestart is given.
    const sc::Random::State startRandom = engine.random().state();
    Arena a(engine, mode, content);
    sc::Object& manager = engine.create("GameManager");
    a.gm = &manager.add<GameManager>();
    manager.add<InstantRestart>().startRandom = startRandom;
    InstantRestart::takeRestarted();  // an arena level has no intro to skip
    a.gm->skyBox = arenaSkies();

    buildSound(a);
    buildCameras(a);
    buildHud(a);
    buildLevels(a);
    buildPlayerCars(a);
    buildPanels(a);
    GameManager* gm = a.gm;
    // Both callbacks are asked while the game runs, so the ghost follows whichever level and car
    // are active then. The key is made exactly as for the results board, so both mean the same
    // run.
    spawnGhostCar(
        engine,
        [gm, mode] { return std::optional<RunKey>(arenaRunKey(mode, Selections::selectedLevelNo, gm->activeLevelNo + 1)); },
        [gm] { return gm->activeCar(); },
        screens(engine).buildTemplate(engine, "arena_hud", "GhostName", a.hud).get<sc::Text>());

    // Only a scene with at least one rival gets this component. Its list skips levels without an
    // opponent, so a position in it is not a level index.
    if (!a.enemyCars.empty()) {
        auto& opponents = manager.add<opponentscrit>();
        for (sc::Object* car : a.enemyCars) opponents.opponent.push_back(car);
    }
}

void buildArenaScene(sc::Engine& engine, int mode, const std::filesystem::path& contentDir) {
    // This content is freed on return unless something else shares it, so the built scene must not
    // keep references into it.
    auto content = loadArenaContent(contentDir, mode);
    buildArenaScene(engine, mode, *content);
}

sc::SceneBuilder arenaSceneBuilder(int mode, const std::filesystem::path& contentDir) {
    // Loaded when the builder is made, so bad content fails here and not at a scene change. Each
    // build then reuses the same content and id, which lets it find levels stocked under that id.
    std::shared_ptr<const ArenaContent> content = loadArenaContent(contentDir, mode);
    return [content, mode](sc::Engine& engine) { buildArenaScene(engine, mode, *content); };
}

// The level comes back inactive and is not entered in any GameManager's list; its rival, if it has
// one, still lacks the position text.
sc::Object& buildArenaLevel(sc::Engine& engine, int mode, const ArenaContent& content, size_t index,
                            sc::Object* parent) {
    return buildLevel(engine, mode, content, index, parent);
}

void stockArenaLevels(sc::Engine& engine, int mode, std::shared_ptr<const ArenaContent> content) {
    const size_t count = content->levels.levels.size();
    // Must be the id of the content the scene is later built with, or buildLevels will not find
    // these levels. The callback shares ownership of the content, so it can build a level after
    // the caller has let go of it.
    const uint64_t id = content->id;
    LevelShelf::of(engine).stock(id, count, [mode, content](sc::Engine& e, size_t index) -> sc::Object& {
        return buildLevel(e, mode, *content, index, nullptr);
    });
}

// Looks for an arena level first, then a timed one, then a running drive of the player's own
// level, and acts on the first it finds. Returns false, with a warning in the log, when there is
// no level or the car cannot follow a route; this holds for switching off as well.
bool setAutopilot(sc::Engine& engine, bool on) {
    GameManager* gm = GameManager::instance.get();
    // A timed level has a controller of its own and no arena controller.
    if (!gm && GameManagerScript::instance) return setTimedAutopilot(engine, on);
    // A drive of a level of the player's own (the editor's test drive, MY LEVELS' play).
    if (!gm)
        for (TestDrive* drive : engine.findAll<TestDrive>())
            if (drive->running()) {
                drive->setAutopilot(on);
                return true;
            }
    if (!gm) {
        engine.log().warning("autopilot: no level is running");
        return false;
    }
    sc::Object* car = gm->activeCar();
    LevelsInfo* level = gm->activeLevel();
    auto* driver = car ? car->get<RouteDriver>() : nullptr;
    sc::Object* levelObject = level ? level->levelObject.get() : nullptr;
    auto* route = levelObject ? levelObject->get<LevelRoute>() : nullptr;
    if (!driver || !route) {
        engine.log().warning("autopilot: the running level has no route or its car no RouteDriver");
        return false;
    }
    if (on) {
        // Copied at each switching on, because the cars are built without a route and any of them
        // may drive any level.
        driver->waypoints = route->waypoints;
        // The player's own controls: the nitro control's key, the reset button, and the
        // rival on the grid as the start signal of a race.
        sc::Object* nitroControl = engine.find(arena_paths::kNitroButton);
        auto* key = nitroControl ? nitroControl->get<sc::KeyControl>() : nullptr;
        // -1 stands for no key, when the nitro control is missing or has no KeyControl.
        driver->nitroKey = key ? key->key : -1;
        sc::Object* reset = gm->resetButton.get();
        driver->resetButton = reset ? reset->get<sc::Button>() : nullptr;
        // `level` cannot be null here, as the route checked above was reached through it. Without
        // a rival the start signal is null.
        sc::Object* rival = level->enemyCar.get();
        driver->startSignal = rival ? rival->get<sc::RigidBody>() : nullptr;
    }
    driver->setEnabled(on);
    // Switching on while already on is allowed: the wiring is refreshed and the driver rejoins the
    // route again.
    if (on) driver->rejoin();
    return true;
}

}  // namespace game

// ---------------------------------------------------------------- shared with the timed levels

namespace game {

sc::Object& buildCarShell(sc::Engine& engine, sc::Object& car, const sc::CarTuning& tuning, sc::Color color,
                          size_t place) {
    return buildCarBody(engine, car, tuning, color, place);
}

std::vector<sc::SkyMaterial> arenaSkyMaterials() { return arenaSkies(); }

}  // namespace game
