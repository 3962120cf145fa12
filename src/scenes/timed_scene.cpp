/*
 * Builds the whole scene of one timed level and hands its parts to a GameManagerScript, which runs
 * the play. loadTimedContent prepares the levels, track layouts, cars and stunt rules once;
 * buildTimedScene then picks the level from the saved preference and calls the builders in turn.
 * They share a Timed struct, through which an early builder leaves objects for a later one. The
 * level's own objects are made without any tie to the controller, so stockTimedLevels can have
 * them built ahead, and wireLevel ties them up afterwards. Buttons, volumes and hazards report
 * back through small functions that hold the controller's pointer. setTimedAutopilot works on the
 * finished scene and lets the route driver steer the car.
 */
#include "scenes/timed_scene.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/content_error.hpp"
#include "core/instance_ref.hpp"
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
#include "replay/level_end.hpp"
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
    // The id is half of the LevelShelf key, so buildLevel asks only for levels stocked from this
    // same content.
    content->id = newContentId();
    content->roster = cars.roster;
    // Parallel to the roster: buildCars reads tunings[i] for roster.cars[i], so the two lists must
    // keep the same order and length.
    content->tunings = cars.tunings;
    content->levels = loadTimedLevels(timedLevelsFile(contentDir));
    // One layout per level in the same order, so one index serves both lists. buildLevelObjects
    // and buildTimedScene depend on that.
    for (const TimedLevelDef& level : content->levels.levels)
        content->layouts.push_back(layoutTrack(level.pieces, content->levels.layoutOptions(level)));
    content->rateUsUrl = rateUsUrl;
    content->stunts = stunts;
    return content;
}

// Reads the cars and the stunt rules from contentDir as well, for a caller that has not loaded
// them already.
std::shared_ptr<const TimedContent> loadTimedContent(const std::filesystem::path& contentDir,
                                                     const std::string& rateUsUrl) {
    const CarContent cars = CarContent::load(contentDir / "cars.json");
    return loadTimedContent(contentDir, rateUsUrl, cars, StuntRules::load(stuntRulesFile(contentDir)));
}

namespace {

using ui::at;
namespace colour = ui::colour;
namespace paths = timed_paths;

constexpr float kW = 1280, kH = 720;
// The intro's clip: play starts when it ends, with the following camera already on (5 s).
constexpr float kIntroClipSeconds = 5;
constexpr float kOneMoreChanceClipSeconds = 2.5f;
constexpr float kSpeedGaugeMax = 240;  // km/h
// The tag the player's car carries: the checkpoints, the finish and the hazards listen for it.
constexpr const char* kCarTag = CheckPointScript::kTag;

const sc::Color kGateColor{0.2f, 0.8f, 1.0f, 0.35f};
const sc::Color kGuideColor{0.3f, 1.0f, 0.6f, 0.8f};

// What the builders pass to one another while a scene is built. It is a local of buildTimedScene
// and is gone when that returns, so functions kept by buttons or components must capture gm or a
// copied value, never this struct. def and layout are set before the first builder runs, and they
// point into content, which therefore has to outlive the build.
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
    // A saved 0 plays level 1 and a saved 25 plays level 20, each with a warning. The preference
    // itself is left as it was. The result is safe to use as n - 1 in the level list, because the
    // loader accepts no other count than kTimedLevelCount.
    const int saved = e.prefs().getInt(keys::level);
    const int n = std::clamp(saved, 1, kTimedLevelCount);
    if (n != saved)
        e.log().warning("GamePlay: \"level\" " + std::to_string(saved) + " is outside 1.." +
                        std::to_string(kTimedLevelCount) + "; playing level " + std::to_string(n));
    return n;
}

// Degrees about the up axis, 0 along +z and 90 along +x, with any height difference ignored. From
// (0,0,0) to (5,0,5) it gives atan2(5, 5), which is 45. Two equal points give 0.
float headingOf(sc::Vec3 from, sc::Vec3 to) {
    const sc::Vec3 d = to - from;
    return std::atan2(d.x, d.z) * 180.0f / 3.14159265f;
}

// Looks through the whole route and keeps the earliest sample on a tie. An empty route gives 0,
// which is then not a valid index.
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
    // Serves both kinds of failure: the fall volumes pass onCollision false, the solid moving
    // hazards pass true. The tag limits the binding to the player's cars.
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
    // The prop's position includes its sideways offset, and taking that off centres the gate on
    // the road. With an offset of 2 the gate stands on the centre line and the marker below, which
    // uses the position as it is, stands 2 m to its right.
    gate.setPosition(p.position - p.right * p.offset);
    gate.setRotation(yaw);
    gate.setLayer(kVolumeLayer);
    // The box is 4 m tall and its centre is raised by 2, so it reaches from the gate's origin up
    // to 4 m. It is also much deeper than the thin pane that is drawn, 1.5 m against 0.1 m, which
    // gives a fast car more depth to be noticed in.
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
    // Every second sample from the previous checkpoint's up to, but not including, this one's gets
    // an arrow. From sample 10 to 17 that is 10, 12, 14 and 16. If this checkpoint's sample is not
    // beyond the previous one's, the path stays empty.
    const size_t to = nearestSample(layout, p.position);
    int n = 0;
    for (size_t i = fromSample; i < to; i += 2) {
        const RouteSample& s = layout.route[i];
        // No arrow hangs over a jump. The counter n moves only for arrows really made, so their
        // names have no gaps.
        if (s.airborne) continue;
        sc::Object& arrow = e.create("Arrow" + std::to_string(++n), &path);
        const sc::Vec3 next = layout.route[std::min(i + 1, layout.route.size() - 1)].position;
        // A sample without a lane of its own falls back on the level's starting offset, the same
        // one the route's waypoints are given. The small lift keeps the flat arrow from lying
        // exactly in the road surface.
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
    // Switched off before anything is put under it, so a level built while another is running does
    // not take part in that scene. buildLevel switches it on.
    level.setActive(false);
    // The route travels with the level object, so setTimedAutopilot can find it later whether the
    // level was built ahead or on the spot.
    level.add<LevelRoute>().waypoints = routePoints(layout, def.spawnOffset);

    sc::Object& track = e.create("Track", &level);
    buildTrackBlocks(e, track, layout);

    sc::Object& respawn = e.create("Respawn", &level);
    respawn.setPosition(layout.spawnPosition + sc::Vec3::up() * kCarSpawnHeight);
    respawn.setLocalEulerAngles({0, layout.spawnHeading, 0});

    sc::Object& props = e.create("Props", &level);
    sc::Object& checkpoints = e.create("Checkpoints", &level);
    // Both values carry over from one checkpoint to the next: k numbers the gates from 1, and
    // fromSample is where the next guide path starts, the route's first sample for the first gate.
    // This counts on layout.props listing the checkpoints in driving order.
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
    // The child names looked up in this function must match those given in buildLevelObjects and
    // buildCheckpoint, because the results of find are used without a null test.
    for (sc::Object* block : level.find("Track")->children()) {
        if (block->compareTag("gameover")) bindFailure(t, *block, false, "fell off the track");
        // Blocks with either of these two tags end the level in the same way. No onCollision is
        // set, so the binding keeps its default.
        if (block->compareTag("Finish") || block->compareTag("finish2")) {
            auto& b = block->add<ContactBinding>();
            b.tag = kCarTag;
            b.description = "GameManagerScript.LevelCompleted";
            GameManagerScript* gm = t.gm;
            b.call = [gm] { gm->LevelCompleted(); };
        }
    }
    // Until a checkpoint is passed, a reset leads to the start. This has to be set before the
    // loop, which hands the same anchor to each gate as its respawnPoint.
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
    // The index is recovered from the pointer, so def must point into content.levels.levels itself
    // and not at a copy. For level 3 the difference is 2, which is also the index stockTimedLevels
    // uses for it.
    const size_t index = static_cast<size_t>(t.def - t.content.levels.levels.data());
    // Built ahead when the shelf has it; the same objects a fresh build makes either way.
    const LevelShelf::Key key{t.content.id, index};
    // A content id of 0 never goes to the shelf. A null from take means that nothing was ready,
    // and the level is then built here.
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
    // Every car of the roster is built, inactive, at the same spawn pose, and play uses the one
    // the controller makes its activeCar. They may share the spot only because they are switched
    // off.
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
        // The burners sit 0.4 m behind the car's back end: a car 4.4 m long gives -2.2 - 0.4 =
        // -2.6 on its own z axis.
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
        // The hints and the callout are single objects on the game panel, shared by all the cars.
        // They are copied here as pointers, so buildGamePanel must have made them already;
        // otherwise the cars would be given null.
        car.add<braketextscript>().braketxt = t.brakeHint;
        car.add<StuckCarHint>().hint = t.stuckHint;
        auto& stunts = car.add<StuntMeter>();
        stunts.rules = t.content.stunts;
        stunts.callout = t.stuntCallout;
        stunts.hazardLayers = sc::layerBit(kPropLayer);
        GameManagerScript* gm = t.gm;
        // Asked through a function because the answer changes during play, while the car is put
        // together once.
        stunts.inPlay = [gm] { return gm->inPlay(); };
        auto& nitro = car.add<VehicleNitro>();
        nitro.carAfterBurner1 = &burner1;
        nitro.carAfterBurner2 = &burner2;
        car.add<PlayerDriving>();
        // Added but switched off, so the player drives. setTimedAutopilot looks for this component
        // on the active car and enables it.
        car.add<RouteDriver>().setEnabled(false);
        // Pushed in roster order, so an index into gm->cars is also the index of the car's roster
        // entry and tuning.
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
    // The source loops and starts on being enabled, so its enabled flag works as the on and off
    // switch of the nitro sound. It is left off here so that the scene starts without it.
    auto& nitroSound = cam.add<sc::AudioSource>();
    nitroSound.clip = sc::makeClip("sfx/nitro", 2.0f);
    nitroSound.loop = true;
    nitroSound.playOnEnable = true;
    nitroSound.setEnabled(false);
    // Child 1 is the nitro's camera effect.
    e.create("Lens", &cam);
    // It must be created second, after Lens, to have child index 1. Another child created before
    // it would move it to a different index.
    sc::Object& streaks = e.create("NitroEffect", &cam);
    streaks.setLocalPosition({0, 0, 2});
    streaks.visual = sc::Visual{sc::Shape::Torus, {3, 0.05f, 3}, {0.6f, 0.85f, 1, 0.5f}};
    streaks.setActive(false);
    t.gm->vehicleCam = &cam;
    t.camera = &cam;

    sc::Object& intro = e.create(paths::kIntroCamera);
    // Depth 2 places it above the celebration camera, which has 1. The object stays off here, and
    // buildIntro looks it up by its path, so the cameras have to exist before the intro is built.
    intro.add<sc::Camera>().depth = 2;
    intro.setActive(false);
}

void buildFinalCharacter(Timed& t) {
    sc::Engine& e = t.e;
    const TrackLayout& layout = *t.layout;
    const auto& route = layout.route;
    // The direction of the last stretch of road, from the final two route samples. A route with
    // fewer than two has no direction, and the plain forward axis is used.
    const sc::Vec3 dir = route.size() >= 2 ? (route.back().position - route[route.size() - 2].position).normalized()
                                           : sc::Vec3::forward();
    // With the finish line at z = 100 and the road running along +z, the figure stands at z = 130
    // and its camera at z = 122, 3 m up, looking back at a point 1.2 m above the figure's spot.
    const sc::Vec3 spot = layout.finishLine + dir * 30;
    sc::Object& figure = e.create(paths::kFinalCharacter);
    figure.setPosition(spot);
    figure.setActive(false);
    sc::Object& podium = e.create("Podium", &figure);
    podium.visual = sc::Visual{sc::Shape::Cylinder, {3, 0.6f, 3}, ui::colour::gold};
    sc::Object& dancer = e.create("Dancer", &podium);
    dancer.setLocalPosition({0, 1.4f, 0});
    dancer.visual = sc::Visual{sc::Shape::Capsule, {0.8f, 2.2f, 0.8f}, {0.9f, 0.3f, 0.5f, 1}};
    // The dancer has a switch of its own: turning the figure on shows the podium and starts the
    // celebration camera, but the dancer stays hidden until it is activated separately.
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

sc::Button& control(sc::Engine& e, sc::Object* parent, const char* name, sc::UiRect r, sc::Color c,
                    const char* label, const char* description, std::function<void()> op, bool withClick = false) {
    // One place for a button with a single operation. The description names that operation for the
    // listener. withClick adds the click sound as a separate listener ahead of it, and is off
    // unless the caller asks.
    sc::Button& b = ui::button(e, parent, name, r, c, label, 30);
    if (withClick) b.addListener("AudioScript.PlayClickSound", [&e] { click(e); });
    b.addListener(description, std::move(op));
    return b;
}



void buildGamePanel(Timed& t) {
    sc::Engine& e = t.e;
    GameManagerScript* gm = t.gm;
    t.canvas = &ui::group(e, nullptr, paths::kCanvas, at(0, 0, kW, kH));
    sc::Object& vignette = ui::panel(e, t.canvas, "NitroVignette", at(0, 0, kW, kH), {0.2f, 0.6f, 1, 0.3f}, false);
    // The vignette covers the full 1280 by 720 area, so it must let touches through to the buttons
    // and driving controls while it shows.
    vignette.get<sc::Image>()->catchesTouches = false;
    gm->nitroVignetteEffect = &vignette;

    sc::Object& game = ui::group(e, t.canvas, "GamePanel", at(0, 0, kW, kH));
    t.gamePanel = &game;
    gm->gamePanel = &game;
    gm->timeRemainingText = &ui::text(e, &game, "TimeText", at(540, 56, 200, 60), "", 44, sc::TextAlign::Center, colour::gold);
    gm->carSpeedText = &ui::text(e, &game, "SpeedText", at(30, 20, 160, 60), "0 ", 44, sc::TextAlign::Right);
    ui::text(e, &game, "SpeedUnit", at(195, 30, 100, 40), "km/h", 26, sc::TextAlign::Left);
    gm->gearText = &ui::text(e, &game, "GearText", at(30, 80, 160, 50), "1 ", 34, sc::TextAlign::Right);
    ui::text(e, &game, "GearLabel", at(195, 88, 100, 36), "gear", 24, sc::TextAlign::Left);
    sc::Slider& gauge = ui::slider(e, &game, "SpeedOMeter", at(30, 140, 260, 20), 0, kSpeedGaugeMax, false);
    // The slider only displays the speed, on a scale that ends at kSpeedGaugeMax; the player
    // cannot drag it.
    gauge.interactable = false;
    gm->speedOMeter = &gauge;

    control(e, &game, "PauseButton", at(1180, 20, 80, 80), colour::neutral, "II", "GameManagerScript.PauseButton",
            [gm] { gm->PauseButton(); });
    control(e, &game, "ResetButton", at(1080, 20, 80, 80), colour::secondary, "R", "GameManagerScript.ResetCarButton",
            [gm] { gm->ResetCarButton(); });

    sc::Text& hint = ui::text(e, &game, "BrakeHint", at(390, 180, 500, 90), "BRAKE IN THE AIR TO LAND SOONER", 34,
                              sc::TextAlign::Center, colour::gold);
    // Hidden to begin with. Once something shows it, AutoHide takes it away after 2.5 seconds of
    // real time, so whoever shows it need not hide it.
    hint.object().add<AutoHide>().realSeconds = 2.5f;
    hint.object().setActive(false);
    t.brakeHint = &hint.object();
    t.stuckHint = &ui::stuckCarHint(e, &game);

    // Under the clock, clear of the speed and the buttons.
    sc::Text& callout = ui::text(e, &game, "StuntCallout", at(340, 124, 600, 70), "", 44, sc::TextAlign::Center,
                                 colour::gold);
    callout.object().setActive(false);
    t.stuntCallout = &callout;

    // The level's own clock and speed are on this panel: the splits only.
    TimeAttackHud& splits = buildTimeAttackHud(e, game, false);
    // The cars are built after this panel, so there is no active car to store yet. The function
    // asks the controller each time it is called, and may return null.
    splits.playerCar = [gm] { return gm->activeCar.get(); };
    const int number = t.def->number;
    splits.level = [number] { return std::pair{kTimedMode, number}; };

    ui::drivingControls(e, &game, kW, kH);
}

void buildIntro(Timed& t) {
    sc::Engine& e = t.e;
    sc::Object& intro = ui::group(e, t.canvas, "StartAnimator", at(0, 0, kW, kH));
    // The clip has no content here beyond its name and length; the length is what sets the intro's
    // 5 seconds.
    intro.add<sc::Animator>().layers.push_back({"Intro", kIntroClipSeconds});
    ui::text(e, &intro, "LevelName", at(240, 120, 800, 80),
             "LEVEL " + std::to_string(t.def->number) + ": " + t.def->name, 48, sc::TextAlign::Center, colour::gold);
    sc::Text& count = ui::text(e, &intro, "CountdownText", at(490, 240, 300, 200), "", 140);
    auto& show = intro.add<IntroShow>();
    // The object is inactive at this moment and is found by its path. IntroShow keeps the pointer
    // for when the intro runs.
    show.camera = e.find(paths::kIntroCamera);
    show.countdown = &count;
    intro.setActive(false);
    t.gm->startAnimator = &intro;
}

// Builds the dialogues and gives each to the controller, which decides when they show. Besides
// that it joins every car's StuntMeter to the results panel and installs the function that saves a
// won run, so gm->cars has to be filled before it is called.
void buildPanels(Timed& t) {
    sc::Engine& e = t.e;
    GameManagerScript* gm = t.gm;

    sc::Object& pause = ui::dialogue(e, t.canvas, "PausePanel", 560, 440, "PAUSED");
    control(e, &pause, "ResumeButton", at(490, 250, 300, 80), colour::primary, "RESUME", "GameManagerScript.ResumeButton",
            [gm] { gm->ResumeButton(); });
    control(e, &pause, "RestartButton", at(490, 350, 300, 80), colour::secondary, "RESTART",
            "GameManagerScript.RestartButton", [gm] { gm->RestartButton(); });
    control(e, &pause, "HomeButton", at(490, 450, 300, 80), colour::neutral, "HOME", "GameManagerScript.HomeButton",
            [gm] { gm->HomeButton(); });
    // The sound and vibration switches, where a paused player reaches for them: beside the
    // panel's buttons, inside its box.
    sc::Button& sound = control(e, &pause, "SoundButton", at(810, 250, 80, 80), colour::neutral, "SND",
                                "GameManagerScript.SoundButton", [gm] { gm->SoundButton(); }, true);
    // The line is placed relative to its button: 36 down and 8 high puts its middle at 40, the
    // middle of the 80 high button. The controller gets the line so that it can show the switch as
    // off.
    gm->soundOffLine = &ui::panel(e, &sound.object(), "OffLine", at(0, 36, 80, 8), colour::danger, false);
    sc::Button& vibrate = control(e, &pause, "VibrateButton", at(810, 350, 80, 80), colour::neutral, "VIB",
                                  "GameManagerScript.VibrateButton", [gm] { gm->VibrateButton(); }, true);
    gm->vibrateOffLine = &ui::panel(e, &vibrate.object(), "OffLine", at(0, 36, 80, 8), colour::danger, false);
    gm->pausePanel = &pause;
    addHelpButton(e, pause);

    sc::Object& complete = ui::dialogue(e, t.canvas, "LevelCompletePanel", 700, 600, "LEVEL COMPLETE", colour::gold);
    // Makes one row of the results, with its label on the left, and returns only the value text,
    // since that is the part the controller fills in. The callers step y by 55, which leaves 5
    // between rows 50 high.
    auto figure = [&](const char* name, const char* label, float y) -> sc::Text& {
        sc::Object& row = ui::group(e, &complete, name, at(390, y, 500, 50));
        ui::text(e, &row, "Label", at(0, 0, 260, 50), label, 32, sc::TextAlign::Right);
        return ui::text(e, &row, "Value", at(280, 0, 220, 50), "", 32, sc::TextAlign::Left, colour::gold);
    };
    gm->earningText = &figure("Earning", "EARNING", 200);
    gm->bonusText = &figure("Bonus", "BONUS", 255);
    gm->finalTime = &figure("Time", "TIME LEFT", 310);
    gm->finalScoreText = &figure("Score", "TOTAL", 365);
    // Under the panel's own figures, above its buttons.
    sc::Text& stuntScore = ui::text(e, &complete, "StuntScore", at(340, 422, 600, 36), StuntMeter::scoreText(0), 24,
                                    sc::TextAlign::Center, colour::gold);
    control(e, &complete, "NextButton", at(490, 470, 300, 80), colour::primary, "NEXT", "GameManagerScript.NextButton",
            [gm] { gm->NextButton(); });
    control(e, &complete, "RestartButton", at(360, 565, 260, 60), colour::secondary, "RESTART",
            "GameManagerScript.RestartButton", [gm] { gm->RestartButton(); });
    control(e, &complete, "HomeButton", at(660, 565, 260, 60), colour::neutral, "HOME", "GameManagerScript.HomeButton",
            [gm] { gm->HomeButton(); });
    gm->levelCompletePanel = &complete;
    const ResultsLines results = buildResultsStrip(e, complete, 664);
    const int boardLevel = t.def->number;
    // The level number is copied into both functions, as they are called after the build is over.
    // The run key has the same form as the one buildTimedScene gives the ghost car, so the two
    // must be changed together.
    buildBoardColumn(
        e, complete, 998, 80, 276, [boardLevel] { return std::pair{kTimedMode, boardLevel}; },
        [boardLevel] { return std::optional<RunKey>(RunKey{true, 0, boardLevel}); });
    // Which car will be driven is not settled yet, so every meter gets the same score line and
    // panel. A car without a meter is passed over.
    for (const sc::Ref<sc::Object>& car : gm->cars) {
        auto* meter = car.get() ? car.get()->get<StuntMeter>() : nullptr;
        if (!meter) continue;
        meter->scoreLine = &stuntScore;
        meter->endPanel = &complete;
        wireResults(*meter, results);
    }
    // The finish volume that ends the level is the track's own: the run's finish is the
    // moment the level is completed, whichever of the two heard the car first.
    const int level = t.def->number;
    // The car is looked up when the level ends, not now. The order matters: finishHere closes the
    // run first, then the listener is told, then saveRun records the result under the mode and
    // level. Without an active car or a meter the function returns early, and neither the listener
    // nor the preferences hear of the level.
    gm->onLevelEnd = [gm, level, engine = &e](sc::Prefs& prefs) {
        sc::Object* car = gm->activeCar.get();
        auto* meter = car ? car->get<StuntMeter>() : nullptr;
        if (!meter) return;
        meter->finishHere();
        // The run goes to disk before the transaction that records its bests.
        if (auto* end = engine->service<LevelEndListener>()) end->levelWon();
        meter->saveRun(prefs, kTimedMode, level);
    };

    sc::Object& failed = ui::dialogue(e, t.canvas, "LevelFailedPanel", 560, 360, "", {1, 0.4f, 0.4f, 1});
    gm->levelFailedText = &ui::text(e, &failed, "Headline", at(340, 200, 600, 80), "", 48, sc::TextAlign::Center,
                                    {1, 0.4f, 0.4f, 1});
    control(e, &failed, "RestartButton", at(490, 300, 300, 80), colour::primary, "RESTART",
            "GameManagerScript.RestartButton", [gm] { gm->RestartButton(); });
    control(e, &failed, "HomeButton", at(490, 400, 300, 80), colour::neutral, "HOME", "GameManagerScript.HomeButton",
            [gm] { gm->HomeButton(); });
    gm->levelFailedPanel = &failed;

    // The one more chance: its clip plays, then the car is back at the last checkpoint.
    sc::Object& chance = ui::panel(e, t.canvas, "OneMoreChancePanel", at(340, 250, 600, 160), colour::dialogue, false);
    // The panel's animator carries the 2.5 second clip, which sets how long the message has before
    // play goes on.
    chance.add<sc::Animator>().layers.push_back({"OneMoreChance", kOneMoreChanceClipSeconds});
    ui::text(e, &chance, "Message", at(0, 40, 600, 80), "ONE MORE CHANCE!", 52, sc::TextAlign::Center, colour::gold);
    gm->oneMoreChancePanel = &chance;

    sc::Object& video = ui::dialogue(e, t.canvas, "WatchVideoPanel", 640, 400, "CARRY ON?");
    ui::text(e, &video, "Message", at(340, 240, 600, 60), "Watch a video to go on from your last checkpoint", 28);
    auto& offer = video.add<WatchVideoOffer>();
    WatchVideoOffer* o = &offer;
    // This button talks to the offer component on its own panel, while the refusal below goes
    // straight to the controller and ends the level as failed.
    control(e, &video, "WatchButton", at(390, 330, 500, 80), colour::primary, "WATCH VIDEO",
            "WatchVideoOffer.WatchVideoButton", [o] { o->WatchVideoButton(); }, true);
    control(e, &video, "NoThanksButton", at(540, 430, 200, 60), colour::neutral, "NO THANKS",
            "GameManagerScript.GameFailed", [gm] { gm->GameFailed(); }, true);
    gm->watchVideoPanel = &video;

    sc::Object& rate = ui::dialogue(e, t.canvas, "RateUsPanel", 600, 340, "ENJOYING IT?");
    ui::text(e, &rate, "Message", at(340, 250, 600, 60), "Rate the game on the store", 30);
    // A copy of the address goes into the button's function, so pressing it later does not depend
    // on the content still being there.
    const std::string url = t.content.rateUsUrl;
    control(e, &rate, "RateButton", at(420, 330, 200, 80), colour::primary, "RATE",
            "GameManagerScript.RateUsButton(store page)", [gm, url] { gm->RateUsButton(url); });
    sc::Object* ratePanel = &rate;
    control(e, &rate, "LaterButton", at(660, 330, 200, 80), colour::neutral, "LATER", "hide RateUsPanel",
            [ratePanel] { ratePanel->setActive(false); }, true);
    gm->rateUsPanel = &rate;

    sc::Object& loading = ui::panel(e, t.canvas, "LoadingPanel", at(0, 0, kW, kH), {0.05f, 0.06f, 0.1f, 1}, false);
    ui::text(e, &loading, "Label", at(340, 300, 600, 60), "LOADING...", 40);
    // The bar runs from 0 to 100, so a value for it is a percentage and not a fraction.
    sc::Slider& bar = ui::slider(e, &loading, "LoadingBar", at(290, 400, 700, 30), 0, 100, true);
    bar.interactable = false;
    gm->loadingBar = &bar;
    gm->loadingPercentageText = &ui::text(e, &loading, "Percentage", at(540, 440, 200, 50), " 0%", 32);
    gm->loadingPanel = &loading;
}

}  // namespace

void buildTimedScene(sc::Engine& engine, const TimedContent& content) {
    // Taken before any builder can draw from the generator. InstantRestart is given this state as
    // the one the level started from; a later copy would already include draws made during the
    // build.
    const sc::Random::State startRandom = engine.random().state();
    Timed t(engine, content);
    const int n = chosenLevel(engine);
    // chosenLevel counts from 1 and the lists from 0, so level 1 is index 0. The references stay
    // valid as long as content does.
    t.def = &content.levels.levels[size_t(n - 1)];
    t.layout = &content.layouts[size_t(n - 1)];
    const auto skies = arenaSkyMaterials();
    // The skies repeat when there are more levels than skies. With three of them, level 4 gives 3
    // % 3 = 0 and has the first sky again.
    engine.sky = skies[size_t(n - 1) % skies.size()];

    sc::Object& manager = engine.create(paths::kController);
    t.gm = &manager.add<GameManagerScript>();
    t.gm->levelTime = t.def->levelTime;
    t.gm->life = t.def->life;
    t.gm->levelCompleteTime = content.levels.levelCompleteTime;
    t.gm->levelFailedTime = content.levels.levelFailedTime;
    manager.add<InstantRestart>().startRandom = startRandom;
    t.gm->skipIntro = InstantRestart::takeRestarted();

    // The order is part of the design. The cameras come before the intro, which looks one up. The
    // game panel comes before the cars, which take its hints and callout, and before the intro and
    // the other panels, which hang on its canvas. The cars come before buildPanels, which walks
    // gm->cars.
    buildSound(t);
    buildCameras(t);
    buildLevel(t);
    buildFinalCharacter(t);
    buildGamePanel(t);
    buildCars(t);
    buildIntro(t);
    buildPanels(t);
    GameManagerScript* gm = t.gm;
    // The ghost also asks for its run key and for the player's car through functions, because the
    // controller's active car can change after this call.
    spawnGhostCar(
        engine, [n] { return std::optional<RunKey>(RunKey{true, 0, n}); }, [gm] { return gm->activeCar.get(); },
        t.gamePanel ? &buildGhostNameLine(engine, *t.gamePanel, 170) : nullptr);
}

void stockTimedLevels(sc::Engine& engine, std::shared_ptr<const TimedContent> content) {
    const size_t count = content->levels.levels.size();
    const uint64_t id = content->id;
    // The function holds the shared pointer by value, so the content stays alive for as long as
    // the shelf keeps the function. The shelf may call it long after the caller has let go of its
    // own pointer. The id and index together are the key buildLevel asks for.
    LevelShelf::of(engine).stock(id, count, [content](sc::Engine& e, size_t index) -> sc::Object& {
        return buildLevelObjects(e, *content, index);
    });
}

// Needs a running timed level with an active car. When the controller, the driver or the route is
// missing it logs a warning, returns false and changes nothing, for switching off as well as on.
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
        // The driver gets its own copy of the waypoints and its controls each time it is switched
        // on, since the level or the car may be a different one than last time.
        driver->waypoints = route->waypoints;
        sc::Object* nitroControl = engine.find(paths::kNitroButton);
        auto* key = nitroControl ? nitroControl->get<sc::KeyControl>() : nullptr;
        // Without a nitro button, or a key bound to it, the driver gets -1, and without a reset
        // button it gets null.
        driver->nitroKey = key ? key->key : -1;
        sc::Object* reset = engine.find(paths::kResetButton);
        driver->resetButton = reset ? reset->get<sc::Button>() : nullptr;
        driver->startSignal = nullptr;
    }
    driver->setEnabled(on);
    // Comes last, when the driver has its waypoints and is enabled, because the car may be
    // anywhere on the track when the autopilot takes over. Switching off only disables the driver
    // and leaves its route in place.
    if (on) driver->rejoin();
    return true;
}

}  // namespace game
