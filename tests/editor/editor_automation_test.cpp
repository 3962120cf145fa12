// A level built from nothing through the automation interface: MY LEVELS' NEW, pieces
// and props put in by editor commands, a test drive the autopilot takes to the finish
// (which sets the author time), a save, and a play of it from MY LEVELS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "automation_server.hpp"
#include "editor/level_workshop.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "prefs/temp_dir.hpp"
#include "host/game_host.hpp"

namespace {

using sc::Json;

class EditorAutomation : public testing::Test {
protected:
    EditorAutomation() {
        game::GameOptions o;
        o.contentDir = STUNTCAR_DATA_DIR;
        o.dataDir = dir.path();
        o.prefsOverride = &prefs;
        o.fakeClockStart = sc::SystemTime{std::chrono::seconds{1718463845}};
        o.culture = "en-US";
        o.startScene = "MainMenu";
        host = std::make_unique<game::GameHost>(std::move(o));
        host->start();
        server = std::make_unique<app::AutomationServer>(*host);
    }
    Json ok(const Json& request) {
        Json reply = Json::parse(server->handleLine(request.dump()));
        EXPECT_EQ(reply["ok"], true) << request.dump() << " -> " << reply.dump();
        return reply;
    }
    void tap(const std::string& path) {
        ok({{"cmd", "tap"}, {"path", path}});
        ok({{"cmd", "frames"}, {"n", 2}});
    }

    sc::test::TempDir dir;
    sc::MemoryPrefs prefs;
    std::unique_ptr<game::GameHost> host;
    std::unique_ptr<app::AutomationServer> server;
};

TEST_F(EditorAutomation, ALevelBuiltFromNothingIsDrivenSavedAndPlayedFromMyLevels) {
    tap("Canvas/MainMenuPanel/MyLevelsButton");
    EXPECT_EQ(ok({{"cmd", "scene"}})["scene"], "MyLevels");
    tap("Canvas/MyLevelsPanel/NewButton");
    EXPECT_EQ(ok({{"cmd", "scene"}})["scene"], "LevelEditor");

    // Nothing but a start and a finish to begin with; everything else by command.
    Json state = ok({{"cmd", "editor.state"}});
    ASSERT_EQ(state["level"]["pieces"].size(), 2u);
    ok({{"cmd", "editor.set"}, {"piece", 0}, {"field", "length"}, {"value", 70}});
    ok({{"cmd", "editor.addProp"}, {"piece", 0}, {"type", "star"}, {"at", 40}});
    ok({{"cmd", "editor.insert"}, {"at", 1}, {"jump", true}});
    ok({{"cmd", "editor.addProp"}, {"piece", 3}, {"type", "checkPoint"}, {"at", 30}});
    ok({{"cmd", "editor.insert"}, {"at", 4}, {"type", "turn"}});
    ok({{"cmd", "editor.set"}, {"piece", 4}, {"field", "angle"}, {"value", -50}});
    ok({{"cmd", "editor.insert"},
        {"at", 5},
        {"piece", {{"type", "straight"}, {"length", 50}, {"props", {{{"type", "box"}, {"at", 20}, {"offset", 3}}}}}}});
    ok({{"cmd", "editor.set"}, {"field", "sky"}, {"value", "Sunset"}});
    state = ok({{"cmd", "editor.state"}});
    ASSERT_TRUE(state["checks"].empty()) << state["checks"].dump();
    EXPECT_EQ(state["undo"], 8) << "one step for each edit";

    // The autopilot takes it to the finish: the author time and medals are set.
    ok({{"cmd", "editor.testDrive"}, {"autopilot", true}});
    for (int i = 0; i < 120 && !ok({{"cmd", "editor.state"}}).contains("lastDrive"); ++i)
        ok({{"cmd", "advance"}, {"seconds", 1}});
    state = ok({{"cmd", "editor.state"}});
    ASSERT_TRUE(state.contains("lastDrive")) << state.dump();
    ASSERT_EQ(state["lastDrive"]["finished"], true) << state["lastDrive"].dump();
    const double authorTime = state["lastDrive"]["time"];
    ok({{"cmd", "editor.stopDrive"}});
    state = ok({{"cmd", "editor.state"}});
    EXPECT_EQ(state["driving"], false);
    ASSERT_TRUE(state["level"].contains("author"));
    EXPECT_NEAR(state["level"]["author"]["time"].get<double>(), authorTime, 1e-4);
    EXPECT_NEAR(state["level"]["author"]["medals"]["bronze"].get<double>(), authorTime * 1.6, 0.006);

    ok({{"cmd", "editor.save"}, {"name", "Built By Robot"}});
    EXPECT_EQ(ok({{"cmd", "levels.list"}})["names"], Json::array({"Built By Robot"}));
    const auto saved = game::readUserLevel(dir.path() / "levels" / "Built By Robot.json", 6);
    ASSERT_TRUE(saved.author);
    EXPECT_FALSE(saved.author->path.empty()) << "the author's run is kept with the level";

    // Back on MY LEVELS it is there to play; the autopilot plays it to the finish.
    tap("Canvas/TopBar/BackButton");
    EXPECT_EQ(ok({{"cmd", "scene"}})["scene"], "MyLevels");
    EXPECT_EQ(ok({{"cmd", "find"}, {"path", "Canvas/MyLevelsPanel/List/Row0/Label"}})["text"]["text"], "Built By Robot");
    tap("Canvas/MyLevelsPanel/List/Row0");
    tap("Canvas/MyLevelsPanel/PlayButton");
    EXPECT_EQ(ok({{"cmd", "scene"}})["scene"], "PlayLevel");
    ok({{"cmd", "autopilot"}, {"on", true}});
    Json play;
    for (int i = 0; i < 120; ++i) {
        play = ok({{"cmd", "play.state"}});
        if (play.contains("result")) break;
        ok({{"cmd", "advance"}, {"seconds", 1}});
    }
    ASSERT_TRUE(play.contains("result")) << play.dump();
    EXPECT_EQ(play["result"]["finished"], true) << play.dump();
    EXPECT_EQ(play["name"], "Built By Robot");
}

}  // namespace
