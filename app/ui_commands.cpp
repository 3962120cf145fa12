/*
 * Lets automation requests look at the scene's objects and work its controls. Requests that name
 * an object go through objectAt, which looks the path up afresh each time, so no object is
 * remembered from one request to the next. The describing functions turn objects into JSON, while
 * tap, scroll and key first check the request, throwing AutomationError to refuse it, and then
 * act. Taps and scrolls go straight to the component; keys go to the sink when one is set, else to
 * the engine's input.
 */
#include "ui_commands.hpp"

#include <optional>
#include <string>
#include <utility>

#include "platform/input.hpp"
#include "platform/ui.hpp"
#include "request_fields.hpp"
#include "run_commands.hpp"
#include "ui_survey.hpp"

namespace app {

namespace {

using sc::AutomationError;
using sc::Json;
using namespace fields;

// Callers get a live object or an exception, so they need no null check. Whether the object is
// active is not looked at here; that is left to the caller, as in scroll. The reference is meant
// for the current request only, since running the game can remove the object.
sc::Object& objectAt(game::GameHost& host, const Json& request) {
    const std::string path = stringField(request, "path");
    sc::Object* object = host.engine().find(path);
    if (!object) throw AutomationError("no object at path '" + path + "'");
    return *object;
}

// ---------------------------------------------------------------- descriptions

Json colour(sc::Color c) { return Json::array({num(c.r), num(c.g), num(c.b), num(c.a)}); }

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
    // Only a value outside the cases above gets here, and it is reported as a box. A new shape
    // needs its own case, or clients will be told it is a box.
    return "box";
}

Json listenerNames(const sc::Button& button) {
    // Starts as an array, so a button without listeners gives [] and not null.
    Json names = Json::array();
    for (const sc::Button::Listener& listener : button.listeners()) names.push_back(listener.description);
    return names;
}

// The UI components of an object, one entry per kind it has.
void describeUiElements(const sc::Object& object, Json& j) {
    // A key is present only when the object has that part, so a client can test for the key
    // itself. Disabled components are described too, with "enabled" false; visibleUi is stricter.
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
        // An empty reason means the button can be clicked. "clickable" and "whyNotClickable" come
        // from this one call and so cannot disagree, while "interactable" and "enabled" are the
        // button's own flags.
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
}

// Builds the answer to "find". describeUiElements adds its keys to this same JSON object, so a key
// added here must not share a name with one of them ("rect", "text", "button" and so on), or it
// would be overwritten.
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
    // Children are given by name, not described, which keeps the answer small. A client goes
    // deeper by asking for a longer path: "Canvas/Menu" with the child "Play" leads to
    // "Canvas/Menu/Play".
    for (const sc::Object* child : object.children()) children.push_back(child->name());
    j["children"] = std::move(children);
    if (object.visual)
        j["visual"] = {{"shape", shapeName(object.visual->shape)}, {"size", vec(object.visual->size)},
                       {"color", colour(object.visual->color)}};
    describeUiElements(object, j);
    return j;
}

// The panels, buttons, sliders, toggles and texts a player can see now, in tree order.
Json visibleUi(const sc::Engine& engine) {
    Json elements = Json::array();
    forEachObject(engine, [&](sc::Object& object) {
        // Leaves out this object only; the walk goes on, and the children of an inactive object
        // fail the same test on their own visit.
        if (!object.activeInHierarchy()) return;
        const std::string path = object.path();
        // The tests are independent, so one object can give several entries with the same path: a
        // button that also holds a text is listed as "button" and as "text". Images and scroll
        // views get no entry of their own kind.
        if (isPanel(object)) elements.push_back({{"path", path}, {"kind", "panel"}});
        // Unlike the toggles, sliders and texts below, a button is not dropped when disabled: it
        // is listed with the reason it cannot be clicked, so that a client can see why a tap would
        // be refused.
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

// ---------------------------------------------------------------- a player's hands

Json tap(game::GameHost& host, const Json& request) {
    sc::Object& object = objectAt(host, request);
    sc::Button* button = object.get<sc::Button>();
    if (!button) throw AutomationError("the object '" + object.path() + "' has no Button");
    // This is the same test that "find" and "ui" report, so a button they show as clickable is
    // accepted here as long as nothing has changed in between.
    const std::string why = button->whyNotClickable();
    if (!why.empty()) throw AutomationError("cannot tap: " + why);
    // The path and listener names are copied before the click because a listener may run game code
    // that removes the object or changes the scene. After click() neither the object nor the
    // button is touched again.
    const std::string path = object.path();
    Json listeners = listenerNames(*button);
    button->click();
    return Json{{"path", path}, {"listeners", std::move(listeners)}};
}

Json scroll(game::GameHost& host, const Json& request) {
    sc::Object& object = objectAt(host, request);
    sc::ScrollView* view = object.get<sc::ScrollView>();
    if (!view) throw AutomationError("the object '" + object.path() + "' has no ScrollView");
    if (!object.activeInHierarchy())
        throw AutomationError("cannot scroll: '" + object.path() + "' is not active in the hierarchy");
    const double limit = 100000;
    // A missing "dx" or "dy" counts as 0, so {"dx":-300} alone moves the view sideways. With both
    // missing the view is asked to move by nothing, and the answer simply reports where it stands.
    const double dx = has(request, "dx") ? numberField(request, "dx", -limit, limit) : 0;
    const double dy = has(request, "dy") ? numberField(request, "dy", -limit, limit) : 0;
    view->scrollBy(static_cast<float>(dx), static_cast<float>(dy));
    // The positions are read after scrollBy, so the answer gives the place the view ended up at,
    // not the distance asked for.
    return Json{{"path", object.path()},
                {"horizontalPosition", num(view->horizontalPosition)},
                {"verticalPosition", num(view->verticalPosition)}};
}

// Key names for the codes of platform/input.hpp; a single printable character is its own code.
std::optional<int> keyCodeByName(const std::string& name) {
    // Names must match exactly, upper and lower case included: "Escape" is found, "escape" is not.
    // A key that is to be reachable by name and is not a single character needs a line in this
    // table.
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
    // The limits leave out the space (32) and DEL (127), so a space must be sent as "Space". "a"
    // gives 97 and "A" gives 65. A byte outside ASCII fails the test whether char is signed or
    // not.
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) return name[0];
    return std::nullopt;
}

// Accepts a name or a number, told apart by the JSON type. The number 27 is taken as a code, but
// the string "27" is looked up as a name and refused, being neither in the table nor a single
// character.
int keyCode(const Json& request) {
    const Json& code = field(request, "code");
    if (code.is_string()) {
        const std::optional<int> named = keyCodeByName(code.get<std::string>());
        if (!named) throw AutomationError("unknown key name '" + code.get<std::string>() + "'");
        return *named;
    }
    // The upper limit is the last valid code, Count - 1, so a number that passes can be handed to
    // the input as it is.
    return static_cast<int>(integerField(request, "code", 0, sc::key::Count - 1));
}

Json key(sc::Engine& engine, const KeySink& keySink, const Json& request) {
    const int code = keyCode(request);
    const std::string state = stringField(request, "state");
    // Checked before the key goes anywhere; without this, a misspelt state would fall through to
    // the branches below and count as a release.
    if (state != "down" && state != "up")
        throw AutomationError("field 'state' must be \"down\" or \"up\"");
    // With a sink set, the engine's input is not touched here, so the sink has to pass the key on
    // itself. A "down" is not paired with an "up" either: the client must send the release as a
    // request of its own.
    if (keySink)
        keySink(code, state == "down");
    else if (state == "down")
        engine.input().press(code);
    else
        engine.input().release(code);
    // The code is returned as a number even when the request gave a name, so a client that sent
    // "a" reads back 97.
    return Json{{"code", code}, {"state", state}};
}

}  // namespace

void addUiCommands(sc::AutomationCommands& commands, game::GameHost& host, const KeySink& keySink) {
    // This engine is fetched once and kept by the "ui" and "key" handlers, while "find", "tap" and
    // "scroll" ask the host at each request. The two agree only as long as the host keeps the same
    // engine.
    sc::Engine& engine = host.engine();
    commands.add("find", "an object by path: active flags, world position and rotation, its UI elements: {\"path\":\"...\"}",
                 [&host](const Json& request) { return describeObject(objectAt(host, request)); });
    commands.add("ui", "every visible panel, button, toggle, slider and text of the scene with its path",
                 [&engine](const Json&) {
                     // The scene's own fields come first and "elements" is added beside them, so
                     // one answer tells both which scene is loaded and what it shows.
                     Json j = sceneJson(engine);
                     j["elements"] = visibleUi(engine);
                     return j;
                 });
    commands.add("tap", "presses a button as a player would, refused when a player could not: {\"path\":\"Canvas/Menu/Play\"}",
                 [&host](const Json& request) { return tap(host, request); });
    commands.add("scroll",
                 "drags a scroll view's content by reference pixels, as a player's drag does: "
                 "{\"path\":\"Canvas/List\",\"dx\":-300,\"dy\":0}",
                 [&host](const Json& request) { return scroll(host, request); });
    // The handler refers to the caller's KeySink object and holds no copy. It must therefore be a
    // lasting variable: a lambda written directly in the call would be converted to a temporary
    // KeySink that is gone before the first request.
    commands.add("key",
                 "presses or releases a key from the next frame on: {\"code\":27,\"state\":\"down\"} (or a name: "
                 "\"Escape\", \"Space\", \"UpArrow\", \"a\" ...)",
                 [&engine, &keySink](const Json& request) { return key(engine, keySink, request); });
}

}  // namespace app
