// The arena scenes "mode1" ... "mode5" built from data/, on the real physics world: what
// they hold and how it is wired, the car's contact rules end to end, the versus race, and
// every level driven to its finish by the autopilot.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "arena/ai_car.hpp"
#include "arena/ai_cartrigger.hpp"
#include "level/route_driver.hpp"
#include "arena/car_particles.hpp"
#include "arena/look_at_script.hpp"
#include "arena/opponentscrit.hpp"
#include "arena/over_lap_sphere.hpp"
#include "arena_scene_world.hpp"
#include "core/content_error.hpp"
#include "level/loadingscript.hpp"
#include "level/audio_script.hpp"
#include "level/braketextscript.hpp"
#include "level/slider_decrement.hpp"
#include "level/vehicle_nitro.hpp"
#include "platform/camera_rig.hpp"
#include "platform/input.hpp"
#include "platform/ui.hpp"

namespace {

using scenetest::SceneWorld;
namespace paths = game::arena_paths;

// Simulated seconds from the autopilot taking over to the finish line, at most: the longest
// level takes the default car about 80 (a race 5 s more, waiting for the lights).
constexpr double kLevelBound = 120;

// Walks depth-first from the roots, so a parent comes before its children. The lambda is held in a
// std::function because it has to call itself by name. The pointers own nothing: a list kept
// across frames can point at objects destroyed since, such as a collected star.
std::vector<sc::Object*> allObjects(sc::Engine& e) {
    std::vector<sc::Object*> out;
    std::function<void(sc::Object*)> walk = [&](sc::Object* o) {
        out.push_back(o);
        for (sc::Object* c : o->children()) walk(c);
    };
    for (sc::Object* r : e.roots()) walk(r);
    return out;
}

// The root itself is tested as well as its descendants, and the walk does not look at whether an
// object is active. Matches come in depth-first order, so front() is the first one met in the
// tree. An untagged tree gives an empty list, so callers using front() need a level known to hold
// that tag.
std::vector<sc::Object*> tagged(sc::Object& root, const std::string& tag) {
    std::vector<sc::Object*> out;
    std::function<void(sc::Object*)> walk = [&](sc::Object* o) {
        if (o->compareTag(tag)) out.push_back(o);
        for (sc::Object* c : o->children()) walk(c);
    };
    walk(&root);
    return out;
}

// ---------------------------------------------------------------- what the scenes hold

class ArenaSceneOfMode : public ::testing::TestWithParam<int> {};

// Mixes EXPECT and ASSERT on purpose: a missing link that later lines go through is an ASSERT, so
// the test stops there instead of crashing on an empty reference, while independent checks go on
// and report together.
TEST_P(ArenaSceneOfMode, HoldsEverythingTheControllerIsWiredTo) {
    const int mode = GetParam();
    SceneWorld w;
    w.start(mode, 1);
    game::GameManager& gm = w.gm();
    const auto& roster = scenetest::content(mode)->roster;

    EXPECT_EQ(gm.levels.size(), size_t(game::arenaLevelCount(mode)));
    ASSERT_EQ(gm.Cars.size(), roster.cars.size());
    EXPECT_EQ(gm.skyBox.size(), 5u);
    // The list holds addresses of the controller's own fields, so the references are looked at in
    // place. The braced list deduces a single element type, so a field of another type, such as
    // totalcoins or m_cam, may not fit here and gets its own check.
    for (auto* panel : {&gm.pausePanel, &gm.levelfailedPanel, &gm.levelcompletePanel, &gm.loading, &gm.rewardedpanel,
                        &gm.resetButton, &gm.controlPanel, &gm.V_camlocation, &gm.MusicBg, &gm.nitroVignetteEffect})
        EXPECT_TRUE(*panel);
    // The versus panel must exist in mode 2 and must be absent in the other modes, so comparing
    // the two truth values checks both directions with one line.
    EXPECT_EQ(static_cast<bool>(gm.vsPanel), mode == 2);
    ASSERT_TRUE(gm.totalcoins);
    ASSERT_TRUE(gm.m_cam);
    EXPECT_EQ(gm.loading->get<game::Loadingscript>()->loadingSlider.get(), w.object(paths::kLoadingBar).get<sc::Slider>());
    EXPECT_TRUE(gm.rewardedpanel->get<game::SliderDecrement>()->slider);
    EXPECT_EQ(gm.rewardedpanel->get<game::SliderDecrement>()->slider->value(), 6);

    // The chase camera: controller, listener, finish look-at camera (0), nitro effect (1)
    // and finish effect (2).
    sc::Object& cam = gm.m_cam->object();
    EXPECT_EQ(cam.path(), paths::kChaseCamera);
    EXPECT_TRUE(cam.get<sc::ChaseCamera>());
    EXPECT_TRUE(cam.get<sc::AudioListener>());
    // Guards the child indices used below. The order of the camera's children is part of the
    // wiring: inserting a child before these three would break code that reaches them by number.
    ASSERT_GE(cam.childCount(), 3u);
    EXPECT_TRUE(cam.child(0)->get<game::LookAtScript>());
    EXPECT_TRUE(cam.child(0)->get<sc::Camera>());
    EXPECT_EQ(cam.child(2)->path(), paths::kFinishEffect);
    // The camera rig: five virtual cameras, all watching the car.
    ASSERT_GE(gm.V_camlocation->childCount(), 5u);
    // Five is the fixed size of the rig. The children are reached by index, so the shots must come
    // first under the rig object, with anything else added after them.
    for (size_t i = 0; i < 5; ++i) {
        auto* v = gm.V_camlocation->child(i)->get<sc::VirtualCamera>();
        ASSERT_TRUE(v);
        EXPECT_EQ(v->lookAt.get(), &w.car());
    }
    auto* music = gm.MusicBg->get<sc::AudioSource>();
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->playOnEnable);
    EXPECT_TRUE(w.object(paths::kSoundEffects).get<game::AudioScript>()->coin);

    // Every car of the roster, tuned from its data, with its contact handler, nitro and
    // star effect; only the selected one active.
    for (size_t i = 0; i < gm.Cars.size(); ++i) {
        // Index i ties the scene's car to the roster entry of the same index, so the two lists
        // must keep one order. The sizes were asserted equal above, which keeps roster.cars[i] in
        // range.
        sc::Object& car = *gm.Cars[i];
        SCOPED_TRACE(car.name());
        EXPECT_EQ(car.activeSelf(), i == 0);
        EXPECT_TRUE(car.get<sc::RigidBody>());
        EXPECT_TRUE(car.get<sc::BoxCollider>());
        ASSERT_TRUE(car.get<sc::CarController>());
        // An exact float comparison: the roster's number has to reach the controller without being
        // rescaled or replaced by a default.
        EXPECT_EQ(car.get<sc::CarController>()->tuning().topSpeed, roster.cars[i].tuning["topSpeed"].get<float>());
        EXPECT_TRUE(car.get<game::OverLapSphere>());
        auto* nitro = car.get<game::VehicleNitro>();
        ASSERT_TRUE(nitro);
        EXPECT_EQ(nitro->Cam.get(), &cam);
        EXPECT_TRUE(nitro->carAfterBurner1 && nitro->carAfterBurner2);
        // Being the second child matters, not just being present: the star effect is looked up as
        // child(1) both here and in the test that collects a star.
        EXPECT_EQ(car.child(1)->name(), "StarParticles");
        EXPECT_EQ(car.get<game::braketextscript>()->braketxt.get(), &w.object(paths::kBrakeHint));
    }
    // The star effect the contact handler took is the selected car's.
    EXPECT_EQ(w.car().get<game::OverLapSphere>()->starParticles.get(), w.car().child(1));
}

// Every shot of the rig is aimed at the car by the game itself, from the level's first
// frames and as the car moves, with nothing drawing them (a headless run).
TEST_P(ArenaSceneOfMode, EveryShotOfTheCameraRigLooksAtTheCarWithoutARenderer) {
    SceneWorld w;
    w.start(GetParam(), 1);
    game::GameManager& gm = w.gm();
    // The dot product of two unit vectors is the cosine of the angle between them, 1 when the shot
    // points straight at the car. The bound of 0.999 allows about 2.6 degrees of error. The
    // positions are read again on each call, so the lambda can be reused after the car has moved.
    auto looksAtCar = [&](size_t i) {
        const sc::Object& shot = *gm.V_camlocation->child(i);
        return sc::dot(shot.forward(), (w.car().position() - shot.position()).normalized());
    };
    for (size_t i = 0; i < 5; ++i) EXPECT_GT(looksAtCar(i), 0.999f) << gm.V_camlocation->child(i)->name();
    // Before this step all five shots are checked, active or not. Afterwards inactive shots are
    // passed over, since just the live ones have to follow the moving car.
    w.engine.advance(3);  // the car has dropped onto the road and the rig stays live
    for (size_t i = 0; i < 5; ++i)
        if (gm.V_camlocation->child(i)->activeInHierarchy())
            EXPECT_GT(looksAtCar(i), 0.999f) << gm.V_camlocation->child(i)->name() << " after 3 s";
}

// Looks at the whole scene tree rather than a list of known objects, so a button, label or
// collider added later is checked without touching this test. Failures carry the object's path to
// show where it sits.
TEST_P(ArenaSceneOfMode, ShowsWhatAPlayerSeesAndLaysOutEveryPanel) {
    const int mode = GetParam();
    SceneWorld w;
    w.start(mode, 1);
    for (sc::Object* o : allObjects(w.engine)) {
        const bool ui = o->get<sc::Button>() || o->get<sc::Text>() || o->get<sc::Image>() || o->get<sc::Slider>();
        if (ui) {
            EXPECT_TRUE(o->rect) << o->path() << " has no layout";
        }
        if (auto* b = o->get<sc::Button>()) {
            EXPECT_FALSE(b->listeners().empty()) << o->path() << " does nothing";
        }
        // Solid things the car can hit are drawn; a car's shell is drawn by its body child.
        for (sc::Collider* c : o->getAll<sc::Collider>()) {
            // Triggers are exempt because the car passes through them, so they may be invisible.
            // The object with the car controller is exempt because its body child carries the
            // visual.
            if (!c->isTrigger() && !o->get<sc::CarController>()) {
                EXPECT_TRUE(o->visual) << o->path() << " collides but is not drawn";
            }
        }
    }
    for (const char* panel : {paths::kPausePanel, paths::kCompletePanel, paths::kFailedPanel, paths::kRewardedPanel,
                              paths::kLoadingPanel, paths::kControlPanel, paths::kDebugPanel, paths::kHud})
        EXPECT_TRUE(w.object(panel).rect) << panel;
}

// A fresh world is built for each level number, so neither saved progress nor objects of one level
// can leak into the next. SCOPED_TRACE adds the level number to any failure inside the loop.
TEST_P(ArenaSceneOfMode, EveryLevelNumberStartsOnItsOwnTrack) {
    const int mode = GetParam();
    for (int number = 1; number <= game::arenaLevelCount(mode); ++number) {
        SCOPED_TRACE("level " + std::to_string(number));
        SceneWorld w;
        w.start(mode, number);
        game::GameManager& gm = w.gm();
        // Mode 4 replays levels 13 to 15 as one of levels 3 to 11.
        if (mode == 4 && number > 12) {
            // activeLevelNo counts from 0 while level numbers count from 1, so levels 3 to 11 are
            // the indices 2 to 10. The range is checked instead of one value because the replayed
            // level is picked from several.
            EXPECT_GE(gm.activeLevelNo, 2);
            EXPECT_LE(gm.activeLevelNo, 10);
        } else {
            EXPECT_EQ(gm.activeLevelNo, number - 1);
        }
        // Comparing each level's active state with whether it is the chosen index proves two
        // things at once: the chosen track is on and no second track lies active over it.
        for (size_t i = 0; i < gm.levels.size(); ++i)
            EXPECT_EQ(gm.levels[i]->levelObject->activeSelf(), int(i) == gm.activeLevelNo);
        game::LevelsInfo& info = *gm.activeLevel();
        // At the start the reset anchor is the spawn point itself. Passing a checkpoint later
        // replaces it, which the checkpoint tests below rely on to notice progress.
        EXPECT_EQ(gm.starPosition.get(), info.carSpawnPosition.get());
        EXPECT_LT(distance(w.car().position(), info.carSpawnPosition->position()), 0.3f);
        EXPECT_TRUE(info.finishpointcam);
        // Camera positions pair up with jump volumes, so the counts must agree. A level with three
        // jumps and two positions would leave one jump without a shot.
        EXPECT_EQ(info.levelcamopos.size(), tagged(w.level(), "jumpcollider").size());
        // The two finish tags are added together: a level must have one finish line of either
        // kind, never both and never none.
        EXPECT_EQ(tagged(w.level(), "Finish").size() + tagged(w.level(), "finish2").size(), 1u);
        EXPECT_EQ(static_cast<bool>(info.enemyCar), mode == 2);
    }
}

// Range excludes its end, so this runs modes 1 to 5.
INSTANTIATE_TEST_SUITE_P(Modes, ArenaSceneOfMode, ::testing::Range(1, 6));

// The engine is handed pointers to the preferences and the clock, so both are declared before it
// and outlive it. The bad directory exists but is empty, which makes the missing content file the
// cause of the error rather than a missing folder.
TEST(ArenaScene, RegistersFromTheContentDirectoryAndRefusesBadData) {
    sc::MemoryPrefs prefs;
    sc::FakeClock clock;
    sc::Engine engine({scenetest::kFrame, 1, &prefs, &clock});
    EXPECT_NO_THROW(engine.scenes().add("mode3", game::arenaSceneBuilder(3, STUNTCAR_DATA_DIR)));
    const auto empty = std::filesystem::path(::testing::TempDir()) / "no-content";
    std::filesystem::create_directories(empty);
    try {
        // The error has to come from making the builder, before any scene is loaded. If nothing is
        // thrown, FAIL ends the test; an exception of another type is not caught here and fails
        // the test too.
        game::arenaSceneBuilder(3, empty);
        FAIL() << "built from a directory without content";
    } catch (const game::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("cars.json"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------- contact rules, end to end

TEST(ArenaContacts, AJumpSlowsTimeMovesTheCameraAndLandingEndsIt) {
    SceneWorld w;
    w.start(1, 1);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    auto& contacts = *w.car().get<game::OverLapSphere>();
    sc::Object& shot = *w.gm().activeLevel()->levelcamopos[0];
    // Taken before the drive starts, while the volume is still in place. The pointer stays usable
    // afterwards because the jump switches the volume off instead of destroying it, as the
    // activeSelf check below needs.
    sc::Object* volume = tagged(w.level(), "jumpcollider").front();
    ASSERT_TRUE(w.runUntil([&] { return contacts.inair; }, 30));
    EXPECT_FLOAT_EQ(w.engine.time().timeScale(), 0.3f);
    EXPECT_EQ(w.gm().m_cam->object().position(), shot.position());
    EXPECT_EQ(w.gm().m_cam->object().get<sc::ChaseCamera>()->view, sc::ChaseCamera::View::LookAt);
    EXPECT_FALSE(volume->activeSelf()) << "a jump volume fires once";
    // The brake hint of the first levels shows at the jump.
    EXPECT_TRUE(w.object(paths::kBrakeHint).activeSelf());

    // Measured in real time because the game clock runs slowly during the jump: at a time scale of
    // 0.3, 5 real seconds are just 1.5 scaled ones. A limit on game time would therefore be far
    // looser than it looks.
    const double tookOff = w.realTime();
    ASSERT_TRUE(w.runUntil([&] { return !contacts.inair; }, 10));
    EXPECT_LT(w.realTime() - tookOff, 5.0) << "ended by the landing deck, not by the time-out";
    EXPECT_FLOAT_EQ(w.engine.time().timeScale(), 1);
    EXPECT_EQ(w.gm().m_cam->object().get<sc::ChaseCamera>()->view, sc::ChaseCamera::View::SmoothFollow);
    // Coming down on the deck after the gap (its front over the deck's edge at least).
    sc::Object* deck = w.level().find("Track/Piece4_Deck");
    ASSERT_TRUE(deck);
    // The deck's centre minus half its length gives its near edge, as the track runs along +z
    // here. For example, a 40 m deck centred at z 100 starts at z 80, and the car's centre must
    // then lie between 77.5 and 100. The 2.5 m lets the nose be over the edge while the centre is
    // still short of it.
    const float deckStart = deck->position().z - deck->get<sc::BoxCollider>()->size().z / 2;
    EXPECT_GT(w.car().position().z + 2.5f, deckStart);
    EXPECT_LT(w.car().position().z, deckStart + 20);
    w.runSeconds(3);
    EXPECT_FALSE(w.object(paths::kBrakeHint).activeSelf()) << "the hint goes away again";
}

// One finish to check. The tag does two jobs: it must be the one the level really has, and it
// decides whether the extra checks for "finish2" run.
struct FinishCase {
    int mode, level;
    const char* tag;
    double completesAfter;  // game seconds from crossing the line
};

class ArenaFinish : public ::testing::TestWithParam<FinishCase> {};

// Follows a level from the line to the completion screen. Crossing sets isPassed and completion
// sets isCompleted some seconds later; the checks between the two waits see the state in the
// middle, so they must stay between them.
TEST_P(ArenaFinish, CompletesTheLevelOnItsTimeline) {
    const FinishCase c = GetParam();
    SceneWorld w;
    w.start(c.mode, c.level);
    ASSERT_EQ(tagged(w.level(), c.tag).size(), 1u);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isPassed; }, 90));
    // The time is taken right after the wait ends, so the delay to completion counts from the
    // frame in which the crossing was noticed. The 0.05 s tolerance further down leaves room for a
    // few frames of rounding.
    const double crossed = w.gameTime();
    EXPECT_FALSE(w.gm().resetButton->activeSelf()) << "no reset once across the line";
    EXPECT_TRUE(w.object(paths::kFinishEffect).activeSelf());
    // The finish effect's event hides the driving controls half a second later.
    EXPECT_TRUE(w.gm().controlPanel->activeSelf());
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isCompleted; }, 10));
    EXPECT_NEAR(w.gameTime() - crossed, c.completesAfter, 0.05);
    EXPECT_FALSE(w.gm().controlPanel->activeSelf());
    EXPECT_TRUE(w.gm().levelcompletePanel->activeSelf());
    EXPECT_EQ(w.prefs.getInt(game::keys::totalEarning), 600);
    EXPECT_EQ(w.object(paths::kCompleteCoins).get<sc::Text>()->text, "600");
    // The tag is a plain C string, so it is wrapped in std::string to compare the characters;
    // comparing the bare pointers would compare addresses.
    if (std::string(c.tag) == "finish2") {
        EXPECT_TRUE(w.body().isKinematic()) << "the car froze";
        EXPECT_LT(distance(w.gm().m_cam->object().position(), w.gm().activeLevel()->finishpointcam->position()), 0.01f);
        sc::Object& lookAt = w.object(paths::kFinishLookAtCamera);
        EXPECT_TRUE(lookAt.activeSelf());
        EXPECT_EQ(lookAt.get<game::LookAtScript>()->target.get(), &w.car());
    }
    // The second completion call of a flight finish changes nothing.
    w.runSeconds(5);
    // The same 600 as before the wait. A completion that paid out twice would show 1200 here.
    EXPECT_EQ(w.prefs.getInt(game::keys::totalEarning), 600);
}

// The numbers are the level's finish kind and the game seconds until completion: 7.0 after a
// "Finish" line, 3.3 after a "finish2" line. Changing the completion timeline means changing
// these.
INSTANTIATE_TEST_SUITE_P(BothKinds, ArenaFinish,
                         ::testing::Values(FinishCase{1, 1, "Finish", 7.0}, FinishCase{3, 1, "finish2", 3.3}));

TEST(ArenaContacts, AStarIsCollectedWhereItStands) {
    SceneWorld w;
    w.start(1, 1);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    sc::Object* star = w.level().find("Props/Star1");
    ASSERT_TRUE(star);
    // The position is copied and the audio mark is set before the drive, because the star is
    // destroyed when it is collected and its position could not be read afterwards.
    const sc::Vec3 at = star->position();
    const size_t mark = w.engine.audio().mark();
    // A Ref turns false once its object is destroyed, which is how the wait below sees the
    // collection. The raw pointer cannot tell and must not be used after that wait.
    sc::Ref<sc::Object> ref = star;
    ASSERT_TRUE(w.runUntil([&] { return !ref; }, 20));
    sc::Object& effect = *w.car().child(1);
    EXPECT_TRUE(effect.activeSelf());
    EXPECT_EQ(effect.position(), at);
    bool coin = false;
    // Looks through the sounds played since the mark and keeps the flag once set, so other clips
    // before or after the coin sound do not matter.
    for (auto& p : w.engine.audio().since(mark)) coin |= p.clip == "sfx/coin";
    EXPECT_TRUE(coin);
    EXPECT_EQ(w.prefs.getInt(game::keys::totalEarning), 0) << "stars are not coins";
}

TEST(ArenaContacts, ACheckpointBecomesWhereResetPutsTheCarAndTheAutopilotCarriesOn) {
    SceneWorld w;
    w.start(1, 1);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    sc::Object& checkpoint = *tagged(w.level(), "checkPoint").front();
    // The checkpoint counts as reached when the controller takes it as the reset anchor. Comparing
    // addresses makes sure it is this checkpoint and not another one.
    ASSERT_TRUE(w.runUntil([&] { return w.gm().starPosition.get() == &checkpoint; }, 60));
    // The time is a compromise. The car has to be more than 10 m on, so that the reset visibly
    // moves it, but not yet 24 m on, because the reset button is switched off once the line is
    // crossed. A faster car or a moved line needs this figure checked again.
    w.runSeconds(0.7);  // the finish line is 24 m on
    ASSERT_GT(distance(w.car().position(), checkpoint.position()), 10);
    ASSERT_TRUE(w.button(paths::kResetButton).click()) << w.button(paths::kResetButton).whyNotClickable();
    // Checked twice: straight after the click, where the car must be exactly on the checkpoint,
    // and one frame later, where it must still be near and almost at rest. The second check would
    // catch a reset that moved the object but left the physics body its old speed.
    EXPECT_LT(distance(w.car().position(), checkpoint.position()), 0.01f);
    w.engine.frame();
    EXPECT_LT(distance(w.car().position(), checkpoint.position()), 0.5f);
    EXPECT_LT(w.body().velocity().length(), 0.5f);
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isPassed; }, 30)) << "driven on from the checkpoint";
}

TEST(ArenaContacts, ALooseBoxTurnsSolidAndIsKnockedAway) {
    SceneWorld w;
    w.start(1, 2);
    // Before the hit the box is a trigger without a rigid body, and both are asserted so that the
    // change can be seen. The wait watches the trigger flag; the rigid body must be there by the
    // time it clears.
    sc::Object& box = *tagged(w.level(), "box").front();
    const sc::Vec3 at = box.position();
    ASSERT_TRUE(box.get<sc::BoxCollider>()->isTrigger());
    ASSERT_FALSE(box.get<sc::RigidBody>());
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    ASSERT_TRUE(w.runUntil([&] { return !box.get<sc::BoxCollider>()->isTrigger(); }, 60));
    EXPECT_TRUE(box.get<sc::RigidBody>());
    w.runSeconds(1);
    EXPECT_GT(distance(box.position(), at), 1) << "the car knocked it over";
    // Hitting a loose box costs the player nothing: it is an obstacle, not a failure.
    EXPECT_EQ(w.gm().failedtime(), 0);
}

class ArenaFailVolume : public ::testing::TestWithParam<bool> {};

// Both runs make the same fall and differ in whether the finish was crossed first. That makes
// isPassed the thing under test: once it is set, the fall must neither count as a failure nor open
// the offer.
TEST_P(ArenaFailVolume, FailsTheLevelOnlyBeforeTheFinish) {
    const bool afterFinish = GetParam();
    SceneWorld w;
    w.start(1, 1);
    if (afterFinish) {
        ASSERT_TRUE(game::setAutopilot(w.engine, true));
        ASSERT_TRUE(w.runUntil([&] { return w.gm().isPassed; }, 60));
    }
    // Dropped into the first gap: one fall through the net under the level, one failure.
    const game::TrackLayout& layout = scenetest::content(1)->layouts.at(0);
    ASSERT_FALSE(layout.gaps.empty());
    sc::Object* track = w.level().find("Track");
    ASSERT_TRUE(track);
    const game::GapSpan& gap = layout.gaps[0];
    // The middle of the gap is the average of its two edges, lifted by 1 m and turned from track
    // coordinates into world coordinates. With edges at z 40 and z 60 the car is let go at z 50,
    // where there is no deck to catch it.
    w.teleport(track->transformPoint((gap.lip + gap.far) * 0.5f + sc::Vec3{0, 1, 0}));
    w.runSeconds(4);
    if (afterFinish) {
        EXPECT_EQ(w.gm().failedtime(), 0);
        EXPECT_FALSE(w.gm().rewardedpanel->activeSelf());
    } else {
        // Exactly one, not at least one: the car can touch the net with several parts or in
        // several frames, and that must still be a single failure.
        EXPECT_EQ(w.gm().failedtime(), 1);
        EXPECT_TRUE(w.gm().rewardedpanel->activeSelf()) << "the first failure offers the second chance";
        EXPECT_FALSE(w.gm().levelfailedPanel->activeSelf()) << "the failure screen does not cover the offer";
    }
}

INSTANTIATE_TEST_SUITE_P(BeforeAndAfter, ArenaFailVolume, ::testing::Bool());

// ---------------------------------------------------------------- hazards

// Where a hazard's solid parts reach, in the road's frame: metres right of the centre line
// and metres above the road, over every collider of the hazard (box corners; cylinders by
// their bounding box).
struct Reach {
    // Starts inside out, with each minimum above its maximum, so the first corner sets all four
    // values. A hazard without a measured collider stays inside out and overlaps nothing; it then
    // fails the final check that it comes onto the road instead of passing unnoticed.
    float minLat = 1e9f, maxLat = -1e9f, minUp = 1e9f, maxUp = -1e9f;
};

// Measures the hazard as it stands at this moment, so it has to be called again after each step of
// a moving one. The centre is a point on the road's centre line and right must be a unit vector,
// or the lateral distances would not be metres.
Reach reachOf(sc::Object& hazard, sc::Vec3 centre, sc::Vec3 right) {
    Reach r;
    std::function<void(sc::Object&)> walk = [&](sc::Object& o) {
        for (sc::Collider* c : o.getAll<sc::Collider>()) {
            sc::Vec3 half;
            // Both shapes are reduced to half extents of a box. A cylinder with radius 0.5 and
            // height 3 becomes 0.5 by 1.5 by 0.5, slightly larger than the real shape, which errs
            // towards reporting a hit. Colliders of other types are skipped, so a hazard built
            // from one would need a branch here.
            if (auto* b = dynamic_cast<sc::BoxCollider*>(c)) half = b->size() * 0.5f;
            else if (auto* y = dynamic_cast<sc::CylinderCollider*>(c)) half = {y->radius(), y->height() / 2, y->radius()};
            else continue;
            // The three low bits of k choose the sign on each axis, giving the eight corners. For
            // k = 5, binary 101, the corner is +x, -y, +z.
            for (int k = 0; k < 8; ++k) {
                sc::Vec3 local = c->center() + sc::Vec3{k & 1 ? half.x : -half.x, k & 2 ? half.y : -half.y, k & 4 ? half.z : -half.z};
                // The corner goes through the object's full transform, so rotation of the hazard
                // and its parents counts. Height is taken along the world's vertical, not at right
                // angles to a sloping road.
                sc::Vec3 world = o.transformPoint(local) - centre;
                float lat = dot(world, right), up = world.y;
                r.minLat = std::min(r.minLat, lat), r.maxLat = std::max(r.maxLat, lat);
                r.minUp = std::min(r.minUp, up), r.maxUp = std::max(r.maxUp, up);
            }
        }
        for (sc::Object* ch : o.children()) walk(*ch);
    };
    walk(hazard);
    return r;
}

class ArenaHazards : public ::testing::TestWithParam<std::tuple<int, int>> {};

// Runs each hazard of the level through 12 seconds of its movement and checks two opposite things:
// it must come over the road at some time, or it is no obstacle, and it must never enter the lane
// the route uses, or the level could not be driven.
TEST_P(ArenaHazards, EachBlocksItsSideOfTheRoadAndSparesTheRouteLane) {
    const auto [mode, number] = GetParam();
    SceneWorld w;
    w.startItself(mode, number);
    const game::TrackLayout& layout = scenetest::content(mode)->layouts[size_t(number - 1)];
    const game::LevelDef& def = scenetest::content(mode)->levels.levels[size_t(number - 1)];
    struct Watched {
        // What has to be remembered for each hazard: its object, the road's frame at its place,
        // and the lane to keep free. reachedRoad is set once and never cleared, as one visit to
        // the road is enough.
        sc::Object* object;
        sc::Vec3 centre, right;
        float halfWidth, lane;
        bool reachedRoad = false;
    };
    std::vector<Watched> hazards;
    for (const game::PropPlacement& p : layout.props) {
        const char* type = game::propTypeName(p.shape);
        // Rebuilds the object's name from the placement: first letter in upper case, the rest
        // unchanged, then the index counted from 1. A type "hammer" with index 0 becomes
        // "Hammer1". If the scene builder names its props differently, the lookup below fails.
        std::string name = std::string(1, char(std::toupper(type[0]))) + (type + 1) + std::to_string(p.index + 1);
        // rfind with position 0 gives 0 when the name starts with the prefix and something else
        // otherwise. The condition is therefore true when none of the five prefixes fits, and
        // stars, gates and other props are skipped.
        if (name.rfind("Hammer", 0) && name.rfind("Pendulum", 0) && name.rfind("LiftFan", 0) &&
            name.rfind("SweepFan", 0) && name.rfind("Rotor", 0))
            continue;
        sc::Object* o = w.level().find("Props/" + name);
        ASSERT_TRUE(o) << name;
        const auto& piece = def.pieces[size_t(p.piece)];
        ASSERT_TRUE(piece.lane) << name << ": a hazard's piece names the lane that is safe";
        // Subtracting the sideways offset moves from the prop to the road's centre line: a prop 3
        // m to the right is taken back 3 m. The result is later compared with world positions
        // directly, so the layout's coordinates must match the world's.
        hazards.push_back({o, p.position - p.right * p.offset, p.right, p.width / 2, *piece.lane});
    }
    // Without this a level whose hazards were not recognised would pass with nothing checked.
    ASSERT_FALSE(hazards.empty());
    // A car in the route's lane: 1 m either side of it, up to 1.6 m above the road.
    for (int frame = 0; frame < scenetest::kFramesPerSecond * 12; ++frame) {
        w.engine.frame();
        // One frame in four is measured, starting with the first, which keeps the corner walk
        // affordable while the engine still steps every frame.
        if (frame % 4) continue;
        for (Watched& h : hazards) {
            Reach r = reachOf(*h.object, h.centre, h.right);
            // Two ranges overlap when each starts before the other ends. Here the hazard's height
            // is tested against 0.1 to 1.6 m: a hammer hanging 2 m up does not count, nor does a
            // plate level with the road.
            const bool carHeight = r.minUp < 1.6f && r.maxUp > 0.1f;
            if (carHeight && r.minLat < h.halfWidth && r.maxLat > -h.halfWidth) h.reachedRoad = true;
            // The same overlap test across the road. With the lane at 2 m the band to keep free
            // runs from 1 to 3 m: an arm reaching from -4 to 0.5 m passes, one reaching to 1.2 m
            // fails if it is also at car height.
            const bool inLane = r.minLat < h.lane + 1.0f && r.maxLat > h.lane - 1.0f;
            ASSERT_FALSE(carHeight && inLane) << h.object->path() << " reaches into the route's lane at "
                                              << w.gameTime() << " s: " << r.minLat << ".." << r.maxLat << " m across, "
                                              << r.minUp << ".." << r.maxUp << " m up";
        }
    }
    for (const Watched& h : hazards) EXPECT_TRUE(h.reachedRoad) << h.object->path() << " never comes onto the road";
}

// Every level with a moving hazard.
std::vector<std::tuple<int, int>> levelsWithHazards() {
    std::vector<std::tuple<int, int>> out;
    for (int mode = 1; mode <= 5; ++mode) {
        const auto& layouts = scenetest::content(mode)->layouts;
        for (size_t i = 0; i < layouts.size(); ++i)
            if (std::any_of(layouts[i].props.begin(), layouts[i].props.end(), [](const game::PropPlacement& p) {
                    // These five types must match the five name prefixes in the hazard test. A
                    // type missing here leaves its levels untested; one missing there can leave a
                    // level with no hazard to watch, which fails.
                    return std::holds_alternative<game::HammerDef>(p.shape) ||
                           std::holds_alternative<game::PendulumDef>(p.shape) ||
                           std::holds_alternative<game::LiftFanDef>(p.shape) ||
                           std::holds_alternative<game::SweepFanDef>(p.shape) ||
                           std::holds_alternative<game::RotorDef>(p.shape);
                }))
                out.emplace_back(mode, int(i) + 1);
    }
    return out;
}

// Makes readable test names such as mode2_level7. They must be unique within a suite and hold just
// letters, digits and underscores, which is why the parts are joined this way.
std::string levelName(const ::testing::TestParamInfo<std::tuple<int, int>>& p) {
    return "mode" + std::to_string(std::get<0>(p.param)) + "_level" + std::to_string(std::get<1>(p.param));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, ArenaHazards, ::testing::ValuesIn(levelsWithHazards()), levelName);

// ---------------------------------------------------------------- controls

TEST(ArenaControls, PauseAndResumeThroughTheButtons) {
    SceneWorld w;
    w.start(1, 1);
    // No frame is run between the clicks and the checks, so pausing and resuming have to take
    // effect inside the click itself. That matters because the time scale is 0 while paused.
    ASSERT_TRUE(w.button(paths::kPauseButton).click());
    EXPECT_EQ(w.engine.time().timeScale(), 0);
    EXPECT_TRUE(w.object(paths::kPausePanel).activeSelf());
    EXPECT_EQ(w.engine.audio().listenerVolume(), 0);
    ASSERT_TRUE(w.button(paths::kPauseResumeButton).click());
    EXPECT_EQ(w.engine.time().timeScale(), 1);
    EXPECT_FALSE(w.object(paths::kPausePanel).activeSelf());
    EXPECT_TRUE(w.gm().MusicBg->activeSelf());
}

TEST(ArenaControls, ErasingProgressIsOnNoScreenAPlayerReaches) {
    SceneWorld w;
    w.start(1, 1);
    // An empty answer means the button can be clicked, any text is the reason why not. Here there
    // must be a reason, since the panel holding the button is closed.
    EXPECT_FALSE(w.button(paths::kDeletePrefsButton).whyNotClickable().empty());
    for (sc::Object* o : allObjects(w.engine)) {
        auto* b = o->get<sc::Button>();
        if (!b || o->path() == paths::kDeletePrefsButton) continue;
        for (auto& l : b->listeners()) {
            // The search goes by the listener's description, so it finds a button wired to erase
            // progress wherever it sits. It depends on that description naming the handler.
            EXPECT_EQ(l.description.find("deletepref"), std::string::npos) << o->path();
        }
    }
}

// The developer panel, opened with Left Shift + D, is where erasing progress is reached.
TEST(ArenaControls, TheDeveloperPanelReachesDeletepref) {
    SceneWorld w;
    w.start(1, 1);
    // A non-zero value is stored first so that the erasing can be seen: a missing key and an
    // untouched one would both read as 0.
    w.engine.prefs().setInt("TotalEarning", 1234);
    // Shift goes down one frame before D, so it is already held in the frame in which D counts as
    // newly pressed. Both are released before the clicks so that no key stays held in the rest of
    // the test.
    w.engine.input().press(sc::key::LeftShift);
    w.engine.frame();
    w.engine.input().press(sc::key::D);
    w.engine.frame();
    w.engine.input().release(sc::key::D);
    w.engine.input().release(sc::key::LeftShift);
    ASSERT_TRUE(w.object(paths::kDebugPanel).activeInHierarchy());
    EXPECT_NE(w.button(paths::kPauseButton).whyNotClickable().find("under the modal dialogue"), std::string::npos);
    ASSERT_EQ(w.button(paths::kDeletePrefsButton).whyNotClickable(), "");
    ASSERT_TRUE(w.button(paths::kDeletePrefsButton).click());
    EXPECT_EQ(w.engine.prefs().getInt("TotalEarning"), 0) << "every saved setting erased";
}

TEST(ArenaControls, TheKeysAndTheOnScreenControlsDriveTheCar) {
    SceneWorld w;
    w.start(1, 1);
    EXPECT_EQ(w.object(paths::kAccelerateButton).get<sc::KeyControl>()->key, sc::key::UpArrow);
    // W is a second key for the throttle: the on-screen control holds the up arrow, as checked
    // above, and both have to drive the car.
    w.engine.input().press(sc::key::W);
    w.runSeconds(3);
    EXPECT_GT(w.controller().speed(), 8);
    w.engine.input().release(sc::key::W);
    w.engine.input().press(sc::key::S);
    w.runSeconds(0.1);
    EXPECT_EQ(w.controller().brakeInput, 1);
    w.engine.input().release(sc::key::S);
    // A handbrake the finish pulled stays on when the player lets go of nothing.
    w.controller().handbrakeInput = 1;
    w.runSeconds(0.5);
    EXPECT_EQ(w.controller().handbrakeInput, 1);
    // The nitro control holds N: flames, the camera effect and the vignette come on.
    w.engine.input().press(sc::key::N);
    w.runSeconds(0.2);
    EXPECT_TRUE(w.object(paths::kNitroEffect).activeSelf());
    EXPECT_TRUE(w.object(paths::kNitroVignette).activeSelf());
    EXPECT_EQ(w.button(paths::kPauseButton).whyNotClickable(), "") << "the vignette takes no touches";
    // N is let go before the button is clicked, so the click is tried as a tap of its own and not
    // on top of a held nitro key.
    w.engine.input().release(sc::key::N);
    ASSERT_TRUE(w.button(paths::kNitroButton).click());
    EXPECT_TRUE(w.car().find("Exhaust1")->activeSelf()) << "the nitro tap puffs the exhaust";
}

// ---------------------------------------------------------------- the versus race

TEST(ArenaVersus, TheVersusPanelStartsTheRaceAndTheRivalDrives) {
    SceneWorld w;
    w.start(2, 2);
    game::LevelsInfo& info = *w.gm().activeLevel();
    sc::Object& rival = *info.enemyCar;
    EXPECT_TRUE(w.gm().vsPanel->activeSelf());
    EXPECT_FALSE(w.gm().V_camlocation->activeSelf());
    // The rival waits on the grid beside the player, held until the race starts.
    EXPECT_TRUE(rival.activeInHierarchy());
    // A kinematic body is not moved by forces, which is what holds the rival on the grid. The
    // tests below treat the moment this flag clears as the start of the race.
    EXPECT_TRUE(rival.get<sc::RigidBody>()->isKinematic());
    for (size_t i = 0; i < w.gm().levels.size(); ++i) {
        if (int(i) != w.gm().activeLevelNo) {
            EXPECT_FALSE(w.gm().levels[i]->enemyCar->activeSelf());
        }
    }

    ASSERT_TRUE(w.pressVsOk());
    EXPECT_FALSE(w.gm().vsPanel->activeSelf());
    EXPECT_TRUE(w.gm().V_camlocation->activeSelf());
    sc::Text& lights = *w.object(paths::kCountdownText).get<sc::Text>();
    const double pressed = w.gameTime();
    // Copied before the wait, so the distance covered later is measured from the rival's place on
    // the grid.
    const sc::Vec3 grid = rival.position();
    ASSERT_TRUE(w.runUntil([&] { return lights.text == "GO!"; }, 6));
    EXPECT_NEAR(w.gameTime() - pressed, 5, 0.05);
    // One more frame runs before the release is checked, so the test does not depend on whether
    // the text or the rival is updated first within a frame.
    w.engine.frame();
    EXPECT_FALSE(rival.get<sc::RigidBody>()->isKinematic());
    w.runSeconds(3);
    EXPECT_GT(distance(rival.position(), grid), 15) << "the rival drives its route";
    EXPECT_FALSE(w.object(paths::kCountdownText).activeSelf());
}

// The physics places the rival's wheels on every tick; the 5 degrees a frame its AIcar
// adds still show, on the hub that holds each tyre.
TEST(ArenaVersus, TheRivalsWheelsSpinFiveDegreesAFrameThroughThePhysics) {
    SceneWorld w;
    w.start(2, 1);
    ASSERT_TRUE(w.pressVsOk());
    ASSERT_TRUE(w.runUntil([&] { return !w.gm().activeLevel()->enemyCar->get<sc::RigidBody>()->isKinematic(); }, 6));
    w.runSeconds(1);  // rolling, so the physics is writing the wheel poses
    sc::Object& rival = *w.gm().activeLevel()->enemyCar;
    game::AIcar* ai = rival.get<game::AIcar>();
    ASSERT_NE(ai, nullptr);
    ASSERT_EQ(ai->wheels.size(), 4u);
    // Local rotations are copied before the frames run. Being local, they leave out the car's own
    // movement and the roll that the physics gives the parent wheel.
    std::vector<sc::Quat> before;
    for (auto& wheel : ai->wheels) before.push_back(wheel->localRotation());
    const int frames = 7;
    w.engine.runFrames(frames);
    for (size_t i = 0; i < ai->wheels.size(); ++i) {
        sc::Object& hub = *ai->wheels[i];
        EXPECT_EQ(hub.parent()->name(), "Wheel" + std::to_string(i)) << "inside the wheel the physics places";
        EXPECT_NE(hub.find("Tyre"), nullptr) << "the tyre turns with it";
        // The inverse of the old rotation times the new one leaves the turn made in between. Over
        // 7 frames at 5 degrees that should be 35 degrees about the axle.
        const sc::Quat turned = before[i].inverse() * hub.localRotation();
        const sc::Quat expected = sc::Quat::angleAxis(game::AIcar::kWheelDegreesPerFrame * frames, sc::Vec3::right());
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is used: 1 means equal. The tolerance of 0.0001 allows about 1.6 degrees,
        // tight enough to notice one frame's 5 degrees too many or too few.
        EXPECT_NEAR(std::fabs(turned.x * expected.x + turned.y * expected.y + turned.z * expected.z +
                              turned.w * expected.w),
                    1.0f, 1e-4f)
            << "wheel " << i;
    }
}

class ArenaRivalWins : public ::testing::TestWithParam<int> {};

TEST_P(ArenaRivalWins, ARivalFinishingFirstFailsThePlayerOnce) {
    SceneWorld w;
    w.start(2, GetParam());
    ASSERT_TRUE(w.pressVsOk());
    sc::Text& position = *w.object(paths::kPositionText).get<sc::Text>();
    // The autopilot is never switched on, so the player stays on the grid and the rival is bound
    // to arrive first. The extra half second afterwards gives a second failure time to show up, if
    // one were counted.
    ASSERT_TRUE(w.runUntil([&] { return w.gm().failedtime() > 0; }, 90));
    w.runSeconds(0.5);
    EXPECT_EQ(position.text, "2nd");
    // One arrival, one failure: the second-chance offer, not the failure screen.
    EXPECT_EQ(w.gm().failedtime(), 1);
    EXPECT_TRUE(w.gm().rewardedpanel->activeSelf());
    EXPECT_FALSE(w.gm().levelfailedPanel->activeSelf());
}

// Level 1 ends with a "Finish" line, level 3 with a "finish2" line.
INSTANTIATE_TEST_SUITE_P(BothFinishKinds, ArenaRivalWins, ::testing::Values(1, 3));

TEST(ArenaVersus, APlayerWhoWinsStaysFirst) {
    SceneWorld w;
    w.start(2, 1);
    ASSERT_TRUE(w.pressVsOk());
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    ASSERT_TRUE(w.runUntil([&] { return w.gm().isCompleted; }, 90));
    EXPECT_EQ(w.object(paths::kPositionText).get<sc::Text>()->text, "1st");
    EXPECT_EQ(w.gm().failedtime(), 0);
}

// ---------------------------------------------------------------- the autopilot

game::RouteDriver& autopilotOf(SceneWorld& w) { return *w.car().get<game::RouteDriver>(); }

TEST(Autopilot, BoostsOnStraightRoadThroughTheNitroControlAndNeverIntoAJump) {
    SceneWorld w;
    w.start(1, 1);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    // autopilotOf dereferences the driver component without a check, so it is called after the
    // autopilot has been switched on, here as in the tests below.
    game::RouteDriver& driver = autopilotOf(w);
    auto& nitro = *w.car().get<game::VehicleNitro>();
    const int key = w.object(paths::kNitroButton).get<sc::KeyControl>()->key;
    // Three places have to agree on one key: the on-screen control, the driver and the car's
    // nitro. If they differed, the autopilot would hold a key that burns nothing.
    ASSERT_EQ(driver.nitroKey, key) << "the key the nitro control holds";
    ASSERT_EQ(nitro.key, key);

    // From a standing start on the long first straight it boosts, as a player holding the
    // nitro control does: the key is down, the nitro burns with all its effects.
    w.runSeconds(0.5);
    EXPECT_TRUE(driver.nitroHeld());
    EXPECT_TRUE(w.engine.input().keyHeld(key));
    EXPECT_TRUE(nitro.nitroInput);
    EXPECT_TRUE(w.object(paths::kNitroEffect).activeSelf());
    // Handed back, it lets go of the control at once.
    ASSERT_TRUE(game::setAutopilot(w.engine, false));
    // The key is released within one frame of handing back. The nitro's own input is given a
    // further 0.1 s to follow.
    w.engine.frame();
    EXPECT_FALSE(w.engine.input().keyHeld(key));
    w.runSeconds(0.1);
    EXPECT_FALSE(nitro.nitroInput);

    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    auto& contacts = *w.car().get<game::OverLapSphere>();
    scenetest::Outcome& outcome = w.watch();
    int takeOffs = 0;
    bool wasInAir = false, boostedAgain = false;
    ASSERT_TRUE(w.runUntil(
        [&] {
            // Counts a take-off just in the frame where the car goes from the ground into the air.
            // The old state is therefore compared before wasInAir is updated; swapping the two
            // steps would count nothing.
            if (contacts.inair && !wasInAir) {
                ++takeOffs;
                EXPECT_FALSE(nitro.nitroInput) << "let go before the lip, at " << w.gameTime() << " s";
            }
            wasInAir = contacts.inair;
            if (contacts.inair) {
                EXPECT_FALSE(driver.nitroHeld()) << "no boost in the air, at " << w.gameTime() << " s";
            }
            if (w.controller().brakeInput > 0) {
                EXPECT_FALSE(driver.nitroHeld()) << "no boost on the brake, at " << w.gameTime() << " s";
            }
            // Remembers that the nitro burned at any time after the autopilot was switched back
            // on. Without it the checks above would also pass for a driver that never boosts.
            boostedAgain |= nitro.nitroInput;
            return outcome.passed;
        },
        60));
    EXPECT_EQ(takeOffs, 1);
    EXPECT_TRUE(boostedAgain);
    EXPECT_EQ(driver.resets(), 0);
}

TEST(Autopilot, WaitsForTheStartLightsOfARace) {
    SceneWorld w;
    w.start(2, 1);
    ASSERT_TRUE(w.pressVsOk());
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    const sc::Vec3 grid = w.car().position();
    sc::Text& lights = *w.object(paths::kCountdownText).get<sc::Text>();
    // Height is left out of the distance, because the car may settle on its wheels while it waits
    // and that is not a jumped start.
    auto moved = [&] {
        sc::Vec3 d = w.car().position() - grid;
        return std::sqrt(d.x * d.x + d.z * d.z);
    };
    ASSERT_TRUE(w.runUntil([&] { return lights.text == "GO!"; }, 6));
    EXPECT_LT(moved(), 0.2f) << "no jumped start";
    EXPECT_FALSE(autopilotOf(w).nitroHeld());
    w.runSeconds(2);
    EXPECT_GT(moved(), 8) << "away on the green";
    EXPECT_EQ(autopilotOf(w).resets(), 0) << "standing on the grid is not being stuck";
}

// A wall across the road of the first straight, 30 m ahead of the spawn.
sc::Object& wallAcrossTheRoad(SceneWorld& w) {
    sc::Object& wall = w.engine.create("TestWall");
    // The box is 14 m wide, 3 m high and 1 m thick. Centred at 1.5 m it stands on height 0, and
    // its near face is at z 37.5, so a stopped car's centre lies beyond z 30 but short of that
    // face.
    wall.setPosition({0, 1.5f, 38});
    wall.add<sc::BoxCollider>(sc::Vec3{14, 3, 1});
    wall.setLayer(game::kTrackLayer);
    return wall;
}

TEST(Autopilot, PressesResetWhenTheCarMakesNoProgress) {
    SceneWorld w;
    w.start(1, 1);
    sc::Object& wall = wallAcrossTheRoad(w);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    game::RouteDriver& driver = autopilotOf(w);
    const sc::Vec3 spawn = w.gm().starPosition->position();
    // Both conditions are needed: the car is also at rest on the spawn point, so low speed alone
    // would end the wait before it has driven off.
    ASSERT_TRUE(w.runUntil([&] { return w.car().position().z > 30 && std::fabs(w.controller().speed()) < 0.3f; }, 10))
        << "the car stands at the wall";
    const double stopped = w.gameTime();
    ASSERT_TRUE(w.runUntil([&] { return driver.resets() > 0; }, 8));
    // A few seconds without progress, not a twitch.
    EXPECT_GE(w.gameTime() - stopped, driver.stuckSeconds - 1);
    EXPECT_LE(w.gameTime() - stopped, driver.stuckSeconds + 1);
    EXPECT_LT(distance(w.car().position(), spawn), 0.5f) << "back on the reset anchor, by the button";
    EXPECT_EQ(w.gm().failedtime(), 0);
    // With the way clear it carries on from there.
    w.engine.destroy(wall);
    scenetest::Outcome& outcome = w.watch();
    ASSERT_TRUE(w.runUntil([&] { return outcome.passed; }, 40));
    EXPECT_EQ(driver.resets(), 1);
}

TEST(Autopilot, PressesResetWhenTheCarLiesOnItsRoof) {
    SceneWorld w;
    w.start(1, 1);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    game::RouteDriver& driver = autopilotOf(w);
    w.runSeconds(1.5);
    // Rolled over onto its roof in the middle of the road.
    const sc::Vec3 at{0, 1.2f, w.car().position().z};
    // The turn is given to the object and to its physics body, so that the two agree before the
    // teleport. The spin is cleared last, or leftover rotation could roll the car back onto its
    // wheels and spoil the test.
    w.car().setRotation(sc::Quat::euler(0, 0, 180));
    w.body().moveRotation(w.car().rotation());
    w.teleport(at);
    w.body().setAngularVelocity({});
    const double rolled = w.gameTime();
    ASSERT_TRUE(w.runUntil(
        [&] {
            // The first 0.1 s is left out to give the driver time to notice the roll and let go of
            // the key. The check sits inside the wait's condition so that it is repeated for as
            // long as the car lies there.
            if (w.gameTime() - rolled > 0.1) {
                EXPECT_FALSE(driver.nitroHeld()) << "the nitro pushes a car on its roof along";
            }
            return driver.resets() > 0;
        },
        5));
    EXPECT_GE(w.gameTime() - rolled, driver.upsideDownSeconds - 0.05);
    EXPECT_LT(w.gameTime() - rolled, driver.upsideDownSeconds + 1);
    w.runSeconds(1);
    // The height of the car's up vector is the cosine of its tilt: 1 when level, -1 on its roof.
    // Above 0.9 means a tilt of less than about 26 degrees.
    EXPECT_GT(w.car().up().y, 0.9f) << "back on its wheels";
    scenetest::Outcome& outcome = w.watch();
    ASSERT_TRUE(w.runUntil([&] { return outcome.passed; }, 40));
    EXPECT_EQ(outcome.failures, 0);
}

TEST(Autopilot, PressesResetWhenTheCarFallsOffTheRoadBeforeItHitsTheNet) {
    SceneWorld w;
    w.start(1, 1);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    game::RouteDriver& driver = autopilotOf(w);
    w.runSeconds(1);
    // Over the edge of the first straight, heading out into the void.
    w.teleport({9, 0.9f, w.car().position().z});
    // The push goes sideways as well as forward, so the car cannot drift back over the road. The
    // reset has to come while it is still falling, as the zero failure count below shows.
    w.body().setVelocity({8, 0, 8});
    ASSERT_TRUE(w.runUntil([&] { return driver.resets() > 0; }, 4));
    EXPECT_LT(distance(w.car().position(), w.gm().starPosition->position()), 0.5f);
    EXPECT_EQ(w.gm().failedtime(), 0) << "reset before the fall ended the run";
    scenetest::Outcome& outcome = w.watch();
    ASSERT_TRUE(w.runUntil([&] { return outcome.passed; }, 40));
    EXPECT_EQ(outcome.failures, 0);
}

TEST(Autopilot, NeverPressesResetWhenAPlayerCouldNot) {
    SceneWorld w;
    w.start(1, 1);
    wallAcrossTheRoad(w);
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    game::RouteDriver& driver = autopilotOf(w);
    ASSERT_TRUE(w.runUntil([&] { return w.car().position().z > 30 && std::fabs(w.controller().speed()) < 0.3f; }, 10));
    // The failure's second-chance offer comes up over the controls.
    w.gm().Levelfailed();
    ASSERT_FALSE(w.button(paths::kResetButton).whyNotClickable().empty());
    // Twice the stuck time gives the driver ample chance to press reset by mistake.
    w.runSeconds(driver.stuckSeconds * 2);
    EXPECT_EQ(driver.resets(), 0);
    EXPECT_GT(w.car().position().z, 30) << "still at the wall";
}

// The rival of every race is on pace: alone it finishes behind the autopilot, but close
// enough that a player a quarter slower than the autopilot loses to it.
class VersusRace : public ::testing::TestWithParam<int> {};

TEST_P(VersusRace, TheRivalAloneFinishesCloseBehindTheAutopilot) {
    const int number = GetParam();
    // Seconds from the start ("GO!", the rival's release) to the line.
    auto race = [number](bool autopilot) {
        // Each run gets a world of its own, so the two times do not influence each other. Checks
        // in here are EXPECTs because the lambda returns a number, and an ASSERT can be used just
        // where nothing is returned.
        SceneWorld w;
        w.start(2, number);
        EXPECT_TRUE(w.pressVsOk());
        scenetest::Outcome& outcome = w.watch();
        if (autopilot) {
            EXPECT_TRUE(game::setAutopilot(w.engine, true));
        }
        sc::RigidBody& rival = *w.gm().activeLevel()->enemyCar->get<sc::RigidBody>();
        EXPECT_TRUE(w.runUntil([&] { return !rival.isKinematic(); }, 6));
        const double go = w.gameTime();
        // Alone on the track the rival's arrival is the player's failure.
        EXPECT_TRUE(w.runUntil([&] { return outcome.passed || outcome.failures > 0; }, kLevelBound));
        // Confirms that each run ended the expected way: the autopilot across the line, or the
        // rival's arrival failing a player who never moved. A mixed-up ending would make the two
        // times meaningless to compare.
        EXPECT_EQ(outcome.passed, autopilot);
        return (autopilot ? outcome.passedAt : w.gameTime()) - go;
    };
    const double player = race(true), rival = race(false);
    RecordProperty("autopilotSeconds", std::to_string(player));
    RecordProperty("rivalSeconds", std::to_string(rival));
    // Together the two bounds form a window. If the autopilot needs 60 s, the rival must take more
    // than 60 and less than 75.
    EXPECT_GT(rival, player) << "the autopilot wins";
    EXPECT_LT(rival, player * 1.25) << "a slow player loses";
}

// Levels 1 to 10, as the range excludes its end. The bounds are written out here and not taken
// from arenaLevelCount, so adding or removing a race means changing them.
INSTANTIATE_TEST_SUITE_P(EveryLevel, VersusRace, ::testing::Range(1, 11));

TEST(ArenaDeterminism, TheSameDriveEndsInTheSameStateBitForBit) {
    // Two separate worlds run the same 15 seconds, and the results are compared for exact
    // equality, with no tolerance. Anything that depends on real time, memory addresses or an
    // unseeded random number can show up here as a tiny difference.
    auto drive = [] {
        SceneWorld w;
        w.start(1, 2);
        game::setAutopilot(w.engine, true);
        w.runSeconds(15);
        return std::make_tuple(w.car().position(), w.car().rotation(), w.body().velocity(), w.gm().isPassed);
    };
    const auto a = drive();
    const auto b = drive();
    EXPECT_EQ(std::get<0>(a), std::get<0>(b));
    EXPECT_EQ(std::get<1>(a), std::get<1>(b));
    EXPECT_EQ(std::get<2>(a), std::get<2>(b));
    EXPECT_EQ(std::get<3>(a), std::get<3>(b));
}

// ---------------------------------------------------------------- every level can be won

class EveryArenaLevel : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EveryArenaLevel, IsWonByTheAutopilotWithTheDefaultCar) {
    const auto [mode, number] = GetParam();
    SceneWorld w;
    w.startItself(mode, number);
    // Makes sure the level asked for is the one being driven. In mode 4 the usual start swaps
    // numbers above 12 for another level, and then those tracks would go untested.
    ASSERT_EQ(w.gm().activeLevelNo, number - 1);
    ASSERT_EQ(w.gm().selectedCar, 0) << "the default car";
    const std::string name = w.levelDef(mode).name;
    if (mode == 2) {
        ASSERT_TRUE(w.pressVsOk());
    }
    scenetest::Outcome& outcome = w.watch();
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    const double start = w.gameTime();
    // A failure ends the wait as well, so a lost run is reported at once instead of after the full
    // 120 seconds. The two checks that follow tell which of the two endings it was.
    ASSERT_TRUE(w.runUntil([&] { return outcome.failures > 0 || outcome.passed; }, kLevelBound))
        << name << ": not across the finish after " << kLevelBound << " s";
    EXPECT_EQ(outcome.failures, 0) << name << ": no fall, no hazard and no rival ahead on the way";
    ASSERT_TRUE(outcome.passed) << name;
    if (mode == 2) {
        EXPECT_EQ(w.object(paths::kPositionText).get<sc::Text>()->text, "1st") << name;
    }
    // The controller's own completion, whatever the level's finish and number.
    ASSERT_TRUE(w.runUntil([&] { return outcome.completed; }, 10)) << name;
    EXPECT_EQ(outcome.failures, 0) << name;
    RecordProperty("simulatedSeconds", std::to_string(outcome.passedAt - start));
}

// A player who presses reset at every checkpoint they pass: the car stands at the
// checkpoint, and from there the autopilot still makes every jump and the finish. (Not the
// races: a reset hands the race to the rival, which proves nothing about the track.)
class EveryStuntLevel : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(EveryStuntLevel, CarriesOnFromEveryCheckpointAfterAReset) {
    const auto [mode, number] = GetParam();
    SceneWorld w;
    w.startItself(mode, number);
    const std::string name = w.levelDef(mode).name;
    scenetest::Outcome& outcome = w.watch();
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    // A reference to the button is kept because it is clicked from inside the wait's condition,
    // which drives the whole test: each time it is evaluated it looks for a new anchor and resets
    // there.
    sc::Button& reset = w.button(paths::kResetButton);
    std::vector<sc::Object*> resetAt;
    sc::Object* spawn = w.gm().starPosition.get();
    ASSERT_TRUE(w.runUntil(
        [&] {
            sc::Object* anchor = w.gm().starPosition.get();
            // An anchor already in the list is not reset at again. The anchor stays the same after
            // a reset, so without this the car would be put back without end and never reach the
            // next checkpoint.
            const bool fresh = std::find(resetAt.begin(), resetAt.end(), anchor) == resetAt.end();
            if (!outcome.passed && anchor != spawn && fresh) {
                resetAt.push_back(anchor);
                EXPECT_TRUE(reset.click()) << name << ": " << reset.whyNotClickable();
                EXPECT_LT(distance(w.car().position(), anchor->position()), 0.01f);
            }
            // Twice the usual time limit, 240 s, because the car has to start again from rest
            // after each reset.
            return outcome.failures > 0 || outcome.passed;
        },
        kLevelBound * 2))
        << name;
    EXPECT_EQ(outcome.failures, 0) << name << " after a reset at checkpoint " << resetAt.size();
    EXPECT_TRUE(outcome.passed) << name;
    // The expected number is counted from the level's definition, not from the scene. A checkpoint
    // the route drives past without touching leaves resetAt shorter and fails the test, even when
    // the finish is reached.
    size_t checkpoints = 0;
    for (const game::PieceDef& p : w.levelDef(mode).pieces)
        for (const game::PropDef& q : p.props) checkpoints += std::holds_alternative<game::CheckPointDef>(q.shape);
    EXPECT_EQ(resetAt.size(), checkpoints) << name << ": every checkpoint passed";
}

// Asks arenaLevelCount for the number of levels, so new levels are driven without editing the
// tests. With races false, mode 2 is left out.
std::vector<std::tuple<int, int>> everyLevel(bool races = true) {
    std::vector<std::tuple<int, int>> out;
    for (int mode = 1; mode <= 5; ++mode)
        for (int number = 1; number <= game::arenaLevelCount(mode); ++number)
            if (races || mode != 2) out.emplace_back(mode, number);
    return out;
}

INSTANTIATE_TEST_SUITE_P(AllModes, EveryArenaLevel, ::testing::ValuesIn(everyLevel()), levelName);
INSTANTIATE_TEST_SUITE_P(AllButTheRaces, EveryStuntLevel, ::testing::ValuesIn(everyLevel(false)), levelName);

}  // namespace
