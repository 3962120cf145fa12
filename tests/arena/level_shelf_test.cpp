// Arena levels built ahead and kept on the LevelShelf: a scene loaded again shows levels
// that are, object for object, what a fresh build makes, whether they were built ahead,
// shown before and kept, or built again after being played.
#include <cstdio>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "arena/ai_cartrigger.hpp"
#include "arena/levels_info.hpp"
#include "level/route_driver.hpp"
#include "arena_scene_world.hpp"
#include "level/check_point_script.hpp"
#include "timed/contact_binding.hpp"
#include "timed/timed_scene_world.hpp"
#include "platform/physics.hpp"
#include "scenes/level_shelf.hpp"

namespace {

using scenetest::SceneWorld;

std::string hex(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%a", static_cast<double>(v));
    return b;
}
std::string hex(sc::Vec3 v) { return hex(v.x) + "," + hex(v.y) + "," + hex(v.z); }
std::string hex(sc::Quat q) { return hex(q.x) + "," + hex(q.y) + "," + hex(q.z) + "," + hex(q.w); }
std::string pathOf(const sc::Object* o) { return o ? o->path() : "-"; }

// Every object of the running scene with what a level designer set on it: place, flags,
// look, components and their shapes, and where the level's references point.
std::vector<std::string> describeScene(sc::Engine& e) {
    std::vector<std::string> out;
    std::function<void(const sc::Object&)> walk = [&](const sc::Object& o) {
        std::string line = o.path() + " active=" + std::to_string(o.activeSelf()) + std::to_string(o.activeInHierarchy()) +
                           " tag=" + o.tag() + " layer=" + std::to_string(o.layer()) + " at " + hex(o.localPosition()) +
                           " " + hex(o.localRotation()) + " " + hex(o.localScale());
        if (o.visual)
            line += " visual " + std::to_string(int(o.visual->shape)) + " " + hex(o.visual->size) + " " +
                    hex(sc::Vec3{o.visual->color.r, o.visual->color.g, o.visual->color.b});
        for (const auto& c : o.components()) {
            line += std::string(" [") + typeid(*c).name() + (c->enabled() ? "" : " off");
            if (auto* col = dynamic_cast<const sc::Collider*>(c.get()))
                line += " kind " + std::to_string(int(col->kind())) + " trigger " + std::to_string(col->isTrigger()) +
                        " centre " + hex(col->center());
            if (auto* box = dynamic_cast<const sc::BoxCollider*>(c.get())) line += " size " + hex(box->size());
            if (auto* body = dynamic_cast<const sc::RigidBody*>(c.get()))
                line += " mass " + hex(body->mass()) + " kinematic " + std::to_string(body->isKinematic());
            if (auto* info = dynamic_cast<const game::LevelsInfo*>(c.get())) {
                line += " spawn " + pathOf(info->carSpawnPosition.get()) + " finish " + pathOf(info->finishpointcam.get()) +
                        " level " + pathOf(info->levelObject.get()) + " rival " + pathOf(info->enemyCar.get());
                for (const auto& cam : info->levelcamopos) line += " cam " + pathOf(cam.get());
            }
            if (auto* trigger = dynamic_cast<const game::AIcartrigger*>(c.get()))
                line += " text " + pathOf(trigger->positiontxt.get() ? &trigger->positiontxt.get()->object() : nullptr);
            if (auto* route = dynamic_cast<const game::LevelRoute*>(c.get()))
                line += " route " + std::to_string(route->waypoints.size()) + " played " + std::to_string(route->everActive());
            if (auto* cp = dynamic_cast<const game::CheckPointScript*>(c.get()))
                line += " path " + pathOf(cp->checkpointpath.get()) + " marker " + pathOf(cp->checkpointpos.get()) +
                        " respawn " + pathOf(cp->respawnPoint.get());
            if (auto* binding = dynamic_cast<const game::ContactBinding*>(c.get()))
                line += " binds " + binding->tag + " " + std::to_string(binding->onCollision) + " " + binding->description +
                        " " + std::to_string(static_cast<bool>(binding->call));
            if (auto* driver = dynamic_cast<const game::RouteDriver*>(c.get()))
                line += " driver " + std::to_string(driver->waypoints.size());
            line += "]";
        }
        out.push_back(std::move(line));
        for (const sc::Object* ch : o.children()) walk(*ch);
    };
    for (const sc::Object* r : e.roots()) walk(*r);
    return out;
}

// The scene as its load leaves it, before anything of it starts (the controller's start
// places the car and the cameras, which depends on the physics ticks of the frame).
std::vector<std::string> loaded(SceneWorld& w, int mode, int level) {
    w.prefs.setInt(game::keys::mode, mode);
    w.prefs.setInt(game::keys::levelNo(mode), level);
    w.prefs.setInt(game::keys::selectedVehicle, 1);
    game::Selections::selectedLevelNo = level;
    w.engine.scenes().load("mode" + std::to_string(mode));
    w.engine.frame();
    std::vector<std::string> scene = describeScene(w.engine);
    w.engine.frame();
    return scene;
}

// The scene as the first load of a fresh engine builds it.
std::vector<std::string> freshScene(int mode, int level) {
    SceneWorld fresh;
    return loaded(fresh, mode, level);
}

void expectSameScene(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "object " << i;
}

TEST(LevelShelf, AReloadedSceneShowsLevelsKeptAndPlayedAsAFreshBuildWould) {
    // Mode 2: every level has a rival wired to the scene's position text.
    for (int mode : {2, 4}) {
        SCOPED_TRACE(mode);
        // Built first: the controllers' process-wide instance is the last one registered.
        const std::vector<std::string> fresh1 = freshScene(mode, 1), fresh2 = freshScene(mode, 2);
        SceneWorld w;
        const std::vector<std::string> first = loaded(w, mode, 1);
        expectSameScene(first, fresh1);
        game::LevelShelf& shelf = game::LevelShelf::of(w.engine);

        // Play level 1 a while (the autopilot drives; boxes fly, checkpoints pass), then
        // load the scene again for level 2, and for level 1 once more.
        if (mode == 2) {
            ASSERT_TRUE(w.pressVsOk());
        }
        ASSERT_TRUE(game::setAutopilot(w.engine, true));
        w.runSeconds(12);
        const size_t levels = scenetest::content(mode)->levels.levels.size();
        const std::vector<std::string> second = loaded(w, mode, 2);
        EXPECT_EQ(shelf.size(), 0u) << "every level shown: the unplayed ones back in the scene";
        expectSameScene(second, fresh2);
        // A level switched on and off again behind the player's back (its hazards moved, its
        // rival woke) is not shown again: it is built afresh.
        sc::Object& other = *w.gm().levels[2]->levelObject;
        other.setActive(true);
        w.runSeconds(3);
        other.setActive(false);
        expectSameScene(loaded(w, mode, 1), first);

        // Through the menu and back: the levels wait on the shelf, out of the menu's scene.
        w.engine.scenes().load("MainMenu");
        w.engine.runFrames(2);
        EXPECT_EQ(w.engine.roots().size(), 1u) << "the menu's scene holds only its own";
        EXPECT_EQ(shelf.size(), levels - 1) << "all but the one played";
        expectSameScene(loaded(w, mode, 1), first);
    }
}

TEST(LevelShelf, StockedLevelsAreBuiltAheadInQuietFramesOnly) {
    const std::vector<std::string> fresh = freshScene(3, 4);
    SceneWorld w;
    game::LevelShelf& shelf = game::LevelShelf::of(w.engine);
    game::stockArenaLevels(w.engine, 3, scenetest::content(3));
    w.engine.scenes().load("MainMenu");
    w.engine.frame();  // the load
    w.engine.frame();  // the starts
    EXPECT_EQ(shelf.size(), 0u) << "nothing built in the frame of a load or the one after it";
    const size_t levels = scenetest::content(3)->levels.levels.size();
    w.engine.runFrames(static_cast<int>(levels) + 5);
    EXPECT_EQ(shelf.size(), levels) << "one a frame, then nothing more";
    EXPECT_EQ(w.engine.roots().size(), 1u) << "out of the menu's scene";
    // The scene takes them all and builds none; they are what a fresh build makes.
    const std::vector<std::string> scene = loaded(w, 3, 4);
    EXPECT_EQ(shelf.size(), 0u);
    expectSameScene(scene, fresh);
}

TEST(LevelShelf, AContentPutTogetherByHandIsNeverShelved) {
    SceneWorld w;
    auto content = std::make_shared<game::ArenaContent>(*scenetest::content(1));
    content->id = 0;
    w.engine.scenes().add("handmade", [content](sc::Engine& e) { game::buildArenaScene(e, 1, *content); });
    w.prefs.setInt(game::keys::mode, 1);
    w.engine.scenes().load("handmade");
    w.engine.runFrames(2);
    w.engine.scenes().load("MainMenu");
    w.engine.runFrames(2);
    EXPECT_EQ(game::LevelShelf::of(w.engine).size(), 0u);
}

// A timed level's scene as its load leaves it, before anything of it starts.
std::vector<std::string> loadedTimed(timedtest::TimedSceneWorld& w, int level) {
    w.prefs.setInt(game::keys::level, level);
    w.engine.scenes().load("GamePlay");
    w.engine.frame();
    std::vector<std::string> scene = describeScene(w.engine);
    w.engine.frame();
    return scene;
}

TEST(LevelShelf, ATimedLevelBuiltAheadIsTheLevelAFreshLoadBuildsWiredToItsController) {
    std::vector<std::string> fresh7, fresh8;
    {
        timedtest::TimedSceneWorld w;
        fresh7 = loadedTimed(w, 7);
    }
    {
        timedtest::TimedSceneWorld w;
        fresh8 = loadedTimed(w, 8);
    }
    timedtest::TimedSceneWorld w;
    game::LevelShelf& shelf = game::LevelShelf::of(w.engine);
    game::stockTimedLevels(w.engine, timedtest::content());
    w.load("MainMenu");
    w.engine.runFrames(25);
    ASSERT_EQ(shelf.size(), 20u);
    expectSameScene(loadedTimed(w, 7), fresh7);
    EXPECT_EQ(shelf.size(), 19u) << "the level shown is played: it goes with its scene";
    ASSERT_TRUE(game::setAutopilot(w.engine, true));
    w.engine.advance(8);
    EXPECT_EQ(shelf.size(), 20u) << "built again ahead while level 7 plays";
    expectSameScene(loadedTimed(w, 8), fresh8);
    w.engine.advance(1);
    expectSameScene(loadedTimed(w, 7), fresh7);
}

}  // namespace
