/*
 * Lets an automation client choose the scene, run frames and read the clock through JSON requests.
 * addRunCommands() ties each command name to a handler over the same engine. The handlers that run
 * frames check their fields first, note the frame count, drive the engine and then answer through
 * runReply(), so the reply shows the state after the last frame.
 */
#include "run_commands.hpp"

#include <functional>
#include <string>

#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "request_fields.hpp"

namespace app {

namespace {

using sc::AutomationError;
using sc::Json;
using namespace fields;

// Longest stretch one advance, wait or frames request may run: a typo of a few zeros should not
// hang the session for hours.
constexpr double kMaxAdvanceSeconds = 24 * 3600;
// Well inside the range of int, which lets runFrames() cast the checked count without loss.
constexpr int64_t kMaxFrames = 10'000'000;

// The caller reads framesBefore ahead of its first frame: 100 before and 110 now replies 10
// frames.
Json runReply(sc::Engine& engine, uint64_t framesBefore) {
    Json j = sceneJson(engine);
    j["frames"] = engine.time().frameCount() - framesBefore;
    j["realTime"] = engine.time().unscaledTime();
    j["gameTime"] = engine.time().time();
    return j;
}

double secondsToRun(const Json& request) {
    const double seconds = numberField(request, "seconds");
    // Zero is allowed: a wait of 0 seconds checks its condition once and runs no frame.
    if (seconds < 0 || seconds > kMaxAdvanceSeconds)
        throw AutomationError("field 'seconds' must be from 0 to " + std::to_string(int(kMaxAdvanceSeconds)));
    return seconds;
}

Json listScenes(sc::Engine& engine) {
    Json j = sceneJson(engine);
    Json names = Json::array();
    // Names go in by build index, so a name's place in the list is the number that "load" accepts.
    for (int i = 0; i < engine.scenes().count(); ++i) names.push_back(engine.scenes().nameOf(i));
    j["scenes"] = std::move(names);
    return j;
}

Json loadScene(sc::Engine& engine, const Json& request) {
    sc::SceneManager& scenes = engine.scenes();
    const Json& scene = field(request, "scene");
    if (scene.is_string()) {
        const std::string name = scene.get<std::string>();
        // An unknown name is answered with an error here, before the scene manager is asked to
        // load anything.
        if (scenes.indexOf(name) < 0) throw AutomationError("no scene named '" + name + "'");
        scenes.load(name);
    } else if (scene.is_number_integer()) {
        // With no scenes the range below would be 0 to -1, so this case gets a message of its own.
        if (scenes.count() == 0) throw AutomationError("no scene is registered");
        scenes.load(static_cast<int>(integerField(request, "scene", 0, scenes.count() - 1)));
    } else {
        throw AutomationError("field 'scene' must be a scene name or a build index");
    }
    const uint64_t before = engine.time().frameCount();
    // The load is only asked for above; this frame lets it happen before the reply is made.
    engine.frame();
    return runReply(engine, before);
}

Json advance(sc::Engine& engine, const Json& request) {
    const double seconds = secondsToRun(request);
    const uint64_t before = engine.time().frameCount();
    engine.advance(seconds);
    return runReply(engine, before);
}

Json runFrames(sc::Engine& engine, const Json& request) {
    const int64_t count = integerField(request, "n", 0, kMaxFrames);
    const uint64_t before = engine.time().frameCount();
    engine.runFrames(static_cast<int>(count));
    return runReply(engine, before);
}

// What a wait request waits for: the active scene (loaded, not loading), or an object
// active in the hierarchy or not, or a button a player can press or not. Checked once
// before anything runs, so a bad request runs no frame.
std::function<bool()> waitCondition(sc::Engine& engine, const Json& request) {
    // Counting the fields rejects both a request with neither and one with both.
    const int kinds = int(has(request, "scene")) + int(has(request, "path"));
    if (kinds != 1) throw AutomationError("wait takes one of 'scene' or 'path' (with 'active' or 'clickable')");
    if (has(request, "scene")) {
        const std::string name = stringField(request, "scene");
        // A name that isn't registered could never become active, and the wait would run its whole
        // time for nothing.
        if (engine.scenes().indexOf(name) < 0) throw AutomationError("no scene named '" + name + "'");
        // The name is captured by value because the condition outlives this call; the engine is
        // the caller's and is held by reference.
        return [&engine, name] { return !engine.scenes().loading() && engine.scenes().activeName() == name; };
    }
    const std::string path = stringField(request, "path");
    // The two are equal when both fields are given and also when neither is, and both cases are
    // errors.
    if (has(request, "active") == has(request, "clickable"))
        throw AutomationError("a wait for 'path' takes one of 'active' or 'clickable'");
    if (has(request, "active")) {
        const bool active = fields::boolField(request, "active");
        return [&engine, path, active] {
            // The object is looked up again at each check, since frames in between may create or
            // destroy it. A path that isn't found counts as inactive, so "active": false is met by
            // a missing object too.
            const sc::Object* o = engine.find(path);
            return (o && o->activeInHierarchy()) == active;
        };
    }
    const bool clickable = fields::boolField(request, "clickable");
    return [&engine, path, clickable] {
        const sc::Object* o = engine.find(path);
        const sc::Button* b = o ? o->get<sc::Button>() : nullptr;
        // An empty reason means the button can be pressed. A missing object, an object without a
        // button and a button with a reason all count as not clickable, so each of them meets
        // "clickable": false.
        return (b && b->whyNotClickable().empty()) == clickable;
    };
}

Json waitUntil(sc::Engine& engine, const Json& request) {
    const double seconds = secondsToRun(request);
    const std::function<bool()> met = waitCondition(engine, request);
    const uint64_t before = engine.time().frameCount();
    // The small allowance absorbs rounding in the summed time: ten steps of 0.1 add up to just
    // under 1, which would otherwise cost an extra frame in a wait of 1 second.
    const double until = engine.time().unscaledTime() + seconds - 1e-9;
    // A condition that already holds replies at once with 0 frames.
    bool done = met();
    while (!done && engine.time().unscaledTime() < until) {
        engine.frame();
        // Checked after each frame, the last one included, so a condition that comes true just as
        // the time runs out still counts as met.
        done = met();
    }
    Json j = runReply(engine, before);
    // Running out of time is a normal reply with "met" false, not an error.
    j["met"] = done;
    return j;
}

// Reads the clocks without running a frame, so asking does not move the game on.
Json timeState(sc::Engine& engine) {
    const sc::Time& time = engine.time();
    return Json{{"timeScale", num(time.timeScale())},
                {"gameTime", time.time()},
                {"realTime", time.unscaledTime()},
                {"frame", time.frameCount()},
                {"frameTime", num(engine.frameTime())},
                {"physicsTicks", time.physicsTickCount()},
                {"fixedStep", num(sc::Time::kFixedStep)}};
}

}  // namespace

Json sceneJson(sc::Engine& engine) {
    sc::SceneManager& scenes = engine.scenes();
    return {{"scene", scenes.activeName()}, {"index", scenes.activeIndex()}, {"loading", scenes.loading()}};
}

void addRunCommands(sc::AutomationCommands& commands, game::GameHost& host) {
    // The handlers below capture this reference and use it each time a command runs, long after
    // this function has returned.
    sc::Engine& engine = host.engine();
    commands.add("scene", "the active scene's name and build index, and every scene in build order",
                 [&engine](const Json&) { return listScenes(engine); });
    commands.add("load", "loads a scene by name or build index and runs the frame that builds it: {\"scene\":\"MainMenu\"}",
                 [&engine](const Json& request) { return loadScene(engine, request); });
    commands.add("advance", "runs frames of the fixed frame time until this much real time has passed: {\"seconds\":2.5}",
                 [&engine](const Json& request) { return advance(engine, request); });
    commands.add("frames", "runs n frames of the fixed frame time: {\"n\":10}",
                 [&engine](const Json& request) { return runFrames(engine, request); });
    commands.add("wait",
                 "runs frames until a condition holds or `seconds` of real time have passed: {\"scene\":\"mode1\"}, "
                 "{\"path\":\"Canvas/LevelCompletePanel\",\"active\":true} or {\"path\":\"...\",\"clickable\":true}, "
                 "with {\"seconds\":120}; replies \"met\"",
                 [&engine](const Json& request) { return waitUntil(engine, request); });
    commands.add("time", "time scale, game and real time, frame count and frame time",
                 [&engine](const Json&) { return timeState(engine); });
}

}  // namespace app
