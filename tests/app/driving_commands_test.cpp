// The driving commands of the automation interface on a real arena level: the player's
// car of mode 1 level 1 on the Bullet world.
#include <gtest/gtest.h>

#include <string>

#include "level/route_driver.hpp"
#include "automation_server.hpp"
#include "driving_commands.hpp"
#include "game_fixture.hpp"
#include "platform/physics.hpp"
#include "platform/vehicle.hpp"

namespace {

using sc::Json;

// Fixture with mode 1 level 1 already running and an automation server on its host. Tests talk to
// the car through JSON commands, let simulated time pass with run(), then check either the reply
// or the car's own components.
class Driving : public testing::Test {
protected:
    Json call(const Json& request) { return server.handle(request); }
    // Expects, not asserts: a refused request is reported with its JSON and the test carries on
    // with the reply.
    Json ok(const Json& request) {
        Json reply = call(request);
        EXPECT_EQ(reply["ok"], true) << request.dump() << " -> " << reply.dump();
        return reply;
    }
    // Hands back the error text so that callers can search it for a part; a reply without an error
    // field gives an empty string.
    std::string refused(const Json& request) {
        Json reply = call(request);
        EXPECT_EQ(reply["ok"], false) << request.dump() << " -> " << reply.dump();
        return reply.value("error", "");
    }
    // A drive command only sets what is held. The tests let time pass here before they look at the
    // controller or the body.
    void run(double seconds) { game.engine().advance(seconds); }
    sc::CarController& controller() { return *game.car().get<sc::CarController>(); }
    sc::RigidBody& body() { return *game.car().get<sc::RigidBody>(); }

    // Must stay declared before the server, which is built from game.host and, members being
    // destroyed in reverse order, goes first.
    sc::test::ArenaFixture game;
    app::AutomationServer server{*game.host};
};

TEST_F(Driving, HeldPedalsDriveTheCarUntilReleased) {
    const sc::Vec3 start = game.car().position();
    Json reply = ok({{"cmd", "drive"}, {"throttle", 1}});
    EXPECT_EQ(reply["held"], true);
    EXPECT_EQ(reply["car"], game.car().path());

    run(3);
    // With no pedal field the command changes nothing and reports the present state, so it serves
    // as the query in these tests.
    reply = ok({{"cmd", "drive"}});
    EXPECT_EQ(reply["throttle"], 1.0) << "the keyboard, with no key held, does not take the throttle back";
    EXPECT_GT(reply["speed"].get<double>(), 5);
    EXPECT_GT(game.car().position().z, start.z + 5) << "the road runs along +Z from the spawn";

    // The throttle has to be set to 0 by name: left out, it would stay at 1 against the brake.
    ok({{"cmd", "drive"}, {"throttle", 0}, {"brake", 1}});
    run(4);
    EXPECT_LT(controller().speed(), 1) << "the held brake stops the car";

    reply = ok({{"cmd", "drive"}, {"release", true}});
    EXPECT_EQ(reply["held"], false);
    run(0.1);
    EXPECT_EQ(controller().brakeInput, 0) << "released: the keyboard's pedals again, none pressed";
    ok({{"cmd", "key"}, {"code", "UpArrow"}, {"state", "down"}});
    run(0.1);
    EXPECT_EQ(controller().throttleInput, 1) << "the keyboard drives again";
}

TEST_F(Driving, PedalsLeftOutKeepTheirValueAndWinOverHeldKeys) {
    // The key goes down first and stays down, so the pedals that follow have a rival input for the
    // whole run.
    ok({{"cmd", "key"}, {"code", "DownArrow"}, {"state", "down"}});
    ok({{"cmd", "drive"}, {"throttle", 0.8}});
    Json reply = ok({{"cmd", "drive"}, {"steer", 1}});
    EXPECT_EQ(reply["throttle"], 0.8) << "a pedal left out keeps its value";
    EXPECT_EQ(reply["steer"], 1.0);
    run(2.5);
    EXPECT_GT(controller().speed(), 3) << "held pedals win over the held brake key (reverse, standing)";
    EXPECT_GT(body().velocity().x, 0.5) << "positive steering turns right, towards +X";
}

// The handbrake has two sources: the drive command and game code writing to the controller. The
// held pedals may let off only what they pulled themselves.
TEST_F(Driving, OnlyAHandbrakePulledHereIsReleased) {
    ok({{"cmd", "drive"}, {"handbrake", 1}});
    run(0.1);
    EXPECT_EQ(controller().handbrakeInput, 1);
    ok({{"cmd", "drive"}, {"handbrake", 0}});
    run(0.1);
    EXPECT_EQ(controller().handbrakeInput, 0);

    // The finish pulls the handbrake on the controller itself; the held pedals leave it on.
    controller().handbrakeInput = 1;
    // The held handbrake is 0 since the command above. Were that 0 written to the controller at
    // each step, it would undo the 1 set directly.
    ok({{"cmd", "drive"}, {"throttle", 1}});
    run(0.5);
    EXPECT_EQ(controller().handbrakeInput, 1);
    ok({{"cmd", "drive"}, {"release", true}});
    run(0.1);
    EXPECT_EQ(controller().handbrakeInput, 1) << "nor does letting go of the pedals";
}

// The pedals start at values other than zero, so a refused request that resets or partly applies
// them shows in the query at the end.
TEST_F(Driving, BadDriveRequestsChangeNothing) {
    ok({{"cmd", "drive"}, {"throttle", 0.5}, {"steer", -0.25}});
    struct Case {
        Json request;
        std::string error;
    };
    // The rows leave out "cmd", which the loop adds. In the row with steer 0.2 and throttle 3 the
    // steering is valid by itself: the final -0.25 shows that one bad field keeps the whole
    // request from being applied. Likewise "held" still being true shows that release together
    // with a pedal let nothing go.
    const Case cases[] = {
        {{{"throttle", 1.5}}, "field 'throttle' must be a number from -1 to 1"},
        {{{"throttle", -1.01}}, "field 'throttle' must be a number from -1 to 1"},
        {{{"brake", -0.1}}, "field 'brake' must be a number from 0 to 1"},
        {{{"handbrake", 2}}, "field 'handbrake' must be a number from 0 to 1"},
        {{{"steer", "left"}}, "field 'steer' must be a number"},
        {{{"steer", 0.2}, {"throttle", 3}}, "field 'throttle'"},
        {{{"release", true}, {"throttle", 1}}, "'release' takes no pedal fields"},
        {{{"release", "yes"}}, "field 'release' must be true or false"},
    };
    for (const Case& c : cases) {
        Json request = c.request;
        request["cmd"] = "drive";
        EXPECT_NE(refused(request).find(c.error), std::string::npos) << request.dump();
    }
    const Json reply = ok({{"cmd", "drive"}});
    EXPECT_EQ(reply["throttle"], 0.5);
    EXPECT_EQ(reply["steer"], -0.25);
    EXPECT_EQ(reply["held"], true);
}

// Control passes from held pedals to autopilot and back. While the autopilot is on, pedal values
// are refused but the bare query is still answered.
TEST_F(Driving, TheAutopilotTakesTheWheelAndGivesItBack) {
    ok({{"cmd", "drive"}, {"throttle", 1}});
    Json reply = ok({{"cmd", "autopilot"}, {"on", true}});
    EXPECT_EQ(reply["on"], true);
    EXPECT_GT(reply["waypoints"].get<int>(), 10);
    EXPECT_EQ(ok({{"cmd", "drive"}})["held"], false) << "the autopilot took over from the held pedals";
    EXPECT_NE(refused({{"cmd", "drive"}, {"throttle", 1}}).find("the autopilot is driving"), std::string::npos);

    run(3);  // still on the first straight, before the jump
    reply = ok({{"cmd", "autopilot"}});
    EXPECT_EQ(reply["on"], true);
    EXPECT_GT(reply["nextWaypoint"].get<int>(), 3);
    EXPECT_EQ(reply["finished"], false);
    EXPECT_GT(controller().speed(), 5);

    EXPECT_EQ(ok({{"cmd", "autopilot"}, {"on", false}})["on"], false);
    // Checks the component on the car as well as the reply, so the switch is known to have reached
    // the driver.
    EXPECT_FALSE(game.car().get<game::RouteDriver>()->enabled());
    ok({{"cmd", "drive"}, {"throttle", 0}, {"brake", 1}});
    run(4);
    EXPECT_LT(controller().speed(), 1) << "back in the held pedals' hands";
    EXPECT_NE(refused({{"cmd", "autopilot"}, {"on", 1}}).find("field 'on' must be true or false"), std::string::npos);
}

TEST_F(Driving, TeleportPutsTheCarAndItsBodyAtAPose) {
    // A spot 12 units along the road from the car and 0.3 above its present height.
    const sc::Vec3 at = game.car().position() + sc::Vec3{0, 0.3f, 12};
    Json reply =
        ok({{"cmd", "teleport"}, {"position", {at.x, at.y, at.z}}, {"rotation", {0, 90, 0}}, {"velocity", {12, 0, 0}}});
    EXPECT_EQ(reply["body"], "dynamic");
    EXPECT_EQ(reply["path"], game.car().path()) << "without a path it is the player's car";
    // At 12 units a second, 0.1 s covers about 1.2 units; the check for 0.6 leaves room for losses
    // on landing.
    run(0.1);
    EXPECT_NEAR(game.car().position().z, at.z, 0.3) << "the body went there: the next tick did not put it back";
    EXPECT_GT(game.car().position().x, at.x + 0.6) << "and took the velocity with it";
    EXPECT_NEAR(game.car().eulerAngles().y, 90, 5);

    // The car is still moving and turned by 90 degrees from the first teleport, so this shows the
    // speed being cleared and the rotation kept.
    ok({{"cmd", "teleport"}, {"position", {at.x, at.y, at.z}}});
    run(0.5);
    EXPECT_LT(body().velocity().length(), 1) << "without a velocity the car is put there at rest";
    EXPECT_NEAR(game.car().eulerAngles().y, 90, 5) << "without a rotation it keeps its own";

    // The spawn point stands for an object without a body: it can be moved, but a velocity for it
    // is refused.
    const std::string spawn = game.gm().activeLevel()->carSpawnPosition->path();
    reply = ok({{"cmd", "teleport"}, {"path", spawn}, {"position", {1, 2, 3}}});
    EXPECT_EQ(reply["body"], "none");
    EXPECT_EQ(reply["position"], Json::array({1.0, 2.0, 3.0}));
    EXPECT_NE(refused({{"cmd", "teleport"}, {"path", spawn}, {"position", {1, 2, 3}}, {"velocity", {1, 0, 0}}})
                  .find("has no dynamic rigid body"),
              std::string::npos);
}

TEST_F(Driving, BadTeleportRequestsMoveNothing) {
    const sc::Vec3 before = game.car().position();
    // Missing, short, non-numeric and far too large positions, then a valid position spoilt by the
    // rotation, the velocity or the path.
    const Json cases[] = {
        {{"cmd", "teleport"}},
        {{"cmd", "teleport"}, {"position", {1, 2}}},
        {{"cmd", "teleport"}, {"position", {1, 2, "x"}}},
        {{"cmd", "teleport"}, {"position", {1e9, 0, 0}}},
        {{"cmd", "teleport"}, {"position", "here"}},
        {{"cmd", "teleport"}, {"position", {0, 1, 20}}, {"rotation", {0, 400, 0}}},
        {{"cmd", "teleport"}, {"position", {0, 1, 20}}, {"velocity", {0, 0, 5000}}},
        {{"cmd", "teleport"}, {"path", "Levels/Nowhere"}, {"position", {0, 1, 20}}},
    };
    // The returned text is dropped on purpose; the check that counts is the expectation inside
    // refused().
    for (const Json& request : cases) refused(request);
    run(0.1);
    // The tolerance allows for the car settling on its suspension.
    EXPECT_NEAR((game.car().position() - before).length(), 0, 0.2);
}

TEST(DrivingOutsideALevel, IsRefusedWithTheReason) {
    sc::test::GameFixture game("MainMenu");
    // GameFixture leaves starting to the test, unlike ArenaFixture.
    game.host->start();
    app::AutomationServer server(*game.host);
    for (const char* cmd : {"drive", "autopilot"}) {
        const Json reply = server.handle({{"cmd", cmd}});
        EXPECT_EQ(reply["ok"], false) << cmd;
        EXPECT_NE(reply.value("error", "").find("no level is running"), std::string::npos) << reply.dump();
    }
    // The position is valid, so the missing level is the only reason to refuse.
    const Json reply = server.handle({{"cmd", "teleport"}, {"position", {0, 0, 0}}});
    EXPECT_NE(reply.value("error", "").find("no level is running"), std::string::npos) << reply.dump();
}

}  // namespace
