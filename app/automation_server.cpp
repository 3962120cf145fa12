#include "automation_server.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <istream>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <utility>
#include <variant>
#include <vector>

#include "backends/snapshot/snapshot.hpp"
#include "core/json_depth.hpp"
#include "driving_commands.hpp"
#include "editor_commands.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "engine/prefs/sqlite_prefs.hpp"
#include "iso_time.hpp"
#include "platform/ui.hpp"
#include "request_fields.hpp"
#include "ui_survey.hpp"

namespace app {

namespace {

// Whether an existing file starts with the PNG signature: only a picture may be replaced.
bool looksLikePng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    return in.gcount() == 8 && std::string_view(signature, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

using sc::AutomationError;
using sc::Json;

// Longest stretch one advance or frames request may run: a typo of a few zeros should not
// hang the session for hours.
constexpr double kMaxAdvanceSeconds = 24 * 3600;
constexpr int64_t kMaxFrames = 10'000'000;

using fields::field;
using fields::has;
using fields::integerField;
using fields::num;
using fields::numberField;
using fields::stringField;
using fields::vec;

Json colour(sc::Color c) { return Json::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }

sc::Object& objectAt(game::GameHost& host, const Json& request) {
    const std::string path = stringField(request, "path");
    sc::Object* object = host.engine().find(path);
    if (!object) throw AutomationError("no object at path '" + path + "'");
    return *object;
}

// ---------------------------------------------------------------- saved settings

// The Prefs interface has no listing or typed lookup; both stores we run on do.
std::vector<sc::PrefEntry> listPrefs(sc::Prefs& prefs) {
    if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&prefs)) return sqlite->entries();
    if (auto* memory = dynamic_cast<sc::MemoryPrefs*>(&prefs)) return memory->entries();
    throw AutomationError("this saved-settings store cannot list its settings");
}

std::optional<sc::PrefValue> findPref(sc::Prefs& prefs, const std::string& key) {
    if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&prefs)) return sqlite->find(key);
    for (sc::PrefEntry& entry : listPrefs(prefs))
        if (entry.key == key) return std::move(entry.value);
    return std::nullopt;
}

Json prefJson(const sc::PrefValue& value) {
    if (const int32_t* number = std::get_if<int32_t>(&value)) return *number;
    return std::get<std::string>(value);
}

// ---------------------------------------------------------------- descriptions

std::string sleepText(int timeout) {
    if (timeout == sc::Device::kSleepNever) return "never";
    if (timeout == sc::Device::kSleepSystem) return "system";
    return std::to_string(timeout) + " s";
}

const char* shapeName(sc::Shape shape) {
    switch (shape) {
    case sc::Shape::Box: return "box";
    case sc::Shape::Sphere: return "sphere";
    case sc::Shape::Capsule: return "capsule";
    case sc::Shape::Cylinder: return "cylinder";
    case sc::Shape::Plane: return "plane";
    case sc::Shape::Ramp: return "ramp";
    case sc::Shape::Wedge: return "wedge";
    case sc::Shape::Torus: return "torus";
    }
    return "box";
}

Json listenerNames(const sc::Button& button) {
    Json names = Json::array();
    for (const sc::Button::Listener& listener : button.listeners()) names.push_back(listener.description);
    return names;
}

Json describeObject(const sc::Object& object) {
    Json j;
    j["path"] = object.path();
    j["name"] = object.name();
    j["tag"] = object.tag();
    j["layer"] = object.layer();
    j["activeSelf"] = object.activeSelf();
    j["activeInHierarchy"] = object.activeInHierarchy();
    j["position"] = vec(object.position());
    j["rotation"] = vec(object.eulerAngles());
    j["localScale"] = vec(object.localScale());
    j["ui"] = uiKinds(object);
    Json children = Json::array();
    for (const sc::Object* child : object.children()) children.push_back(child->name());
    j["children"] = std::move(children);
    if (object.visual)
        j["visual"] = {{"shape", shapeName(object.visual->shape)}, {"size", vec(object.visual->size)},
                       {"color", colour(object.visual->color)}};
    if (object.rect) {
        const sc::UiRect& r = *object.rect;
        j["rect"] = {{"x", num(r.x)},           {"y", num(r.y)},
                     {"width", num(r.width)},   {"height", num(r.height)},
                     {"anchorX", num(r.anchorX)}, {"anchorY", num(r.anchorY)}};
    }
    if (const auto* text = object.get<sc::Text>())
        j["text"] = {{"text", text->text}, {"color", colour(text->color)}, {"fontSize", text->fontSize},
                     {"enabled", text->enabled()}};
    if (const auto* button = object.get<sc::Button>()) {
        const std::string why = button->whyNotClickable();
        j["button"] = {{"interactable", button->interactable}, {"enabled", button->enabled()},
                       {"clickable", why.empty()}, {"listeners", listenerNames(*button)}};
        if (!why.empty()) j["button"]["whyNotClickable"] = why;
    }
    if (const auto* slider = object.get<sc::Slider>())
        j["slider"] = {{"value", num(slider->value())},     {"min", num(slider->minValue)},
                       {"max", num(slider->maxValue)},      {"wholeNumbers", slider->wholeNumbers},
                       {"interactable", slider->interactable}, {"enabled", slider->enabled()}};
    if (const auto* image = object.get<sc::Image>())
        j["image"] = {{"color", colour(image->color)}, {"sprite", image->sprite},
                      {"fillAmount", num(image->fillAmount)}, {"enabled", image->enabled()}};
    if (const auto* toggle = object.get<sc::Toggle>()) j["toggle"] = {{"isOn", toggle->isOn}, {"enabled", toggle->enabled()}};
    if (const auto* scroll = object.get<sc::ScrollView>())
        j["scrollView"] = {{"horizontalPosition", num(scroll->horizontalPosition)},
                           {"verticalPosition", num(scroll->verticalPosition)}};
    if (const auto* group = object.get<sc::Group>())
        j["group"] = {{"interactable", group->interactable}, {"blocksTouches", group->blocksTouches},
                      {"alpha", num(group->alpha)}, {"enabled", group->enabled()}};
    return j;
}

// The panels, buttons, sliders, toggles and texts a player can see now, in tree order.
Json visibleUi(const sc::Engine& engine) {
    Json elements = Json::array();
    forEachObject(engine, [&](sc::Object& object) {
        if (!object.activeInHierarchy()) return;
        const std::string path = object.path();
        if (isPanel(object)) elements.push_back({{"path", path}, {"kind", "panel"}});
        if (const auto* button = object.get<sc::Button>()) {
            const std::string why = button->whyNotClickable();
            Json e = {{"path", path}, {"kind", "button"}, {"clickable", why.empty()}};
            if (!why.empty()) e["whyNotClickable"] = why;
            elements.push_back(std::move(e));
        }
        if (const auto* toggle = object.get<sc::Toggle>(); toggle && toggle->enabled())
            elements.push_back({{"path", path}, {"kind", "toggle"}, {"isOn", toggle->isOn}});
        if (const auto* slider = object.get<sc::Slider>(); slider && slider->enabled())
            elements.push_back({{"path", path}, {"kind", "slider"}, {"value", num(slider->value())}});
        if (const auto* text = object.get<sc::Text>(); text && text->enabled())
            elements.push_back({{"path", path}, {"kind", "text"}, {"text", text->text}});
    });
    return elements;
}

Json sceneJson(sc::Engine& engine) {
    sc::SceneManager& scenes = engine.scenes();
    return {{"scene", scenes.activeName()}, {"index", scenes.activeIndex()}, {"loading", scenes.loading()}};
}

Json runReply(sc::Engine& engine, uint64_t framesBefore) {
    Json j = sceneJson(engine);
    j["frames"] = engine.time().frameCount() - framesBefore;
    j["realTime"] = engine.time().unscaledTime();
    j["gameTime"] = engine.time().time();
    return j;
}

Json clockJson(game::GameHost& host) {
    sc::Clock& clock = host.engine().clock();
    Json j = {{"utc", formatIsoTime(clock.utcNow())}, {"local", formatIsoTime(clock.localNow(), false)},
              {"fake", host.fakeClock() != nullptr}};
    j["localOffset"] = std::chrono::duration_cast<std::chrono::seconds>(clock.localNow() - clock.utcNow()).count();
    return j;
}

// Key names for the codes of platform/input.hpp; a single printable character is its own code.
std::optional<int> keyCodeByName(const std::string& name) {
    static const std::pair<const char*, int> names[] = {
        {"Backspace", sc::key::Backspace}, {"Tab", sc::key::Tab},           {"Return", sc::key::Return},
        {"Escape", sc::key::Escape},       {"Space", sc::key::Space},       {"UpArrow", sc::key::UpArrow},
        {"DownArrow", sc::key::DownArrow}, {"RightArrow", sc::key::RightArrow}, {"LeftArrow", sc::key::LeftArrow},
        {"LeftShift", sc::key::LeftShift}, {"F1", sc::key::F1},
        // A pad's buttons, as the game's input holds them.
        {"PadA", sc::key::PadA}, {"PadB", sc::key::PadB}, {"PadX", sc::key::PadX}, {"PadY", sc::key::PadY},
        {"PadLeftShoulder", sc::key::PadLeftShoulder}, {"PadRightShoulder", sc::key::PadRightShoulder},
        {"PadLeftTrigger", sc::key::PadLeftTrigger}, {"PadRightTrigger", sc::key::PadRightTrigger},
        {"PadStart", sc::key::PadStart}, {"PadBack", sc::key::PadBack}, {"PadUp", sc::key::PadUp},
        {"PadDown", sc::key::PadDown}, {"PadLeft", sc::key::PadLeft}, {"PadRight", sc::key::PadRight},
    };
    for (const auto& [keyName, code] : names)
        if (name == keyName) return code;
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) return name[0];
    return std::nullopt;
}

int keyCode(const Json& request) {
    const Json& code = field(request, "code");
    if (code.is_string()) {
        const std::optional<int> named = keyCodeByName(code.get<std::string>());
        if (!named) throw AutomationError("unknown key name '" + code.get<std::string>() + "'");
        return *named;
    }
    return static_cast<int>(integerField(request, "code", 0, sc::key::Count - 1));
}

// What a wait request waits for: the active scene (loaded, not loading), or an object
// active in the hierarchy or not, or a button a player can press or not. Checked once
// before anything runs, so a bad request runs no frame.
std::function<bool()> waitCondition(sc::Engine& engine, const Json& request) {
    const int kinds = int(has(request, "scene")) + int(has(request, "path"));
    if (kinds != 1) throw AutomationError("wait takes one of 'scene' or 'path' (with 'active' or 'clickable')");
    if (has(request, "scene")) {
        const std::string name = stringField(request, "scene");
        if (engine.scenes().indexOf(name) < 0) throw AutomationError("no scene named '" + name + "'");
        return [&engine, name] { return !engine.scenes().loading() && engine.scenes().activeName() == name; };
    }
    const std::string path = stringField(request, "path");
    if (has(request, "active") == has(request, "clickable"))
        throw AutomationError("a wait for 'path' takes one of 'active' or 'clickable'");
    if (has(request, "active")) {
        const bool active = fields::boolField(request, "active");
        return [&engine, path, active] {
            const sc::Object* o = engine.find(path);
            return (o && o->activeInHierarchy()) == active;
        };
    }
    const bool clickable = fields::boolField(request, "clickable");
    return [&engine, path, clickable] {
        const sc::Object* o = engine.find(path);
        const sc::Button* b = o ? o->get<sc::Button>() : nullptr;
        return (b && b->whyNotClickable().empty()) == clickable;
    };
}

}  // namespace

AutomationServer::AutomationServer(game::GameHost& host) : host_(host) { addCoreCommands(); }

void AutomationServer::addCoreCommands() {
    game::GameHost& host = host_;
    sc::Engine& engine = host.engine();

    core_.add("help", "every command with a line of help: {\"cmd\":\"help\"}", [this, &host](const Json&) {
        Json commands = Json::array();
        std::map<std::string, std::string> all;
        for (const auto& [name, entry] : host.commands().all()) all[name] = entry.help;
        for (const auto& [name, entry] : core_.all()) all[name] = entry.help;
        for (const auto& [name, help] : all) commands.push_back({{"name", name}, {"help", help}});
        return Json{{"commands", std::move(commands)}};
    });

    core_.add("scene", "the active scene's name and build index, and every scene in build order",
              [&engine](const Json&) {
                  Json j = sceneJson(engine);
                  Json names = Json::array();
                  for (int i = 0; i < engine.scenes().count(); ++i) names.push_back(engine.scenes().nameOf(i));
                  j["scenes"] = std::move(names);
                  return j;
              });

    core_.add("load", "loads a scene by name or build index and runs the frame that builds it: {\"scene\":\"MainMenu\"}",
              [&engine](const Json& request) {
                  sc::SceneManager& scenes = engine.scenes();
                  const Json& scene = field(request, "scene");
                  if (scene.is_string()) {
                      const std::string name = scene.get<std::string>();
                      if (scenes.indexOf(name) < 0) throw AutomationError("no scene named '" + name + "'");
                      scenes.load(name);
                  } else if (scene.is_number_integer()) {
                      if (scenes.count() == 0) throw AutomationError("no scene is registered");
                      scenes.load(static_cast<int>(integerField(request, "scene", 0, scenes.count() - 1)));
                  } else {
                      throw AutomationError("field 'scene' must be a scene name or a build index");
                  }
                  const uint64_t before = engine.time().frameCount();
                  engine.frame();
                  return runReply(engine, before);
              });

    core_.add("advance", "runs frames of the fixed frame time until this much real time has passed: {\"seconds\":2.5}",
              [&engine](const Json& request) {
                  const double seconds = numberField(request, "seconds");
                  if (seconds < 0 || seconds > kMaxAdvanceSeconds)
                      throw AutomationError("field 'seconds' must be from 0 to " + std::to_string(int(kMaxAdvanceSeconds)));
                  const uint64_t before = engine.time().frameCount();
                  engine.advance(seconds);
                  return runReply(engine, before);
              });

    core_.add("frames", "runs n frames of the fixed frame time: {\"n\":10}", [&engine](const Json& request) {
        const int64_t count = integerField(request, "n", 0, kMaxFrames);
        const uint64_t before = engine.time().frameCount();
        engine.runFrames(static_cast<int>(count));
        return runReply(engine, before);
    });

    core_.add("wait",
              "runs frames until a condition holds or `seconds` of real time have passed: {\"scene\":\"mode1\"}, "
              "{\"path\":\"Canvas/LevelCompletePanel\",\"active\":true} or {\"path\":\"...\",\"clickable\":true}, "
              "with {\"seconds\":120}; replies \"met\"",
              [&engine](const Json& request) {
                  const double seconds = numberField(request, "seconds");
                  if (seconds < 0 || seconds > kMaxAdvanceSeconds)
                      throw AutomationError("field 'seconds' must be from 0 to " + std::to_string(int(kMaxAdvanceSeconds)));
                  const std::function<bool()> met = waitCondition(engine, request);
                  const uint64_t before = engine.time().frameCount();
                  const double until = engine.time().unscaledTime() + seconds - 1e-9;
                  bool done = met();
                  while (!done && engine.time().unscaledTime() < until) {
                      engine.frame();
                      done = met();
                  }
                  Json j = runReply(engine, before);
                  j["met"] = done;
                  return j;
              });

    core_.add("tap", "presses a button as a player would, refused when a player could not: {\"path\":\"Canvas/Menu/Play\"}",
              [&host](const Json& request) {
                  sc::Object& object = objectAt(host, request);
                  sc::Button* button = object.get<sc::Button>();
                  if (!button) throw AutomationError("the object '" + object.path() + "' has no Button");
                  const std::string why = button->whyNotClickable();
                  if (!why.empty()) throw AutomationError("cannot tap: " + why);
                  const std::string path = object.path();
                  Json listeners = listenerNames(*button);
                  button->click();
                  return Json{{"path", path}, {"listeners", std::move(listeners)}};
              });

    core_.add("scroll",
              "drags a scroll view's content by reference pixels, as a player's drag does: "
              "{\"path\":\"Canvas/List\",\"dx\":-300,\"dy\":0}",
              [&host](const Json& request) {
                  sc::Object& object = objectAt(host, request);
                  sc::ScrollView* view = object.get<sc::ScrollView>();
                  if (!view) throw AutomationError("the object '" + object.path() + "' has no ScrollView");
                  if (!object.activeInHierarchy())
                      throw AutomationError("cannot scroll: '" + object.path() + "' is not active in the hierarchy");
                  const double limit = 100000;
                  const double dx = has(request, "dx") ? numberField(request, "dx", -limit, limit) : 0;
                  const double dy = has(request, "dy") ? numberField(request, "dy", -limit, limit) : 0;
                  view->scrollBy(static_cast<float>(dx), static_cast<float>(dy));
                  return Json{{"path", object.path()},
                              {"horizontalPosition", num(view->horizontalPosition)},
                              {"verticalPosition", num(view->verticalPosition)}};
              });

    core_.add("key", "presses or releases a key from the next frame on: {\"code\":27,\"state\":\"down\"} (or a name: "
                     "\"Escape\", \"Space\", \"UpArrow\", \"a\" ...)",
              [this, &engine](const Json& request) {
                  const int code = keyCode(request);
                  const std::string state = stringField(request, "state");
                  if (state != "down" && state != "up")
                      throw AutomationError("field 'state' must be \"down\" or \"up\"");
                  if (keySink_)
                      keySink_(code, state == "down");
                  else if (state == "down")
                      engine.input().press(code);
                  else
                      engine.input().release(code);
                  return Json{{"code", code}, {"state", state}};
              });

    core_.add("find", "an object by path: active flags, world position and rotation, its UI elements: {\"path\":\"...\"}",
              [&host](const Json& request) { return describeObject(objectAt(host, request)); });

    core_.add("ui", "every visible panel, button, toggle, slider and text of the scene with its path",
              [&engine](const Json&) {
                  Json j = sceneJson(engine);
                  j["elements"] = visibleUi(engine);
                  return j;
              });

    core_.add("prefs.get", "a saved setting and its type: {\"key\":\"TotalEarning\"}", [&engine](const Json& request) {
        const std::string key = stringField(request, "key");
        const std::optional<sc::PrefValue> value = findPref(engine.prefs(), key);
        Json j = {{"key", key}, {"exists", value.has_value()}};
        j["type"] = value ? Json(std::string(sc::toString(std::holds_alternative<int32_t>(*value) ? sc::PrefKind::Int
                                                                                                 : sc::PrefKind::Text)))
                          : Json(nullptr);
        j["value"] = value ? prefJson(*value) : Json(nullptr);
        return j;
    });

    core_.add("prefs.set", "stores a 32-bit integer: {\"key\":\"TotalEarning\",\"value\":5000}",
              [&engine](const Json& request) {
                  const std::string key = stringField(request, "key");
                  const auto value = static_cast<int32_t>(integerField(request, "value", std::numeric_limits<int32_t>::min(),
                                                                       std::numeric_limits<int32_t>::max()));
                  // The tool operations of the real store report a failed write instead of swallowing it.
                  if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&engine.prefs()))
                      sqlite->putInt(key, value);
                  else
                      engine.prefs().setInt(key, value);
                  return Json{{"key", key}, {"value", value}};
              });

    core_.add("prefs.setText", "stores a text: {\"key\":\"GameOver\",\"value\":\"LevelComplete\"}",
              [&engine](const Json& request) {
                  const std::string key = stringField(request, "key");
                  const std::string value = stringField(request, "value");
                  if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&engine.prefs()))
                      sqlite->putString(key, value);
                  else
                      engine.prefs().setString(key, value);
                  return Json{{"key", key}, {"value", value}};
              });

    core_.add("prefs.delete", "removes a saved setting (done even when it was absent): {\"key\":\"TotalEarning\"}",
              [&engine](const Json& request) {
                  const std::string key = stringField(request, "key");
                  if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&engine.prefs()))
                      sqlite->erase(key);
                  else
                      engine.prefs().deleteKey(key);
                  return Json{{"key", key}};
              });

    core_.add("prefs.all", "every saved setting: integers as numbers, texts as strings", [&engine](const Json&) {
        Json all = Json::object();
        for (const sc::PrefEntry& entry : listPrefs(engine.prefs())) all[entry.key] = prefJson(entry.value);
        return Json{{"prefs", std::move(all)}};
    });

    core_.add("time", "time scale, game and real time, frame count and frame time", [&engine](const Json&) {
        const sc::Time& time = engine.time();
        return Json{{"timeScale", num(time.timeScale())},
                    {"gameTime", time.time()},
                    {"realTime", time.unscaledTime()},
                    {"frame", time.frameCount()},
                    {"frameTime", num(engine.frameTime())},
                    {"physicsTicks", time.physicsTickCount()},
                    {"fixedStep", num(sc::Time::kFixedStep)}};
    });

    core_.add("log", "log lines written since a mark (default 0, all kept lines) and the next mark: {\"since\":12}",
              [&engine](const Json& request) {
                  const size_t since = has(request, "since") ? static_cast<size_t>(integerField(
                                                                   request, "since", 0, std::numeric_limits<int64_t>::max()))
                                                             : 0;
                  Json lines = Json::array();
                  for (const sc::LogLine& line : engine.log().since(since))
                      lines.push_back({{"level", sc::toString(line.level)}, {"text", line.text}});
                  Json reply{{"lines", std::move(lines)}, {"mark", engine.log().mark()}};
                  // Lines older than the ring keeps are gone: say how many were asked for.
                  if (since < engine.log().oldestMark()) {
                      reply["oldestMark"] = engine.log().oldestMark();
                      reply["dropped"] = engine.log().oldestMark() - since;
                  }
                  return reply;
              });

    core_.add("audio", "clips started since a mark (default 0) and the listener volume: {\"since\":3}",
              [&engine](const Json& request) {
                  const size_t since = has(request, "since") ? static_cast<size_t>(integerField(
                                                                   request, "since", 0, std::numeric_limits<int64_t>::max()))
                                                             : 0;
                  const sc::Audio& audio = engine.audio();
                  Json played = Json::array();
                  for (const sc::PlayedClip& clip : audio.since(since))
                      played.push_back(
                          {{"clip", clip.clip}, {"source", clip.source}, {"at", clip.atRealTime}, {"loop", clip.loop}});
                  Json reply{{"played", std::move(played)},
                             {"mark", audio.mark()},
                             {"listenerVolume", num(audio.listenerVolume())}};
                  // The record keeps the newest entries only: say what part of the asked
                  // range is gone, so the reply is never taken for all of it.
                  if (since < audio.oldestMark()) {
                      reply["oldestMark"] = audio.oldestMark();
                      reply["dropped"] = audio.oldestMark() - since;
                  }
                  return reply;
              });

    core_.add("device", "vibrations, addresses opened, quit requested, screen sleep, toasts shown", [&engine](const Json&) {
        const sc::Device& device = engine.device();
        Json toasts = Json::array();
        for (const sc::Toast::Shown& shown : engine.toast().shown())
            toasts.push_back({{"text", shown.text}, {"at", shown.atRealTime}});
        const sc::Toast::Shown* visible = engine.toast().visibleAt(engine.time().unscaledTime());
        return Json{{"vibrations", device.vibrations()},
                    {"openedUrls", device.openedUrls()},
                    {"quitRequested", device.quitRequested()},
                    {"sleepTimeout", device.sleepTimeout()},
                    {"sleep", sleepText(device.sleepTimeout())},
                    {"toasts", std::move(toasts)},
                    {"toastVisible", visible ? Json(visible->text) : Json(nullptr)}};
    });

    core_.add("clock", "the device clock: UTC and local time, local offset, whether it is the fake one",
              [&host](const Json&) { return clockJson(host); });

    core_.add("clock.set",
              "moves the fake device clock: {\"utc\":\"2024-06-16T09:00:00Z\"}, {\"advance\":3600} seconds (may be "
              "negative), {\"localOffset\":7200} seconds east of UTC; any of the three",
              [&host](const Json& request) {
                  sc::FakeClock* clock = host.fakeClock();
                  if (!clock) throw AutomationError("the clock is the real one and cannot be moved (run with a fake clock)");
                  if (!has(request, "utc") && !has(request, "advance") && !has(request, "localOffset"))
                      throw AutomationError("clock.set needs 'utc', 'advance' or 'localOffset'");
                  // Check everything before changing anything, so a refused request leaves the clock alone.
                  std::optional<sc::SystemTime> target;
                  if (has(request, "utc")) {
                      const std::string text = stringField(request, "utc");
                      target = parseIsoTime(text);
                      if (!target)
                          throw AutomationError("field 'utc' must be an ISO 8601 time from year 1678 to 2261, "
                                                "like 2024-06-15T15:04:05Z, not '" + text + "'");
                  }
                  const sc::SystemTime base = target.value_or(clock->utcNow());
                  std::chrono::nanoseconds step{0};
                  if (has(request, "advance")) {
                      const double seconds = numberField(request, "advance");
                      const double after = std::chrono::duration<double>(base.time_since_epoch()).count() + seconds;
                      // Nanosecond time points hold about +-292 years around 1970.
                      if (std::fabs(seconds) > 1e9 || std::fabs(after) > 9.2e9)
                          throw AutomationError("field 'advance' moves the clock out of its range");
                      step = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
                  }
                  std::optional<int64_t> offset;
                  if (has(request, "localOffset")) offset = integerField(request, "localOffset", -18 * 3600, 18 * 3600);

                  clock->set(base + step);
                  if (offset) clock->setLocalOffset(std::chrono::seconds{*offset});
                  return clockJson(host);
              });

    core_.add("app.state", "sends the app to the background or brings it back: {\"state\":\"background\"}",
              [&host](const Json& request) {
                  const std::string state = stringField(request, "state");
                  if (state != "background" && state != "foreground")
                      throw AutomationError("field 'state' must be \"background\" or \"foreground\"");
                  host.setForeground(state == "foreground");
                  return Json{{"state", state}};
              });

    core_.add("snapshot", "writes a PNG of what the player sees now: {\"path\":\"screen.png\"}",
              [this, &host](const Json& request) {
                  const std::string text = stringField(request, "path");
                  // A NUL would cut the name short of ".png" in the C calls underneath.
                  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
                      throw AutomationError("field 'path' must not hold control characters");
                  const std::filesystem::path path = text;
                  if (path.empty() || path.extension() != ".png" || path.filename() == ".png")
                      throw AutomationError("field 'path' must name a .png file");
                  std::error_code ec;
                  const auto status = std::filesystem::symlink_status(path, ec);
                  if (std::filesystem::is_symlink(status))
                      throw AutomationError("'" + path.string() + "' is a symbolic link; refusing to write through it");
                  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
                      throw AutomationError("'" + path.string() + "' exists and is not a regular file");
                  if (std::filesystem::exists(status) && !looksLikePng(path))
                      throw AutomationError("'" + path.string() + "' exists and is not a PNG picture; refusing to overwrite it");
                  if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path()))
                      throw AutomationError("the folder of '" + path.string() + "' does not exist");
                  sc::Picture shot = snapshotSource_ ? snapshotSource_() : sc::Snapshot::take(host.engine());
                  std::string error;
                  if (!shot.writePng(path, &error)) throw AutomationError(error);
                  return Json{{"path", path.string()}, {"width", shot.width}, {"height", shot.height}};
              });

    core_.add("quit", "ends the session after this reply", [this](const Json&) {
        quit_ = true;
        return Json::object();
    });

    addDrivingCommands(core_, host);
    // The game's own commands, beside those its subsystems add.
    addEditorCommands(host.commands(), host);
}

Json AutomationServer::dispatch(const Json& request) {
    if (!request.is_object()) throw AutomationError("a request must be a JSON object like {\"cmd\":\"scene\"}");
    auto cmd = request.find("cmd");
    if (cmd == request.end()) throw AutomationError("missing field 'cmd' (the command name; try {\"cmd\":\"help\"})");
    if (!cmd->is_string()) throw AutomationError("field 'cmd' must be a string");
    const std::string name = cmd->get<std::string>();
    const sc::AutomationCommands::Handler* handler = core_.find(name);
    if (!handler) handler = host_.commands().find(name);
    if (!handler) throw AutomationError("unknown command '" + name + "' (try {\"cmd\":\"help\"})");
    Json fields = (*handler)(request);
    return fields.is_object() ? fields : Json::object();
}

Json AutomationServer::handle(const Json& request) {
    Json reply;
    try {
        reply = dispatch(request);
        reply["ok"] = true;
        reply.erase("error");
    } catch (const AutomationError& error) {
        reply = {{"ok", false}, {"error", error.what()}};
    } catch (const Json::exception& error) {
        reply = {{"ok", false}, {"error", std::string("bad request: ") + error.what()}};
    } catch (const std::exception& error) {
        reply = {{"ok", false}, {"error", error.what()}};
    }
    if (request.is_object() && request.contains("id"))
        reply["id"] = request["id"];
    else
        reply.erase("id");
    return reply;
}

std::string AutomationServer::handleLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) return {};

    Json reply;
    // A request nested thousands deep would parse, then overflow the stack when its id is
    // copied into the reply or printed: refused before it is parsed.
    const bool tooDeep = game::jsonDeeperThan(line);
    Json request = tooDeep ? Json(Json::value_t::discarded) : Json::parse(line.begin(), line.end(), nullptr, false);
    if (tooDeep)
        reply = {{"ok", false},
                 {"error", "request nests objects and arrays more than " + std::to_string(game::kMaxJsonDepth) +
                               " deep"}};
    else if (request.is_discarded())
        reply = {{"ok", false}, {"error", "not valid JSON: " + std::string(line.substr(0, 80))}};
    else
        reply = handle(request);

    // "ok" first and "id" next, so a reply reads at a glance.
    nlohmann::ordered_json ordered;
    ordered["ok"] = reply["ok"];
    if (reply.contains("id")) ordered["id"] = reply["id"];
    for (auto it = reply.begin(); it != reply.end(); ++it)
        if (it.key() != "ok" && it.key() != "id") ordered[it.key()] = nlohmann::ordered_json(it.value());
    return ordered.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int AutomationServer::serve(std::istream& in, std::ostream& out) {
    std::string line;
    while (!quit_ && std::getline(in, line)) {
        const std::string reply = handleLine(line);
        if (reply.empty()) continue;
        out << reply << '\n' << std::flush;
    }
    return 0;
}

}  // namespace app
