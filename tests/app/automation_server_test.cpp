// The automation interface driven in process: one request line in, one reply line out.
#include "automation_server.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "iso_time.hpp"
#include "test_scene.hpp"

namespace {

using sc::Json;
using sc::test::TestGame;

// Drives the automation server in process and checks both the reply and the state of the game
// behind it. Requests go in as text through handleLine, and ok() and refused() wrap that path with
// the expected outcome. A test gets a fresh game and server, but inside one test the state carries
// over from request to request, so the order of the calls matters. The tests that need another
// frame time or the real clock build their own game and pass parsed requests to handle() instead.
class Automation : public testing::Test {
protected:
    // dump() without an indent gives one line, since newlines inside texts are escaped, so a
    // request built as Json fits the one-line protocol whatever it holds.
    Json call(const Json& request) { return Json::parse(server.handleLine(request.dump())); }
    // Takes raw text, for lines that are malformed or whose exact spelling matters. A blank line
    // cannot go through here: its reply is an empty string, which does not parse as JSON.
    Json callLine(const std::string& line) { return Json::parse(server.handleLine(line)); }
    // A request that must succeed; the error is shown when it does not.
    Json ok(const Json& request) {
        Json reply = call(request);
        // EXPECT, not ASSERT, because the method returns a value. After a failure the caller still
        // gets the error reply and goes on with it, so later checks in the same test may fail as a
        // consequence.
        EXPECT_EQ(reply["ok"], true) << request.dump() << " -> " << reply.dump();
        return reply;
    }
    // Returns the error text so that a caller can search it for the part it cares about. Callers
    // that ignore the result check just that the request was refused.
    std::string refused(const Json& request) {
        Json reply = call(request);
        EXPECT_EQ(reply["ok"], false) << request.dump() << " -> " << reply.dump();
        EXPECT_TRUE(reply["error"].is_string()) << reply.dump();
        return reply.value("error", "");
    }

    // Declared before the server, which is built from the game's host: members are built in this
    // order and destroyed in reverse, so the host outlives the server.
    TestGame game;
    app::AutomationServer server{*game.host};
};

TEST_F(Automation, BadRequestsGetAnErrorReplyAndTheSessionGoesOn) {
    struct Case {
        std::string line;
        std::string error;
    };
    // The cases go from the outside in: text that does not parse, JSON that is not an object, a
    // missing or mistyped command, an unknown command, then the fields of a known one. Each error
    // is a fragment looked up in the full message, so the wording around it may change.
    const Case cases[] = {
        {"this is not json", "not valid JSON"},
        {"{\"cmd\":\"scene\"", "not valid JSON"},
        {"[1,2]", "must be a JSON object"},
        {"\"scene\"", "must be a JSON object"},
        {"{}", "missing field 'cmd'"},
        {"{\"cmd\":5}", "field 'cmd' must be a string"},
        {"{\"cmd\":\"fly\"}", "unknown command 'fly'"},
        {"{\"cmd\":\"find\",\"path\":\"Canvas/Nope\"}", "no object at path 'Canvas/Nope'"},
        {"{\"cmd\":\"find\"}", "missing field 'path'"},
        {"{\"cmd\":\"find\",\"path\":7}", "field 'path' must be a string"},
        {"{\"cmd\":\"frames\",\"n\":-1}", "field 'n' must be an integer"},
        {"{\"cmd\":\"frames\",\"n\":2.5}", "field 'n' must be an integer"},
    };
    for (const Case& c : cases) {
        const Json reply = callLine(c.line);
        EXPECT_EQ(reply["ok"], false) << c.line;
        EXPECT_NE(reply.value("error", "").find(c.error), std::string::npos) << c.line << " -> " << reply.dump();
        // None of these requests carries an id, so there is nothing to echo and the two fields are
        // the whole reply.
        EXPECT_EQ(reply.size(), 2u) << "an error reply holds ok and error only: " << reply.dump();
    }
    EXPECT_EQ(server.handleLine(""), "");
    EXPECT_EQ(server.handleLine("   \r"), "") << "a blank line is not a request";
    EXPECT_EQ(ok({{"cmd", "scene"}})["scene"], sc::test::kTestScene) << "the session survived";
    // The count is already 1 when a test begins, because the test game has run one frame by then;
    // 1 therefore means that no request added any.
    EXPECT_EQ(game.engine().time().frameCount(), 1u) << "no bad request ran a frame";
}

TEST_F(Automation, ADeeplyNestedRequestIsRefusedAndTheSessionGoesOn) {
    // The lines below reach the limit in different ways: a known command, an unknown one, an
    // object around 65 arrays (67 levels in all), and brackets that are not closed at all. All
    // must give the depth error, so depth is judged before the command name and before the missing
    // end is reported.
    const std::string nest(100000, '[');
    const std::string close(100000, ']');
    for (const std::string& line : {R"({"cmd":"scene","id":)" + nest + close + "}",
                                    R"({"cmd":"no-such-command","id":)" + nest + close + "}",
                                    R"({"cmd":"scene","id":{"a":)" + std::string(65, '[') + std::string(65, ']') + "}}",
                                    nest}) {
        const Json reply = callLine(line);
        EXPECT_EQ(reply["ok"], false);
        EXPECT_NE(reply["error"].get<std::string>().find("more than 64 deep"), std::string::npos) << reply;
        // The first three lines do carry an id, but a request refused for its depth is answered
        // without it.
        EXPECT_FALSE(reply.contains("id"));
    }
    // Brackets inside texts are only text, and 64 levels are still fine.
    EXPECT_EQ(call({{"cmd", "scene"}, {"id", std::string(500, '[')}})["ok"], true);
    // The exact limit: the request object is one level and the 63 arrays make 64.
    EXPECT_EQ(callLine(R"({"cmd":"scene","id":)" + std::string(63, '[') + std::string(63, ']') + "}")["ok"], true);
}

TEST_F(Automation, TheIdIsEchoedAndOkComesFirst) {
    const std::string line = server.handleLine(R"({"cmd":"scene","id":7})");
    // rfind with position 0 can match at the start alone, so this is a prefix test. It looks at
    // the raw line because the order of the fields is what is being checked.
    EXPECT_EQ(line.rfind(R"({"ok":true,"id":7,)", 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one reply is one line";

    // An id may be any JSON value, here a text, a number and an object, and must come back
    // unchanged in type and content.
    for (const Json& id : {Json("abc"), Json(3), Json({{"n", 1}})}) {
        EXPECT_EQ(call({{"cmd", "scene"}, {"id", id}})["id"], id);
        EXPECT_EQ(call({{"cmd", "nope"}, {"id", id}})["id"], id) << "errors carry the id too";
    }
    EXPECT_FALSE(call({{"cmd", "scene"}}).contains("id"));
}

TEST_F(Automation, SceneAndLoadByNameAndBuildIndex) {
    Json scene = ok({{"cmd", "scene"}});
    EXPECT_EQ(scene["scene"], sc::test::kTestScene);
    // Build indices count from 0, so 10 + 3 scenes take 0 to 12 and the test scene is the last of
    // 14.
    EXPECT_EQ(scene["index"], 13) << "registered after the game's ten scenes and the three of the player's levels";
    EXPECT_EQ(scene["scenes"].size(), 14u);
    EXPECT_EQ(scene["scenes"][0], "Boot");

    Json loaded = ok({{"cmd", "load"}, {"scene", "MainMenu"}});
    EXPECT_EQ(loaded["scene"], "MainMenu");
    EXPECT_EQ(loaded["index"], 2);
    // The command runs the frame itself: a caller finds the new scene active as soon as the reply
    // arrives.
    EXPECT_EQ(loaded["frames"], 1) << "the frame at whose end the scene is built";
    EXPECT_EQ(game.engine().scenes().activeName(), "MainMenu");

    loaded = ok({{"cmd", "load"}, {"scene", 13}});
    EXPECT_EQ(loaded["scene"], sc::test::kTestScene);
    EXPECT_NE(game.engine().find("Canvas/Menu/Play"), nullptr) << "the scene was built again";

    EXPECT_NE(refused({{"cmd", "load"}, {"scene", "Nowhere"}}).find("no scene named 'Nowhere'"), std::string::npos);
    // 14 is the number of scenes and so the first index past the end; -1 tests the other side of
    // the range.
    EXPECT_NE(refused({{"cmd", "load"}, {"scene", 14}}).find("from 0 to 13"), std::string::npos);
    EXPECT_NE(refused({{"cmd", "load"}, {"scene", -1}}).find("from 0 to 13"), std::string::npos);
    // A boolean is neither a name nor an index and must not be taken as scene 1.
    refused({{"cmd", "load"}, {"scene", true}});
    refused({{"cmd", "load"}});
    EXPECT_EQ(ok({{"cmd", "scene"}})["scene"], sc::test::kTestScene) << "a refused load changes nothing";
}

TEST(AutomationAdvance, RunsFramesOfTheFixedFrameTime) {
    struct Case {
        float frameTime;
        double seconds;
        int frames;
    };
    // Time is rounded up to whole frames: 0.01 s at 0.05 s a frame still runs one, while 0 s runs
    // none. As a float, 1/60 is slightly above the exact fraction, so 1 s comes to a little under
    // 60 frames and rounds up to 60.
    const Case cases[] = {{1.0f / 60, 1.0, 60}, {1.0f / 60, 0.5, 30}, {0.05f, 1.0, 20}, {0.05f, 0.01, 1}, {0.05f, 0, 0}};
    for (const Case& c : cases) {
        TestGame game(c.frameTime);
        app::AutomationServer server(*game.host);
        // The clock is not at zero here, as the new game has already run a frame, so the
        // difference is measured.
        const double before = game.engine().time().unscaledTime();
        const Json reply = server.handle({{"cmd", "advance"}, {"seconds", c.seconds}});
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_EQ(reply["frames"], c.frames) << c.frameTime << " s frames for " << c.seconds << " s";
        // The float frame time is widened to double before multiplying, because the clock moves by
        // the float's value and not by the exact fraction. The tolerance takes up the rounding of
        // the sum.
        EXPECT_NEAR(game.engine().time().unscaledTime() - before, c.frames * double(c.frameTime), 1e-6);
        EXPECT_DOUBLE_EQ(reply["realTime"].get<double>(), game.engine().time().unscaledTime());
    }
}

TEST_F(Automation, AdvanceAndFramesRefuseBadLengths) {
    // The right type is not enough: 1e9 is a number but beyond the longest advance allowed. A
    // negative length, a text and null are refused as well.
    for (const Json& seconds : {Json(-1), Json("1"), Json(1e9), Json(nullptr)})
        refused({{"cmd", "advance"}, {"seconds", seconds}});
    // A valid integer that is refused for its size alone, so a single request cannot keep the
    // session busy for millions of frames.
    refused({{"cmd", "frames"}, {"n", 20'000'000}});
    EXPECT_EQ(game.engine().time().frameCount(), 1u);

    Json reply = ok({{"cmd", "frames"}, {"n", 5}});
    EXPECT_EQ(reply["frames"], 5);
    // The one frame from the start plus the five asked for; the refused requests added none.
    EXPECT_EQ(game.engine().time().frameCount(), 6u);
}

TEST_F(Automation, WaitRunsFramesUntilItsConditionHoldsOrTimeIsUp) {
    Json reply = ok({{"cmd", "wait"}, {"path", "Canvas/Menu/Play"}, {"clickable", true}, {"seconds", 5}});
    EXPECT_EQ(reply["met"], true);
    EXPECT_EQ(reply["frames"], 0) << "a condition that holds already runs no frame";
    EXPECT_EQ(ok({{"cmd", "wait"}, {"scene", sc::test::kTestScene}, {"seconds", 1}})["met"], true);

    reply = ok({{"cmd", "wait"}, {"path", "Canvas/Hidden"}, {"active", true}, {"seconds", 0.5}});
    EXPECT_EQ(reply["met"], false);
    // At 1/60 s a frame, 0.5 s is 30 frames. Running out of time is a normal reply with met false
    // and not an error, so ok() is the right helper here.
    EXPECT_EQ(reply["frames"], 30) << "time up after 0.5 s of real time";
    EXPECT_EQ(ok({{"cmd", "wait"}, {"path", "Canvas/Hidden"}, {"active", false}, {"seconds", 1}})["met"], true);
    // Waiting for false is a condition of its own: the button is there but its group blocks
    // touches, so this holds at once.
    EXPECT_EQ(ok({{"cmd", "wait"}, {"path", "Canvas/Blocked/Behind"}, {"clickable", false}, {"seconds", 1}})["met"],
              true);
    EXPECT_EQ(ok({{"cmd", "wait"}, {"path", "Canvas/Nope"}, {"active", false}, {"seconds", 1}})["met"], true)
        << "an object that is not there is not active";

    // The condition turns true part way: a load asked for now happens at the end of a frame.
    game.engine().scenes().load("MainMenu");
    // The load above is still pending when the wait begins, so the first look at the condition
    // fails. One frame carries out the load and the second look succeeds.
    reply = ok({{"cmd", "wait"}, {"scene", "MainMenu"}, {"seconds", 2}});
    EXPECT_EQ(reply["met"], true);
    EXPECT_EQ(reply["frames"], 1);

    const uint64_t frames = game.engine().time().frameCount();
    // A wait needs a time limit and exactly one condition: a scene, or a path with either active
    // or clickable. The list breaks this by leaving parts out, by combining them and by wrong
    // types or lengths. An unknown scene is refused at once instead of being waited for until time
    // is up.
    const Json bad[] = {
        {{"cmd", "wait"}, {"scene", "MainMenu"}},
        {{"cmd", "wait"}, {"seconds", 1}},
        {{"cmd", "wait"}, {"scene", "MainMenu"}, {"path", "Canvas"}, {"active", true}, {"seconds", 1}},
        {{"cmd", "wait"}, {"path", "Canvas"}, {"seconds", 1}},
        {{"cmd", "wait"}, {"path", "Canvas"}, {"active", true}, {"clickable", true}, {"seconds", 1}},
        {{"cmd", "wait"}, {"path", "Canvas"}, {"active", "yes"}, {"seconds", 1}},
        {{"cmd", "wait"}, {"scene", "Nowhere"}, {"seconds", 1}},
        {{"cmd", "wait"}, {"scene", "MainMenu"}, {"seconds", -1}},
        {{"cmd", "wait"}, {"scene", "MainMenu"}, {"seconds", 1e9}},
    };
    for (const Json& request : bad) refused(request);
    // Compared with the count taken just before the list, since the waits above have run frames of
    // their own.
    EXPECT_EQ(game.engine().time().frameCount(), frames) << "a refused wait runs no frame";
}

TEST_F(Automation, TapRunsTheListenersOfALiveButtonOnce) {
    Json reply = ok({{"cmd", "tap"}, {"path", "Canvas/Menu/Play"}});
    // The listener has run by the time the reply is returned, so the effect can be checked without
    // running a frame first.
    EXPECT_EQ(game.probe.plays, 1);
    EXPECT_EQ(reply["path"], "Canvas/Menu/Play");
    EXPECT_EQ(reply["listeners"], Json::array({"Test.Play"}));
    EXPECT_EQ(game.engine().time().frameCount(), 1u) << "a tap runs no frame";
    ok({{"cmd", "tap"}, {"path", "Canvas/Menu/Play"}});
    EXPECT_EQ(game.probe.plays, 2);
}

TEST_F(Automation, TapIsRefusedWhereAPlayerCouldNotPress) {
    struct Case {
        const char* path;
        const char* error;
    };
    // One case for each reason a press can fail: the button's own flags, a hidden parent, a group
    // that blocks touches, an object without a button and a path that leads nowhere. The messages
    // differ so that a script can tell these apart.
    const Case cases[] = {
        {"Canvas/Menu/Locked", "not interactable"},
        {"Canvas/Menu/Off", "is disabled"},
        {"Canvas/Hidden/Secret", "not active in the hierarchy"},
        {"Canvas/Blocked/Behind", "the group 'Canvas/Blocked' does not take touches"},
        {"Canvas/Menu/Title", "has no Button"},
        {"Canvas/Menu/Missing", "no object at path"},
    };
    for (const Case& c : cases) {
        const std::string error = refused({{"cmd", "tap"}, {"path", c.path}});
        EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    }
    EXPECT_EQ(game.probe.plays, 0) << "no refused tap ran a listener";

    // Only the parent is switched on. The button's own active flag was set all along, so this
    // alone makes it pressable, and it shares the listener that counts plays.
    game.engine().find("Canvas/Hidden")->setActive(true);
    ok({{"cmd", "tap"}, {"path", "Canvas/Hidden/Secret"}});
    EXPECT_EQ(game.probe.plays, 1) << "the same button once its panel is shown";
}

// The level list of the menu: levels scrolled out of view cannot be tapped until a drag
// brings them in.
TEST_F(Automation, ScrollDragsAListAndTapFollowsWhatIsInView) {
    ok({{"cmd", "load"}, {"scene", "MainMenu"}});
    const std::string list = "Canvas/LevelSelectionPanel/LevelScroll";
    const std::string level15 = list + "/Viewport/Content/Level15";
    // The list exists in the scene but its panel is not shown yet, and a drag is held to the same
    // rule as a tap: what is hidden cannot be touched.
    EXPECT_NE(refused({{"cmd", "scroll"}, {"path", list}, {"dx", -100}}).find("not active in the hierarchy"),
              std::string::npos);
    // The panels are switched directly, which brings up the level list without walking through the
    // menu's own buttons.
    game.engine().find("Canvas/MainMenuPanel")->setActive(false);
    game.engine().find("Canvas/LevelSelectionPanel")->setActive(true);
    game.engine().find("Canvas/LevelSelectionPanel/TipDialogue")->setActive(false);
    EXPECT_NE(refused({{"cmd", "tap"}, {"path", level15}}).find("off screen"), std::string::npos);

    // Far more than the list can move, so the position stops at its end, 1.0. A negative dx drags
    // the content to the left and brings the later levels in.
    Json reply = ok({{"cmd", "scroll"}, {"path", list}, {"dx", -100000}});
    EXPECT_EQ(reply["horizontalPosition"], 1.0);
    EXPECT_EQ(reply["verticalPosition"], 1.0) << "a horizontal list does not move vertically";
    Json found = ok({{"cmd", "find"}, {"path", level15}});
    EXPECT_EQ(found["button"].value("whyNotClickable", ""), "") << found.dump();
    found = ok({{"cmd", "find"}, {"path", list + "/Viewport/Content/Level1"}});
    // The view has moved on, so the first level is now the one that cannot be tapped.
    EXPECT_NE(found["button"].value("whyNotClickable", "").find("off screen"), std::string::npos) << found.dump();
    // Half of the way back from the end, 1.0 to 0.5, takes 735 units, so the whole range is 1470.
    // It also shows that the excess of the earlier drag was dropped: otherwise this one would have
    // been lost in it.
    EXPECT_EQ(ok({{"cmd", "scroll"}, {"path", list}, {"dx", 735}})["horizontalPosition"], 0.5);

    EXPECT_NE(refused({{"cmd", "scroll"}, {"path", "Canvas/MainMenuPanel/PlayButton"}}).find("has no ScrollView"),
              std::string::npos);
    EXPECT_NE(refused({{"cmd", "scroll"}, {"path", list}, {"dx", "far"}}).find("dx"), std::string::npos);
    // The earlier 100000 was accepted and stopped at the end, but a distance of 1e9 is over the
    // limit and is an error.
    EXPECT_NE(refused({{"cmd", "scroll"}, {"path", list}, {"dx", 1e9}}).find("dx"), std::string::npos);
}

TEST_F(Automation, KeyPressesReachTheGameFromTheNextFrame) {
    Json reply = ok({{"cmd", "key"}, {"code", 27}, {"state", "down"}});
    EXPECT_EQ(reply["code"], 27);
    // The press is only recorded at this point; the game sees it when the next frame runs.
    EXPECT_EQ(game.probe.backKeys, 0);
    ok({{"cmd", "frames"}, {"n", 3}});
    // Of the three frames, just the first sees the key go down. The other two see it held, which
    // must not count as another press.
    EXPECT_EQ(game.probe.backKeys, 1) << "down once, then held";
    EXPECT_TRUE(game.engine().input().keyHeld(sc::key::Escape));
    // The release uses the name where the press used the number 27. Both mean the same key, so the
    // held state ends.
    ok({{"cmd", "key"}, {"code", "Escape"}, {"state", "up"}});
    ok({{"cmd", "frames"}, {"n", 1}});
    EXPECT_FALSE(game.engine().input().keyHeld(sc::key::Escape));

    // Names are turned into codes and the reply gives the code. A letter may be written in lower
    // case.
    EXPECT_EQ(ok({{"cmd", "key"}, {"code", "UpArrow"}, {"state", "down"}})["code"], sc::key::UpArrow);
    EXPECT_EQ(ok({{"cmd", "key"}, {"code", "w"}, {"state", "down"}})["code"], sc::key::W);
    EXPECT_EQ(ok({{"cmd", "key"}, {"code", "PadA"}, {"state", "down"}})["code"], sc::key::PadA);
    EXPECT_EQ(ok({{"cmd", "key"}, {"code", "F1"}, {"state", "down"}})["code"], sc::key::F1);
    refused({{"cmd", "key"}, {"code", 512}, {"state", "down"}});
    refused({{"cmd", "key"}, {"code", "Hyperdrive"}, {"state", "down"}});
    refused({{"cmd", "key"}, {"code", 27}, {"state", "sideways"}});
    refused({{"cmd", "key"}, {"state", "down"}});
}

TEST_F(Automation, FindDescribesAnObjectAndItsUiElements) {
    Json car = ok({{"cmd", "find"}, {"path", "World/Car"}});
    EXPECT_EQ(car["name"], "Car");
    EXPECT_EQ(car["position"], Json::array({1, 2, 3}));
    // Rotation is given as angles in degrees, here a quarter turn about the second axis. It is
    // compared with a tolerance, unlike the position.
    EXPECT_NEAR(car["rotation"][1].get<double>(), 90, 1e-3);
    EXPECT_NEAR(car["rotation"][0].get<double>(), 0, 1e-3);
    EXPECT_EQ(car["activeInHierarchy"], true);
    // An object of the world has no place on the screen, so the field is left out and not sent as
    // null.
    EXPECT_FALSE(car.contains("rect"));

    Json play = ok({{"cmd", "find"}, {"path", "Canvas/Menu/Play"}});
    EXPECT_EQ(play["text"]["text"], "Play");
    EXPECT_EQ(play["button"]["interactable"], true);
    EXPECT_EQ(play["button"]["clickable"], true);
    EXPECT_EQ(play["button"]["listeners"], Json::array({"Test.Play"}));
    // One object can hold several elements: the button and its label sit on the same object, and
    // each has its own entry in the reply.
    EXPECT_EQ(play["ui"], Json::array({"button", "text"}));

    Json locked = ok({{"cmd", "find"}, {"path", "Canvas/Menu/Locked"}});
    EXPECT_EQ(locked["button"]["interactable"], false);
    EXPECT_NE(locked["button"].value("whyNotClickable", "").find("not interactable"), std::string::npos);

    EXPECT_EQ(ok({{"cmd", "find"}, {"path", "Canvas/Menu/Volume"}})["slider"]["value"], 0.25);
    Json menu = ok({{"cmd", "find"}, {"path", "Canvas/Menu"}});
    // Widened to double, the float 0.1 would read 0.10000000149011612 and not equal 0.1. The exact
    // comparison holds because the reply carries the shortest decimal that stands for the float.
    EXPECT_EQ(menu["image"]["color"], Json::array({0.1, 0.2, 0.3, 1})) << "floats as their shortest decimals";
    EXPECT_EQ(menu["ui"], Json::array({"panel", "image"}));
    EXPECT_EQ(menu["children"][0], "Play");

    Json secret = ok({{"cmd", "find"}, {"path", "Canvas/Hidden/Secret"}});
    EXPECT_EQ(secret["activeSelf"], true);
    EXPECT_EQ(secret["activeInHierarchy"], false) << "inactive objects are found too";
    EXPECT_EQ(ok({{"cmd", "find"}, {"path", "Canvas/Hidden"}})["activeSelf"], false);
}

TEST_F(Automation, UiListsWhatIsVisible) {
    Json ui = ok({{"cmd", "ui"}});
    std::vector<std::string> seen;
    // Path and kind are joined because a path can occur twice, as Play does with its button and
    // its text.
    for (const Json& e : ui["elements"]) seen.push_back(e["path"].get<std::string>() + " " + e["kind"].get<std::string>());
    const std::vector<std::string> expected = {
        "Canvas/Menu panel",         "Canvas/Menu/Play button",   "Canvas/Menu/Play text",
        "Canvas/Menu/Link button",   "Canvas/Menu/Locked button", "Canvas/Menu/Off button",
        "Canvas/Menu/Volume slider", "Canvas/Menu/Title text",    "Canvas/Blocked panel",
        "Canvas/Blocked/Behind button",
    };
    // The order is compared too. Buttons that are off, locked or blocked are in the list, since
    // being visible is what counts here and not being clickable. Canvas/Menu also has an image but
    // is listed once, as a panel.
    EXPECT_EQ(seen, expected) << "the hidden panel and its button are left out";
    for (const Json& e : ui["elements"]) {
        // The kind is needed beside the path, as the text element of Play has the same path. If an
        // element were absent these checks would be skipped without a word, which is why the whole
        // list is compared first.
        if (e["path"] == "Canvas/Menu/Play" && e["kind"] == "button") {
            EXPECT_EQ(e["clickable"], true);
        }
        if (e["path"] == "Canvas/Menu/Locked") {
            EXPECT_EQ(e["clickable"], false);
            EXPECT_NE(e.value("whyNotClickable", "").find("not interactable"), std::string::npos);
        }
        if (e["path"] == "Canvas/Menu/Title") {
            EXPECT_EQ(e["text"], "Stunt | Car");
        }
    }
}

TEST_F(Automation, PrefsRoundTripThroughTheGamesStore) {
    ok({{"cmd", "prefs.set"}, {"key", "TotalEarning"}, {"value", 5000}});
    EXPECT_EQ(game.prefs.getInt("TotalEarning"), 5000) << "written to the store the game reads";
    ok({{"cmd", "prefs.setText"}, {"key", "GameOver"}, {"value", "LevelComplete"}});
    // Written straight to the store and read back by command below, the opposite direction to
    // TotalEarning.
    game.prefs.setInt("sound", 0);

    Json got = ok({{"cmd", "prefs.get"}, {"key", "TotalEarning"}});
    EXPECT_EQ(got["value"], 5000);
    EXPECT_EQ(got["type"], "int");
    EXPECT_EQ(got["exists"], true);
    got = ok({{"cmd", "prefs.get"}, {"key", "sound"}});
    // The store reads a missing integer as 0, so the value alone could not tell this case from a
    // missing key; the exists field does.
    EXPECT_EQ(got["value"], 0) << "an integer 0 that is there";
    EXPECT_EQ(got["exists"], true);
    EXPECT_EQ(ok({{"cmd", "prefs.get"}, {"key", "GameOver"}})["type"], "text");

    // The whole store is compared, so this also shows that the commands have added no keys of
    // their own.
    EXPECT_EQ(ok({{"cmd", "prefs.all"}})["prefs"], (Json{{"GameOver", "LevelComplete"}, {"TotalEarning", 5000}, {"sound", 0}}));

    ok({{"cmd", "prefs.delete"}, {"key", "TotalEarning"}});
    got = ok({{"cmd", "prefs.get"}, {"key", "TotalEarning"}});
    EXPECT_EQ(got["exists"], false);
    EXPECT_TRUE(got["value"].is_null());
    EXPECT_TRUE(got["type"].is_null());
    // Deleting one key must leave the others in place.
    EXPECT_FALSE(game.prefs.getString("GameOver") == std::nullopt);
    // Deleting a key that is not there counts as success, so a script can clear keys without
    // looking first.
    ok({{"cmd", "prefs.delete"}, {"key", "never-there"}});

    EXPECT_EQ(ok({{"cmd", "prefs.set"}, {"key", "low"}, {"value", INT32_MIN}})["value"], INT32_MIN);
    // The first two are one past each end of the 32-bit range and must not wrap round. A fraction,
    // a text and a boolean are refused and not converted.
    for (const Json& bad : {Json(2147483648LL), Json(-2147483649LL), Json(1.5), Json("5"), Json(true)})
        refused({{"cmd", "prefs.set"}, {"key", "K"}, {"value", bad}});
    refused({{"cmd", "prefs.set"}, {"value", 1}});
    refused({{"cmd", "prefs.setText"}, {"key", "K"}, {"value", 5}});
    // None of the refused values is 0, so reading 0 means that nothing was stored under K.
    EXPECT_EQ(game.prefs.getInt("K"), 0) << "a refused write writes nothing";
}

TEST_F(Automation, TimeReportsScaleAndBothClocks) {
    // Set after the first frame has run, so the two clocks part from the second frame on.
    game.engine().time().setTimeScale(0.5f);
    ok({{"cmd", "frames"}, {"n", 59}});
    Json time = ok({{"cmd", "time"}});
    EXPECT_EQ(time["timeScale"], 0.5);
    EXPECT_EQ(time["frame"], 60);
    EXPECT_NEAR(time["realTime"].get<double>(), 1.0, 1e-6);
    // One frame at full scale and 59 at half: 1/60 + 59/120 = 0.50833, which is the same as 0.5 +
    // 0.5/60.
    EXPECT_NEAR(time["gameTime"].get<double>(), 0.5 + 0.5 / 60, 1e-6) << "the first frame ran at scale 1";
    // The shortest decimal for the float nearest to 1/60, compared exactly.
    EXPECT_EQ(time["frameTime"], 0.016666668);
}

TEST_F(Automation, LogAudioAndDeviceReadWhatTheGameDidSinceAMark) {
    // A mark is the position after the last entry so far. Taking it before the taps keeps whatever
    // the start of the game logged or played out of the checks below.
    const size_t logMark = ok({{"cmd", "log"}})["mark"];
    const size_t audioMark = ok({{"cmd", "audio"}})["mark"];
    ok({{"cmd", "tap"}, {"path", "Canvas/Menu/Play"}});
    ok({{"cmd", "tap"}, {"path", "Canvas/Menu/Link"}});

    Json log = ok({{"cmd", "log"}, {"since", logMark}});
    // Two taps but one line: Play writes to the log, Link does not. The sizes are asserted because
    // the next check indexes into the list.
    ASSERT_EQ(log["lines"].size(), 1u) << log.dump();
    EXPECT_EQ(log["lines"][0], (Json{{"level", "info"}, {"text", "play pressed"}}));
    EXPECT_EQ(log["mark"], logMark + 1);
    // Reading on from the mark of the last reply gives nothing until something new is logged, so a
    // script can poll without seeing a line twice.
    EXPECT_TRUE(ok({{"cmd", "log"}, {"since", log["mark"]}})["lines"].empty());

    Json audio = ok({{"cmd", "audio"}, {"since", audioMark}});
    ASSERT_EQ(audio["played"].size(), 1u) << audio.dump();
    EXPECT_EQ(audio["played"][0]["clip"], "click");
    EXPECT_EQ(audio["played"][0]["source"], "Canvas/Menu/Play");
    EXPECT_EQ(audio["listenerVolume"], 1.0);

    Json device = ok({{"cmd", "device"}});
    EXPECT_EQ(device["vibrations"], 1);
    EXPECT_EQ(device["openedUrls"], Json::array({"https://example.com/store"}));
    EXPECT_EQ(device["quitRequested"], false);
    EXPECT_EQ(device["sleep"], "never");
    ASSERT_EQ(device["toasts"].size(), 1u);
    EXPECT_EQ(device["toasts"][0]["text"], "Thanks for rating");
    EXPECT_EQ(device["toastVisible"], "Thanks for rating");
    // Real time has to pass for the toast to go, and 4 s is past its end.
    ok({{"cmd", "advance"}, {"seconds", 4}});
    EXPECT_TRUE(ok({{"cmd", "device"}})["toastVisible"].is_null()) << "a long toast goes after 3.5 s";
    refused({{"cmd", "log"}, {"since", -1}});
}

// A long session outgrows the audio record; marks taken before its oldest half was
// dropped still read the right clips, and the reply says what is gone.
TEST_F(Automation, AudioMarksStayValidWhenTheRecordDropsItsOldestClips) {
    sc::Audio& audio = game.engine().audio();
    const size_t start = ok({{"cmd", "audio"}})["mark"];
    // Each clip is named after its own mark, so a name in a reply tells which position of the
    // record was really read.
    auto play = [&](size_t n) { audio.recordPlay(sc::PlayedClip{"clip" + std::to_string(n), "Test", 0, false}); };
    // Ten more than the record can hold, so the oldest clips must have been dropped by the end of
    // the loop.
    const size_t total = sc::Audio::kCapacity + 10;
    for (size_t n = 0; n < total; ++n) play(start + n);
    const size_t end = start + total;
    EXPECT_EQ(ok({{"cmd", "audio"}, {"since", end}})["mark"], end) << "marks count every clip ever played";

    struct Case {
        // The first case asks for the last three clips, which are still held. The second asks from
        // a mark whose clip is gone, and the reply then begins at the oldest clip left.
        size_t since;
        size_t firstClip;  // the mark of the first clip in the reply
        bool dropped;
    } cases[] = {
        {end - 3, end - 3, false},
        {start, audio.oldestMark(), true},
    };
    // Makes sure that clips really were dropped; without that the second case would test nothing.
    ASSERT_GT(audio.oldestMark(), start);
    for (const Case& c : cases) {
        Json reply = ok({{"cmd", "audio"}, {"since", c.since}});
        // Clips run from firstClip up to but not including end, so the first case gives end - (end
        // - 3) = 3. A wrong size stops the test before an empty list is indexed.
        ASSERT_EQ(reply["played"].size(), end - c.firstClip) << c.since;
        EXPECT_EQ(reply["played"][0]["clip"], "clip" + std::to_string(c.firstClip)) << c.since;
        EXPECT_EQ(reply["played"].back()["clip"], "clip" + std::to_string(end - 1)) << c.since;
        if (c.dropped) {
            EXPECT_EQ(reply["oldestMark"], audio.oldestMark()) << c.since;
            // The number of clips lost between the mark asked for and the oldest one left. The
            // field is absent when nothing was lost, so its presence is itself the signal.
            EXPECT_EQ(reply["dropped"], audio.oldestMark() - c.since) << c.since;
        } else {
            EXPECT_FALSE(reply.contains("dropped")) << c.since;
        }
    }
}

TEST_F(Automation, ClockSetMovesTheFakeClock) {
    sc::FakeClock& clock = *game.host->fakeClock();
    EXPECT_EQ(ok({{"cmd", "clock"}})["utc"], "2024-06-15T15:04:05Z");

    Json reply = ok({{"cmd", "clock.set"}, {"utc", "2024-06-16T09:00:00Z"}});
    EXPECT_EQ(clock.utcNow(), *app::parseIsoTime("2024-06-16T09:00:00Z"));
    EXPECT_EQ(reply["utc"], "2024-06-16T09:00:00Z");

    ok({{"cmd", "clock.set"}, {"advance", 3600}});
    EXPECT_EQ(clock.utcNow(), *app::parseIsoTime("2024-06-16T10:00:00Z"));
    // A day and half a second back from 10:00:00 on the 16th gives 09:59:59.500 on the 15th. The
    // reply shows fractions only when there are some.
    ok({{"cmd", "clock.set"}, {"advance", -86400.5}});
    EXPECT_EQ(ok({{"cmd", "clock"}})["utc"], "2024-06-15T09:59:59.500Z") << "backwards, as a device clock can go";

    // All three fields in one request: 23:30 plus 60 s is 23:31 UTC, and the offset of one hour
    // puts local time at 00:31 on the next day. The local time has no Z, as it is not UTC.
    reply = ok({{"cmd", "clock.set"}, {"utc", "2024-01-01T23:30:00Z"}, {"advance", 60}, {"localOffset", 3600}});
    EXPECT_EQ(reply["utc"], "2024-01-01T23:31:00Z") << "set, then advanced";
    EXPECT_EQ(reply["local"], "2024-01-02T00:31:00");
    EXPECT_EQ(reply["localOffset"], 3600);
    EXPECT_EQ(game.engine().clock().localNow() - game.engine().clock().utcNow(), std::chrono::hours(1));

    const sc::SystemTime before = clock.utcNow();
    // The third request matters most: its utc is valid and its advance is not, so the clock stays
    // put only if every field is checked before any is applied. The others hold a day that does
    // not exist, unreadable or oversized values, and no field to set at all.
    for (const Json& bad : {Json{{"cmd", "clock.set"}, {"utc", "2024-02-30T00:00:00Z"}},
                            Json{{"cmd", "clock.set"}, {"utc", "tomorrow"}},
                            Json{{"cmd", "clock.set"}, {"utc", "2024-06-16T09:00:00Z"}, {"advance", "1h"}},
                            Json{{"cmd", "clock.set"}, {"advance", 1e12}},
                            Json{{"cmd", "clock.set"}, {"localOffset", 100000}},
                            Json{{"cmd", "clock.set"}}})
        refused(bad);
    EXPECT_EQ(clock.utcNow(), before) << "a refused clock.set leaves the clock alone";
    EXPECT_EQ(clock.localOffset(), std::chrono::hours(1));
}

TEST(AutomationClock, TheRealClockCannotBeMoved) {
    // The second argument selects the real clock in place of the fake one. Reading it is still
    // allowed; moving it is refused.
    TestGame game(1.0f / 60, false);
    app::AutomationServer server(*game.host);
    EXPECT_EQ(server.handle({{"cmd", "clock"}})["fake"], false);
    const Json reply = server.handle({{"cmd", "clock.set"}, {"advance", 60}});
    EXPECT_EQ(reply["ok"], false);
    EXPECT_NE(reply.value("error", "").find("real one"), std::string::npos) << reply.dump();
}

TEST_F(Automation, AppStateAndQuit) {
    EXPECT_EQ(ok({{"cmd", "app.state"}, {"state", "background"}})["state"], "background");
    ok({{"cmd", "app.state"}, {"state", "foreground"}});
    refused({{"cmd", "app.state"}, {"state", "asleep"}});
    refused({{"cmd", "app.state"}});

    // Four lines: a request, a blank one, quit, and a request after it. The blank line must give
    // no reply and the last one must not be read, which leaves two replies.
    std::istringstream in("{\"cmd\":\"scene\",\"id\":1}\n\n{\"cmd\":\"quit\",\"id\":2}\n{\"cmd\":\"scene\",\"id\":3}\n");
    std::ostringstream out;
    EXPECT_EQ(server.serve(in, out), 0);
    EXPECT_TRUE(server.quitRequested());
    std::istringstream replies(out.str());
    std::vector<Json> lines;
    for (std::string line; std::getline(replies, line);) lines.push_back(Json::parse(line));
    ASSERT_EQ(lines.size(), 2u) << "nothing is read after quit: " << out.str();
    EXPECT_EQ(lines[0]["id"], 1);
    EXPECT_EQ(lines[1], (Json{{"ok", true}, {"id", 2}}));
}

TEST_F(Automation, HostCommandsAreDispatchedAndListedWithTheCoreOnes) {
    // Added after the server was built, so the server has to look at the host's commands when a
    // request comes in and not copy them at its start.
    game.host->commands().add("test.echo", "echoes its text", [](const Json& request) {
        return Json{{"echo", request.at("text")}};
    });
    // The text of an AutomationError becomes the error of the reply word for word, while the JSON
    // error that at() throws for a missing field is reported as a bad request.
    game.host->commands().add("test.refuse", "always refuses", [](const Json&) -> Json {
        throw sc::AutomationError("not today");
    });
    EXPECT_EQ(ok({{"cmd", "test.echo"}, {"text", "hi"}})["echo"], "hi");
    EXPECT_EQ(refused({{"cmd", "test.refuse"}}), "not today");
    EXPECT_NE(refused({{"cmd", "test.echo"}}).find("bad request"), std::string::npos)
        << "a handler's JSON error becomes an error reply, not a crash";

    std::vector<std::string> names;
    const Json help = ok({{"cmd", "help"}});
    for (const Json& c : help["commands"]) {
        names.push_back(c["name"]);
        EXPECT_FALSE(c["help"].get<std::string>().empty()) << c.dump();
    }
    const std::vector<std::string> expected = {
        "advance", "app.state", "audio",     "autopilot", "clock",       "clock.set",   "device",
        "drive",   "find",      "frames",    "help",      "key",         "load",        "log",
        "prefs.all", "prefs.delete", "prefs.get", "prefs.set", "prefs.setText", "quit", "scene", "scroll",
        "snapshot", "tap",      "teleport",  "test.echo", "test.refuse", "time",        "ui",       "wait",
    };
    std::vector<std::string> withoutGame;
    // Keeps the core commands and the two added here, and drops those the game brings, so the
    // expected list need not change when the game gains a command. The order is kept and compared,
    // so help must list by name.
    for (const std::string& name : names)
        if (server.coreCommands().find(name) || name.rfind("test.", 0) == 0) withoutGame.push_back(name);
    EXPECT_EQ(withoutGame, expected);
    // The other direction: the commands filtered out above must still appear in help.
    for (const auto& [name, entry] : game.host->commands().all())
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is missing from help";
}

}  // namespace

namespace {

TEST_F(Automation, SnapshotWritesAPictureOfTheScreenAndRefusesBadPaths) {
    // The process id keeps test runs going on at the same time from writing to the same file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("stuntcar-snapshot-" + std::to_string(::getpid()) + ".png");
    Json reply = ok({{"cmd", "snapshot"}, {"path", file.string()}});
    EXPECT_EQ(reply["width"], 1280);
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // A PNG file opens with a byte that is not text, followed by the letters PNG, so the
    // comparison starts at the second byte.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::filesystem::remove(file);
    EXPECT_NE(refused({{"cmd", "snapshot"}, {"path", "picture.txt"}}).find(".png"), std::string::npos);
    EXPECT_NE(refused({{"cmd", "snapshot"}, {"path", "/no/such/folder/x.png"}}).find("does not exist"),
              std::string::npos);
    EXPECT_NE(refused({{"cmd", "snapshot"}}).find("path"), std::string::npos);
}

TEST_F(Automation, SnapshotNeverWritesThroughALinkOrOverAnotherFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("stuntcar-snapshot-dir-" + std::to_string(::getpid()));
    // Clears what an interrupted run with the same process id may have left, as creating the link
    // would fail if it were already there.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto contents = [](const fs::path& f) {
        std::ifstream in(f, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before any request is made.
    std::ofstream(dir / "victim") << "precious";
    std::ofstream(dir / "victim.png") << "not a picture";
    fs::create_symlink(dir / "victim", dir / "link.png");
    fs::create_directories(dir / "folder.png");

    // The path is a std::string so that the zero byte in the first case is kept. As a string that
    // path ends in .png, but a system call would stop at the zero byte and reach the file named
    // victim.
    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        {(dir / "victim").string() + std::string(1, '\0') + ".png", "control characters"},
        {(dir / "bad\nname.png").string(), "control characters"},
        {(dir / "link.png").string(), "symbolic link"},
        {(dir / "victim.png").string(), "not a PNG picture"},
        {(dir / "folder.png").string(), "not a regular file"},
        {(dir / ".png").string(), ".png file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_NE(refused({{"cmd", "snapshot"}, {"path", c.path}}).find(c.says), std::string::npos);
    }
    // The refusals are not enough by themselves: the files must be untouched and the link must
    // still be a link, not replaced by a picture.
    EXPECT_EQ(contents(dir / "victim"), "precious");
    EXPECT_EQ(contents(dir / "victim.png"), "not a picture");
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));

    // A picture may be replaced by a new one; no temporary file stays behind.
    const fs::path picture = dir / "screen.png";
    // The first request creates the picture and the second replaces it, which is allowed because
    // the file there is already a PNG.
    ok({{"cmd", "snapshot"}, {"path", picture.string()}});
    ok({{"cmd", "snapshot"}, {"path", picture.string()}});
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.path().filename().string().find(".tmp-") != std::string::npos;
    EXPECT_EQ(files, 0u);
    EXPECT_EQ(contents(picture).substr(1, 3), "PNG");
    fs::remove_all(dir);
}

}  // namespace
