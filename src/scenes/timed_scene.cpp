#include "scenes/timed_scene.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/content_error.hpp"
#include "core/instance_ref.hpp"
#include "core/screen_library.hpp"
#include "core/screen_parts.hpp"
#include "core/pref_keys.hpp"
#include "frontend/help_screen.hpp"
#include "frontend/ui_layout.hpp"
#include "level/audio_script.hpp"
#include "level/auto_hide.hpp"
#include "level/braketextscript.hpp"
#include "level/stuck_car_hint.hpp"
#include "level/check_point_script.hpp"
#include "timed/game_manager_script.hpp"
#include "level/player_driving.hpp"
#include "level/vehicle_nitro.hpp"
#include "timed/contact_binding.hpp"
#include "timed/follow_active_car.hpp"
#include "timed/intro_show.hpp"
#include "timed/watch_video_offer.hpp"
#include "platform/animator.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "level/instant_restart.hpp"
#include "level/level_route.hpp"
#include "level/start_countdown.hpp"
#include "scenes/time_attack_ui.hpp"
#include "stunts/time_attack_hud.hpp"
#include "platform/physics.hpp"
#include "scenes/arena_scene.hpp"
#include "replay/ghost_car.hpp"
#include "scenes/level_shelf.hpp"
#include "scenes/track_builder.hpp"
#include "stunts/personal_bests.hpp"
#include "stunts/stunt_meter.hpp"

namespace game {

// ---------------------------------------------------------------- content

std::shared_ptr<const TimedContent> loadTimedContent(const std::filesystem::path& contentDir, const std::string& rateUsUrl,
                                                     const CarContent& cars, const StuntRules& stunts) {
    auto content = std::make_shared<TimedContent>();
    content->id = newContentId();
    content->roster = cars.roster;
    content->tunings = cars.tunings;
    content->levels = loadTimedLevels(timedLevelsFile(contentDir));
    for (const TimedLevelDef& level : content->levels.levels)
        content->layouts.push_back(layoutTrack(level.pieces, content->levels.layoutOptions(level)));
    content->rateUsUrl = rateUsUrl;
    content->stunts = stunts;
    return content;
}

std::shared_ptr<const TimedContent> loadTimedContent(const std::filesystem::path& contentDir,
                                                     const std::string& rateUsUrl) {
    const CarContent cars = CarContent::load(contentDir / "cars.json");
    return loadTimedContent(contentDir, rateUsUrl, cars, StuntRules::load(stuntRulesFile(contentDir)));
}

namespace {

namespace paths = timed_paths;

// The intro's clip: play starts when it ends, with the following camera already on (5 s).
constexpr float kIntroClipSeconds = 5;
constexpr float kOneMoreChanceClipSeconds = 2.5f;
constexpr float kSpeedGaugeMax = 240;  // km/h
// The tag the player's car carries: the checkpoints, the finish and the hazards listen for it.
constexpr const char* kCarTag = CheckPointScript::kTag;

const sc::Color kGateColor{0.2f, 0.8f, 1.0f, 0.35f};
const sc::Color kGuideColor{0.3f, 1.0f, 0.6f, 0.8f};

struct Timed {
    Timed(sc::Engine& engine, const TimedContent& c) : e(engine), content(c) {}
    sc::Engine& e;
    const TimedContent& content;
    GameManagerScript* gm = nullptr;
    const TimedLevelDef* def = nullptr;
    const TrackLayout* layout = nullptr;
    sc::Object* canvas = nullptr;
    sc::Object* gamePanel = nullptr;
    sc::Object* camera = nullptr;
    sc::Object* brakeHint = nullptr;
    sc::Object* stuckHint = nullptr;
    sc::Text* stuntCallout = nullptr;
};

void click(sc::Engine& e) {
    callInstance(AudioScript::instance, e.log(), "AudioScript.PlayClickSound", &AudioScript::PlayClickSound);
}

// The level "level" names, 1..20.
int chosenLevel(sc::Engine& e) {
    const int saved = e.prefs().getInt(keys::level);
    const int n = std::clamp(saved, 1, kTimedLevelCount);
    if (n != saved)
        e.log().warning("GamePlay: \"level\" " + std::to_string(saved) + " is outside 1.." +
                        std::to_string(kTimedLevelCount) + "; playing level " + std::to_string(n));
    return n;
}

float headingOf(sc::Vec3 from, sc::Vec3 to) {
    const sc::Vec3 d = to - from;
    return std::atan2(d.x, d.z) * 180.0f / 3.14159265f;
}

size_t nearestSample(const TrackLayout& layout, sc::Vec3 p) {
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t i = 0; i < layout.route.size(); ++i) {
        const float d = sc::distance(layout.route[i].position, p);
        if (d < bestD) bestD = d, best = i;
    }
    return best;
}

// ---------------------------------------------------------------- the level

void bindFailure(Timed& t, sc::Object& o, bool onCollision, const char* what) {
    GameManagerScript* gm = t.gm;
    auto& b = o.add<ContactBinding>();
    b.tag = kCarTag;
    b.onCollision = onCollision;
    // A failure already pending (the countdown stopped) is not reported again: a car that
    // tumbles along a hazard, or lies on the net, fails once.
    b.description = std::string("GameManagerScript.LevelFailed (") + what + ", while the countdown runs)";
    b.call = [gm] {
        if (gm->isTimerOn) gm->LevelFailed();
    };
}

// A checkpoint's gate, its reset marker and its guide path; its CheckPointScript comes
// with the controller (wireLevel).
void buildCheckpoint(sc::Engine& e, const TimedLevelDef& def, const TrackLayout& layout, sc::Object& parent,
                     const PropPlacement& p, int k, size_t fromSample) {
    const sc::Quat yaw = sc::Quat::euler(0, p.heading, 0);
    sc::Object& gate = e.create("CheckPoint" + std::to_string(k), &parent);
    gate.setPosition(p.position - p.right * p.offset);
    gate.setRotation(yaw);
    gate.setLayer(kVolumeLayer);
    auto& box = gate.add<sc::BoxCollider>(sc::Vec3{p.width, 4, 1.5f});
    box.setCenter({0, 2, 0});
    box.setTrigger(true);
    sc::Object& look = e.create("Gate", &gate);
    look.setLocalPosition({0, 2, 0});
    look.visual = sc::Visual{sc::Shape::Box, {p.width, 4, 0.1f}, kGateColor, sc::Look::Gate};

    // Where a reset puts the car once this checkpoint is passed: in the lane the route
    // takes here, facing down the road.
    sc::Object& marker = e.create("Marker", &gate);
    marker.setPosition(p.position + sc::Vec3::up() * kCarSpawnHeight);
    marker.setRotation(yaw);

    // The guide path: arrows along the route from the previous checkpoint up to this one.
    sc::Object& path = e.create("GuidePath", &gate);
    const size_t to = nearestSample(layout, p.position);
    int n = 0;
    for (size_t i = fromSample; i < to; i += 2) {
        const RouteSample& s = layout.route[i];
        if (s.airborne) continue;
        sc::Object& arrow = e.create("Arrow" + std::to_string(++n), &path);
        const sc::Vec3 next = layout.route[std::min(i + 1, layout.route.size() - 1)].position;
        arrow.setPosition(s.position + s.right * s.lane.value_or(def.spawnOffset) + sc::Vec3::up() * 0.05f);
        arrow.setRotation(sc::Quat::euler(0, headingOf(s.position, next), 0));
        arrow.visual = sc::Visual{sc::Shape::Wedge, {1.2f, 0.05f, 1.6f}, kGuideColor};
    }
}

// The level's objects, an inactive root of the scene being built (or of the running one,
// when built ahead): everything but what ties it to the controller.
sc::Object& buildLevelObjects(sc::Engine& e, const TimedContent& content, size_t index) {
    const TimedLevelDef& def = content.levels.levels[index];
    const TrackLayout& layout = content.layouts[index];
    sc::Object& level = e.create(paths::kLevel);
    level.setActive(false);
    level.add<LevelRoute>().waypoints = routePoints(layout, def.spawnOffset);

    sc::Object& track = e.create("Track", &level);
    buildTrackBlocks(e, track, layout);

    sc::Object& respawn = e.create("Respawn", &level);
    respawn.setPosition(layout.spawnPosition + sc::Vec3::up() * kCarSpawnHeight);
    respawn.setLocalEulerAngles({0, layout.spawnHeading, 0});

    sc::Object& props = e.create("Props", &level);
    sc::Object& checkpoints = e.create("Checkpoints", &level);
    size_t fromSample = 0;
    int k = 0;
    for (const PropPlacement& p : layout.props) {
        if (std::holds_alternative<CheckPointDef>(p.shape)) {
            buildCheckpoint(e, def, layout, checkpoints, p, ++k, fromSample);
            fromSample = nearestSample(layout, p.position);
            continue;
        }
        buildTrackProp(e, props, p);
    }
    return level;
}

// Ties the level to the controller: the finish, the falls and the hazards report to it,
// the checkpoints reset to its anchors.
void wireLevel(Timed& t, sc::Object& level) {
    for (sc::Object* block : level.find("Track")->children()) {
        if (block->compareTag("gameover")) bindFailure(t, *block, false, "fell off the track");
        if (block->compareTag("Finish") || block->compareTag("finish2")) {
            auto& b = block->add<ContactBinding>();
            b.tag = kCarTag;
            b.description = "GameManagerScript.LevelCompleted";
            GameManagerScript* gm = t.gm;
            b.call = [gm] { gm->LevelCompleted(); };
        }
    }
    t.gm->lastCheckPointCollected = level.find("Respawn");
    for (sc::Object* gate : level.find("Checkpoints")->children()) {
        auto& cp = gate->add<CheckPointScript>();
        cp.checkpointpath = gate->find("GuidePath");
        cp.checkpointpos = gate->find("Marker");
        cp.respawnPoint = t.gm->lastCheckPointCollected;
    }
    // Every moving hazard (a kinematic body) fails the level when it hits the car.
    std::vector<sc::RigidBody*> bodies;
    level.find("Props")->getAllInChildren(bodies, true);
    for (sc::RigidBody* body : bodies)
        if (body->isKinematic()) bindFailure(t, body->object(), true, "hit by a hazard");
}

void buildLevel(Timed& t) {
    sc::Engine& e = t.e;
    const size_t index = static_cast<size_t>(t.def - t.content.levels.levels.data());
    // Built ahead when the shelf has it; the same objects a fresh build makes either way.
    const LevelShelf::Key key{t.content.id, index};
    sc::Object* level = key.content ? LevelShelf::of(e).take(key) : nullptr;
    if (level)
        e.bringBack(*level, nullptr);
    else
        level = &buildLevelObjects(e, t.content, index);
    level->setActive(true);
    wireLevel(t, *level);
}

void buildCars(Timed& t) {
    sc::Engine& e = t.e;
    const TrackLayout& layout = *t.layout;
    sc::Object& cars = e.create(paths::kCars);
    for (size_t i = 0; i < t.content.roster.cars.size(); ++i) {
        const CarSpec& entry = t.content.roster.cars[i];
        const sc::CarTuning& tuning = t.content.tunings[i];
        sc::Object& car = e.create("Car" + std::to_string(i) + "_" + entry.name, &cars);
        car.setTag(kCarTag);
        car.setLayer(kCarLayer);
        car.setActive(false);
        car.setPosition(layout.spawnPosition + sc::Vec3::up() * kCarSpawnHeight);
        car.setLocalEulerAngles({0, layout.spawnHeading, 0});
        buildCarShell(e, car, tuning, entry.color, i);
        const float rear = -tuning.size.z / 2 - 0.4f;
        auto burner = [&](const char* name, float x) -> sc::Object& {
            sc::Object& b = e.create(name, &car);
            b.setLocalPosition({x, -0.1f, rear});
            b.visual = sc::Visual{sc::Shape::Capsule, {0.3f, 0.9f, 0.3f}, {0.3f, 0.6f, 1, 1}};
            b.setActive(false);
            return b;
        };
        sc::Object& burner1 = burner("AfterBurner1", -0.4f);
        sc::Object& burner2 = burner("AfterBurner2", 0.4f);
        sc::makeCar(car, tuning);
        car.add<braketextscript>().braketxt = t.brakeHint;
        car.add<StuckCarHint>().hint = t.stuckHint;
        auto& stunts = car.add<StuntMeter>();
        stunts.rules = t.content.stunts;
        stunts.callout = t.stuntCallout;
        stunts.hazardLayers = sc::layerBit(kPropLayer);
        GameManagerScript* gm = t.gm;
        stunts.inPlay = [gm] { return gm->inPlay(); };
        auto& nitro = car.add<VehicleNitro>();
        nitro.carAfterBurner1 = &burner1;
        nitro.carAfterBurner2 = &burner2;
        car.add<PlayerDriving>();
        car.add<RouteDriver>().setEnabled(false);
        t.gm->cars.push_back(&car);
    }
}

// ---------------------------------------------------------------- cameras, figure, sound

void buildCameras(Timed& t) {
    sc::Engine& e = t.e;
    const TrackLayout& layout = *t.layout;
    sc::Object& cam = e.create(paths::kVehicleCamera);
    cam.setTag("MainCamera");
    cam.setPosition(layout.spawnPosition + sc::Vec3{0, 3.5f, -7});
    cam.add<sc::Camera>();
    cam.add<sc::ChaseCamera>();
    cam.add<sc::AudioListener>();
    cam.add<FollowActiveCar>();
    auto& nitroSound = cam.add<sc::AudioSource>();
    nitroSound.clip = sc::makeClip("sfx/nitro", 2.0f);
    nitroSound.loop = true;
    nitroSound.playOnEnable = true;
    nitroSound.setEnabled(false);
    // Child 1 is the nitro's camera effect.
    e.create("Lens", &cam);
    sc::Object& streaks = e.create("NitroEffect", &cam);
    streaks.setLocalPosition({0, 0, 2});
    streaks.visual = sc::Visual{sc::Shape::Torus, {3, 0.05f, 3}, {0.6f, 0.85f, 1, 0.5f}};
    streaks.setActive(false);
    t.gm->vehicleCam = &cam;
    t.camera = &cam;

    sc::Object& intro = e.create(paths::kIntroCamera);
    intro.add<sc::Camera>().depth = 2;
    intro.setActive(false);
}

void buildFinalCharacter(Timed& t) {
    sc::Engine& e = t.e;
    const TrackLayout& layout = *t.layout;
    const auto& route = layout.route;
    const sc::Vec3 dir = route.size() >= 2 ? (route.back().position - route[route.size() - 2].position).normalized()
                                           : sc::Vec3::forward();
    const sc::Vec3 spot = layout.finishLine + dir * 30;
    sc::Object& figure = e.create(paths::kFinalCharacter);
    figure.setPosition(spot);
    figure.setActive(false);
    sc::Object& podium = e.create("Podium", &figure);
    podium.visual = sc::Visual{sc::Shape::Cylinder, {3, 0.6f, 3}, ui::colour::gold};
    sc::Object& dancer = e.create("Dancer", &podium);
    dancer.setLocalPosition({0, 1.4f, 0});
    dancer.visual = sc::Visual{sc::Shape::Capsule, {0.8f, 2.2f, 0.8f}, {0.9f, 0.3f, 0.5f, 1}};
    dancer.setActive(false);
    sc::Object& view = e.create("CelebrationCamera", &figure);
    view.setPosition(spot - dir * 8 + sc::Vec3::up() * 3);
    view.lookAt(spot + sc::Vec3::up() * 1.2f);
    view.add<sc::Camera>().depth = 1;
    t.gm->finalAnimatedCharacter = &figure;
}

void buildSound(Timed& t) {
    sc::Engine& e = t.e;
    createAudioScript(e);
    // Off in the scene data: its set-up keeps it off until GO, and a source that played on
    // being enabled at the load would start the music during the intro.
    sc::Object& music = createMusic(e, paths::kMusic, "music/timed", 120);
    music.setActive(false);
    t.gm->backGroundMusic = &music;
}

// ---------------------------------------------------------------- user interface

// What the timed level's screen files may list on their buttons.
ScreenListeners timedListeners(Timed& t) {
    sc::Engine& e = t.e;
    GameManagerScript* gm = t.gm;
    const std::string url = t.content.rateUsUrl;
    return {
        {"AudioScript.PlayClickSound", [&e] { click(e); }},
        {"GameManagerScript.PauseButton", [gm] { gm->PauseButton(); }},
        {"GameManagerScript.ResetCarButton", [gm] { gm->ResetCarButton(); }},
        {"GameManagerScript.ResumeButton", [gm] { gm->ResumeButton(); }},
        {"GameManagerScript.RestartButton", [gm] { gm->RestartButton(); }},
        {"GameManagerScript.HomeButton", [gm] { gm->HomeButton(); }},
        {"GameManagerScript.SoundButton", [gm] { gm->SoundButton(); }},
        {"GameManagerScript.VibrateButton", [gm] { gm->VibrateButton(); }},
        {"GameManagerScript.NextButton", [gm] { gm->NextButton(); }},
        {"GameManagerScript.GameFailed", [gm] { gm->GameFailed(); }},
        {"GameManagerScript.RateUsButton(store page)", [gm, url] { gm->RateUsButton(url); }},
        {"hide RateUsPanel",
         [&e] {
             if (sc::Object* panel = e.find(paths::kCanvas + std::string("/RateUsPanel"))) panel->setActive(false);
         }},
    };
}

// The HUD (data/screens/timed_hud.json) with the driving controls
// (data/screens/driving_controls.json) on it.
void buildGamePanel(Timed& t) {
    sc::Engine& e = t.e;
    GameManagerScript* gm = t.gm;
    ScreenLibrary& screens = game::screens(e);
    t.canvas = &screens.build(e, "timed_hud", nullptr, timedListeners(t));
    const ScreenParts canvas(*t.canvas, screens.fileOf("timed_hud"));
    gm->nitroVignetteEffect = &canvas.object("NitroVignette");

    sc::Object& game = canvas.object("GamePanel");
    t.gamePanel = &game;
    gm->gamePanel = &game;
    gm->timeRemainingText = &canvas.get<sc::Text>("GamePanel/TimeText");
    gm->carSpeedText = &canvas.get<sc::Text>("GamePanel/SpeedText");
    gm->gearText = &canvas.get<sc::Text>("GamePanel/GearText");
    gm->speedOMeter = &canvas.get<sc::Slider>("GamePanel/SpeedOMeter");
    t.brakeHint = &canvas.object("GamePanel/BrakeHint");
    t.brakeHint->add<AutoHide>().realSeconds = 2.5f;
    t.stuckHint = &canvas.object("GamePanel/StuckHint");
    t.stuntCallout = &canvas.get<sc::Text>("GamePanel/StuntCallout");

    // The level's own clock and speed are on this panel: the splits only.
    TimeAttackHud& splits = wireTimeAttackHud(canvas.object("GamePanel/TimeAttack"), screens.fileOf("timed_hud"));
    splits.playerCar = [gm] { return gm->activeCar.get(); };
    const int number = t.def->number;
    splits.level = [number] { return std::pair{kTimedMode, number}; };

    screens.build(e, "driving_controls", &game);
}

void buildIntro(Timed& t) {
    sc::Engine& e = t.e;
    ScreenLibrary& screens = game::screens(e);
    sc::Object& intro = screens.buildTemplate(e, "timed_hud", "StartAnimator", t.canvas);
    const ScreenParts parts(intro, screens.fileOf("timed_hud"));
    intro.add<sc::Animator>().layers.push_back({"Intro", kIntroClipSeconds});
    parts.get<sc::Text>("LevelName").text = "LEVEL " + std::to_string(t.def->number) + ": " + t.def->name;
    auto& show = intro.add<IntroShow>();
    show.camera = e.find(paths::kIntroCamera);
    show.countdown = &parts.get<sc::Text>("CountdownText");
    t.gm->startAnimator = &intro;
}

// The pause, results, failure, one more chance, carry-on, rating and loading panels
// (data/screens/timed_panels.json).
void buildPanels(Timed& t) {
    sc::Engine& e = t.e;
    GameManagerScript* gm = t.gm;
    ScreenLibrary& screens = game::screens(e);
    screens.buildAll(e, "timed_panels", t.canvas, timedListeners(t));
    const std::filesystem::path file = screens.fileOf("timed_panels");
    const ScreenParts canvas(*t.canvas, file);

    sc::Object& pause = canvas.object("PausePanel");
    gm->soundOffLine = &canvas.object("PausePanel/SoundButton/OffLine");
    gm->vibrateOffLine = &canvas.object("PausePanel/VibrateButton/OffLine");
    gm->pausePanel = &pause;
    addHelpButton(e, pause);

    sc::Object& complete = canvas.object("LevelCompletePanel");
    const ScreenParts completeParts(complete, file);
    gm->earningText = &completeParts.get<sc::Text>("Earning/Value");
    gm->bonusText = &completeParts.get<sc::Text>("Bonus/Value");
    gm->finalTime = &completeParts.get<sc::Text>("Time/Value");
    gm->finalScoreText = &completeParts.get<sc::Text>("Score/Value");
    sc::Text& stuntScore = completeParts.get<sc::Text>("StuntScore");
    gm->levelCompletePanel = &complete;
    const ResultsLines results = resultsLines(completeParts);
    const int boardLevel = t.def->number;
    wireBoardColumn(
        e, completeParts, "timed_panels", [boardLevel] { return std::pair{kTimedMode, boardLevel}; },
        [boardLevel] { return std::optional<RunKey>(RunKey{true, 0, boardLevel}); });
    for (const sc::Ref<sc::Object>& car : gm->cars) {
        auto* meter = car.get() ? car.get()->get<StuntMeter>() : nullptr;
        if (!meter) continue;
        meter->scoreLine = &stuntScore;
        wireResults(*meter, results);
    }
    gm->levelFailedPanel = &canvas.object("LevelFailedPanel");
    gm->levelFailedText = &canvas.get<sc::Text>("LevelFailedPanel/Headline");

    // The one more chance: its clip plays, then the car is back at the last checkpoint.
    sc::Object& chance = canvas.object("OneMoreChancePanel");
    chance.add<sc::Animator>().layers.push_back({"OneMoreChance", kOneMoreChanceClipSeconds});
    gm->oneMoreChancePanel = &chance;

    sc::Object& video = canvas.object("WatchVideoPanel");
    WatchVideoOffer* offer = &video.add<WatchVideoOffer>();
    canvas.get<sc::Button>("WatchVideoPanel/WatchButton")
        .addListener("WatchVideoOffer.WatchVideoButton", [offer] { offer->WatchVideoButton(); });
    gm->watchVideoPanel = &video;

    gm->rateUsPanel = &canvas.object("RateUsPanel");

    gm->loadingBar = &canvas.get<sc::Slider>("LoadingPanel/LoadingBar");
    gm->loadingPercentageText = &canvas.get<sc::Text>("LoadingPanel/Percentage");
    gm->loadingPanel = &canvas.object("LoadingPanel");
}

}  // namespace

void buildTimedScene(sc::Engine& engine, const TimedContent& content) {
    const sc::Random::State startRandom = engine.random().state();
    Timed t(engine, content);
    const int n = chosenLevel(engine);
    t.def = &content.levels.levels[size_t(n - 1)];
    t.layout = &content.layouts[size_t(n - 1)];
    const auto skies = arenaSkyMaterials();
    engine.sky = skies[size_t(n - 1) % skies.size()];

    sc::Object& manager = engine.create(paths::kController);
    t.gm = &manager.add<GameManagerScript>();
    t.gm->levelTime = t.def->levelTime;
    t.gm->life = t.def->life;
    t.gm->levelCompleteTime = content.levels.levelCompleteTime;
    t.gm->levelFailedTime = content.levels.levelFailedTime;
    manager.add<InstantRestart>().startRandom = startRandom;
    t.gm->skipIntro = InstantRestart::takeRestarted();

    buildSound(t);
    buildCameras(t);
    buildLevel(t);
    buildFinalCharacter(t);
    buildGamePanel(t);
    buildCars(t);
    buildIntro(t);
    buildPanels(t);
    GameManagerScript* gm = t.gm;
    spawnGhostCar(
        engine, [n] { return std::optional<RunKey>(RunKey{true, 0, n}); }, [gm] { return gm->activeCar.get(); },
        screens(engine).buildTemplate(engine, "timed_hud", "GhostName", t.gamePanel).get<sc::Text>());
}

void stockTimedLevels(sc::Engine& engine, std::shared_ptr<const TimedContent> content) {
    const size_t count = content->levels.levels.size();
    const uint64_t id = content->id;
    LevelShelf::of(engine).stock(id, count, [content](sc::Engine& e, size_t index) -> sc::Object& {
        return buildLevelObjects(e, *content, index);
    });
}

bool setTimedAutopilot(sc::Engine& engine, bool on) {
    GameManagerScript* gm = GameManagerScript::instance.get();
    if (!gm) {
        engine.log().warning("autopilot: no timed level is running");
        return false;
    }
    sc::Object* car = gm->activeCar.get();
    auto* driver = car ? car->get<RouteDriver>() : nullptr;
    sc::Object* level = engine.find(paths::kLevel);
    auto* route = level ? level->get<LevelRoute>() : nullptr;
    if (!driver || !route) {
        engine.log().warning("autopilot: the timed level has no route or its car no RouteDriver");
        return false;
    }
    if (on) {
        driver->waypoints = route->waypoints;
        sc::Object* nitroControl = engine.find(paths::kNitroButton);
        auto* key = nitroControl ? nitroControl->get<sc::KeyControl>() : nullptr;
        driver->nitroKey = key ? key->key : -1;
        sc::Object* reset = engine.find(paths::kResetButton);
        driver->resetButton = reset ? reset->get<sc::Button>() : nullptr;
        driver->startSignal = nullptr;
    }
    driver->setEnabled(on);
    if (on) driver->rejoin();
    return true;
}

}  // namespace game
