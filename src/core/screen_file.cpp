/*
 * Reads a screen's JSON, checks it in full, then builds objects from it or carries an edit over to
 * objects already alive. parse() runs the check functions, which also swap palette names for
 * numbers, and keeps the checked nodes; build(), buildTemplate() and patch() read those nodes
 * without testing types again, so a new field needs its check before it is used. Checks throw
 * FieldError, which parse() turns into a ContentError with a line number where one is found.
 * Listener names and object references can only be resolved while building, so those errors are
 * raised there.
 */
#include "core/screen_file.hpp"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "core/json_locate.hpp"
#include "platform/ui.hpp"

namespace game {

namespace {

using nlohmann::json;

// Raised while checking a file; turned into a ContentError that names the line.
struct FieldError {
    // Dotted path from the top of the document, such as screen.children[2].rect; parse() uses it
    // to look up the line.
    std::string field;
    std::string problem;
};

std::string join(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

// What each block of a node may hold, and of what kind. A block's unknown field is an
// error, so a misspelt one is never a default.
enum class FieldKind { Boolean, Number, WholeNumber, Text, Colour, Align, Names, KeyCode };
// An absent field passes unless `required` is set, as it is for a key's code and name.
struct FieldRule {
    const char* name;
    FieldKind kind;
    bool required = false;
};

// The one table behind both the block checks and the list of allowed node fields. A block or field
// added here is accepted at once, but has no effect until apply() or link() reads it.
const std::map<std::string, std::vector<FieldRule>>& blockRules() {
    using K = FieldKind;
    static const std::map<std::string, std::vector<FieldRule>> rules = {
        {"image", {{"color", K::Colour}, {"sprite", K::Text}, {"fill", K::Number}, {"passesTouches", K::Boolean}}},
        {"text",
         {{"text", K::Text}, {"size", K::WholeNumber}, {"align", K::Align}, {"color", K::Colour}, {"plain", K::Boolean}}},
        {"button", {{"locked", K::Boolean}, {"listeners", K::Names}}},
        {"slider",
         {{"min", K::Number}, {"max", K::Number}, {"value", K::Number}, {"whole", K::Boolean}, {"locked", K::Boolean}}},
        {"toggle", {{"on", K::Boolean}}},
        {"scroll",
         {{"horizontalPosition", K::Number},
          {"verticalPosition", K::Number},
          {"horizontal", K::Boolean},
          {"vertical", K::Boolean},
          {"content", K::Text}}},
        {"group", {{"locked", K::Boolean}, {"passesTouches", K::Boolean}, {"alpha", K::Number}}},
        {"modal", {{"focus", K::Text}}},
        {"key", {{"code", K::KeyCode, true}, {"name", K::Text, true}}},
    };
    return rules;
}

// Block names are taken from blockRules(), so only the fields that are not blocks are spelled out
// here.
const std::set<std::string>& nodeFields() {
    static const std::set<std::string> fields = [] {
        std::set<std::string> out = {"name", "rect", "anchor", "active", "unrecorded", "children"};
        for (const auto& [block, rules] : blockRules()) out.insert(block);
        return out;
    }();
    return fields;
}

[[noreturn]] void unknownField(const std::string& field, const std::vector<std::string>& known) {
    std::string list;
    for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
    throw FieldError{field, "unknown field (known: " + list + ")"};
}

// Absent is fine, but a list that is present must have exactly `count` entries: toColour() and
// apply() index the elements directly, with no size test of their own.
void numbers(const json& node, const std::string& key, size_t count, const std::string& where) {
    if (!node.contains(key)) return;
    const json& v = node[key];
    if (!v.is_array() || v.size() != count)
        throw FieldError{join(where, key), "expected " + std::to_string(count) + " numbers"};
    for (const json& n : v)
        if (!n.is_number()) throw FieldError{join(where, key), "expected " + std::to_string(count) + " numbers"};
}

void typed(const json& node, const std::string& key, json::value_t type, const char* what, const std::string& where) {
    if (!node.contains(key)) return;
    const json& v = node[key];
    // number_float stands for any number, since the parser stores 0 as an integer and "min": 0
    // must pass. Other types must match exactly: number_unsigned takes 28 but refuses -3 and 28.0.
    const bool ok = type == json::value_t::number_float ? v.is_number() : v.type() == type;
    if (!ok) throw FieldError{join(where, key), std::string("expected ") + what};
}

void boolean(const json& node, const std::string& key, const std::string& where) {
    typed(node, key, json::value_t::boolean, "true or false", where);
}
void number(const json& node, const std::string& key, const std::string& where) {
    typed(node, key, json::value_t::number_float, "a number", where);
}
void string(const json& node, const std::string& key, const std::string& where) {
    typed(node, key, json::value_t::string, "a text", where);
}

// A colour as four numbers, or the name of one in the file's palette (replaced by its
// numbers, so a palette edit shows as an edit of every node that uses it).
void colour(json& node, const std::string& key, const json& palette, const std::string& where) {
    if (!node.contains(key)) return;
    json& v = node[key];
    if (v.is_string()) {
        const auto it = palette.find(v.get<std::string>());
        if (it == palette.end()) throw FieldError{join(where, key), "no colour named \"" + v.get<std::string>() + "\" in the palette"};
        // The name is overwritten in the node itself, so later code only meets four numbers. The
        // entry needs no check here because parse() has already checked the whole palette.
        v = *it;
        return;
    }
    numbers(node, key, 4, where);
}

void checkField(json& block, const FieldRule& rule, const json& palette, const std::string& at) {
    if (!block.contains(rule.name)) {
        if (rule.required) throw FieldError{join(at, rule.name), "missing"};
        return;
    }
    switch (rule.kind) {
        case FieldKind::Boolean: return boolean(block, rule.name, at);
        case FieldKind::Number: return number(block, rule.name, at);
        case FieldKind::WholeNumber:
            return typed(block, rule.name, json::value_t::number_unsigned, "a whole number of points", at);
        case FieldKind::KeyCode:
            // Signed and unsigned integers both pass, so unlike a text size a key code may be
            // negative.
            if (!block[rule.name].is_number_integer()) throw FieldError{join(at, rule.name), "expected a key code"};
            return;
        case FieldKind::Text: return string(block, rule.name, at);
        case FieldKind::Colour: return colour(block, rule.name, palette, at);
        case FieldKind::Align: {
            const json& a = block[rule.name];
            if (!a.is_string() || (a != "left" && a != "center" && a != "right"))
                throw FieldError{join(at, rule.name), "expected \"left\", \"center\" or \"right\""};
            return;
        }
        case FieldKind::Names: {
            const json& l = block[rule.name];
            if (!l.is_array()) throw FieldError{join(at, rule.name), "expected a list of listener names"};
            // The index goes into the field path, so the error points at the faulty entry and not
            // just at the list.
            for (size_t i = 0; i < l.size(); ++i)
                if (!l[i].is_string())
                    throw FieldError{join(at, rule.name) + "[" + std::to_string(i) + "]", "expected a listener name"};
            return;
        }
    }
}

void checkBlock(json& block, const std::vector<FieldRule>& rules, const json& palette, const std::string& at) {
    if (!block.is_object()) throw FieldError{at, "expected an object"};
    // Unknown names are looked for before the rules run, so a misspelt required field is reported
    // as what was typed: "cod" in a key block gives an unknown field, not a missing "code".
    for (const auto& [key, value] : block.items()) {
        bool known = false;
        for (const FieldRule& rule : rules) known = known || key == rule.name;
        if (known) continue;
        std::vector<std::string> names;
        for (const FieldRule& rule : rules) names.emplace_back(rule.name);
        std::sort(names.begin(), names.end());
        unknownField(join(at, key), names);
    }
    for (const FieldRule& rule : rules) checkField(block, rule, palette, at);
}

// Declared ahead because checkNode() and checkChildren() call each other, one level of the tree at
// a time.
void checkChildren(json& children, const json& palette, const std::string& where);

// Takes the node by mutable reference because the colour check rewrites palette names in place. It
// stops at the first problem, so a file reports one error per attempt.
void checkNode(json& node, const json& palette, const std::string& where) {
    if (!node.is_object()) throw FieldError{where, "expected an object"};
    for (const auto& [key, value] : node.items())
        if (!nodeFields().count(key)) unknownField(join(where, key), {nodeFields().begin(), nodeFields().end()});
    if (!node.contains("name") || !node["name"].is_string() || node["name"].get<std::string>().empty())
        throw FieldError{join(where, "name"), "every node needs a name"};
    if (node["name"].get<std::string>().find('/') != std::string::npos)
        throw FieldError{join(where, "name"), "a name cannot hold '/': it is a path separator"};
    numbers(node, "rect", 4, where);
    numbers(node, "anchor", 2, where);
    // apply() reads the anchor only as part of a rect, so an anchor alone would be ignored without
    // a word.
    if (node.contains("anchor") && !node.contains("rect")) throw FieldError{join(where, "anchor"), "an anchor needs a rect"};
    boolean(node, "active", where);
    boolean(node, "unrecorded", where);
    for (const auto& [block, rules] : blockRules())
        if (node.contains(block)) checkBlock(node[block], rules, palette, join(where, block));
    if (node.contains("children")) checkChildren(node["children"], palette, join(where, "children"));
}

void checkChildren(json& children, const json& palette, const std::string& where) {
    if (!children.is_array()) throw FieldError{where, "expected a list of nodes"};
    std::set<std::string> names;
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        checkNode(children[i], palette, at);
        // Two children of one name would make the second unreachable by path.
        const std::string name = children[i]["name"].get<std::string>();
        // patchNode() pairs old, new and live children by name as well, so it depends on this rule
        // too.
        if (!names.insert(name).second) throw FieldError{join(at, "name"), "a second child named \"" + name + "\""};
    }
}

// Expects the four numbers that the colour check leaves behind, in the order red, green, blue,
// alpha.
sc::Color toColour(const json& v) {
    return sc::Color{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
}

sc::TextAlign toAlign(const std::string& a) {
    if (a == "left") return sc::TextAlign::Left;
    if (a == "right") return sc::TextAlign::Right;
    return sc::TextAlign::Center;
}

// Which fields of a node to apply: all of them when building, only the edited ones when
// patching. A block's field is applied when `fields` holds "block" or "block.field".
struct FieldFilter {
    const std::set<std::string>* fields = nullptr;  // null: everything
    // With "image.color" in the set, only the colour is applied. With plain "image", every image
    // field is, because the part before the dot is looked up too; patchNode() puts that in when a
    // whole block is new.
    bool has(const std::string& f) const {
        if (!fields) return true;
        if (fields->count(f)) return true;
        const size_t dot = f.find('.');
        return dot != std::string::npos && fields->count(f.substr(0, dot));
    }
};

// Reuses a component that is already there, so patching does not add a second one, and a key
// shares the button made by the node's button block.
template <class T>
T& component(sc::Object& o) {
    if (T* existing = o.get<T>()) return *existing;
    return o.add<T>();
}

// Sets what a node says on an object. Components are added in a fixed order (image, text,
// button, ...) so a file's key order never changes what is built.
void apply(sc::Engine& engine, sc::Object& o, const json& node, const FieldFilter& f, const ScreenListeners& listeners,
           const std::filesystem::path& file) {
    // Rect and anchor live in one UiRect that is replaced as a whole, so a change to either reads
    // both again; without an anchor field the anchor goes back to 0, 0.
    if (node.contains("rect") && (f.has("rect") || f.has("anchor"))) {
        const json& r = node["rect"];
        sc::UiRect rect{r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>(), 0, 0};
        if (node.contains("anchor")) {
            rect.anchorX = node["anchor"][0].get<float>();
            rect.anchorY = node["anchor"][1].get<float>();
        }
        o.rect = rect;
    }
    if (node.contains("image")) {
        const json& b = node["image"];
        auto& img = component<sc::Image>(o);
        // An absent field sets its default instead of being skipped. patchNode() relies on this:
        // when an edit removes "color" from the block, image.color is in the filter and the image
        // turns white again. The defaults in this function are also the ones exportScreenNode()
        // leaves out.
        if (f.has("image.color")) img.color = b.contains("color") ? toColour(b["color"]) : sc::Color::white();
        if (f.has("image.sprite")) img.sprite = b.value("sprite", std::string());
        if (f.has("image.fill")) img.fillAmount = b.value("fill", 1.0f);
        if (f.has("image.passesTouches")) img.catchesTouches = !b.value("passesTouches", false);
    }
    if (node.contains("text")) {
        const json& b = node["text"];
        auto& t = component<sc::Text>(o);
        if (f.has("text.text")) t.text = b.value("text", std::string());
        if (f.has("text.size")) t.fontSize = b.value("size", 28);
        if (f.has("text.align")) t.align = toAlign(b.value("align", std::string("center")));
        if (f.has("text.color")) t.color = b.contains("color") ? toColour(b["color"]) : sc::Color::white();
        if (f.has("text.plain")) t.richText = !b.value("plain", false);
    }
    if (node.contains("button")) {
        const json& b = node["button"];
        // Has to be noted before component() runs, since that call adds the button and the test
        // would then always find one.
        const bool fresh = o.get<sc::Button>() == nullptr;
        auto& button = component<sc::Button>(o);
        if (f.has("button.locked")) button.interactable = !b.value("locked", false);
        // Listeners are wiring, not looks: added once, when the button is built.
        if (fresh && b.contains("listeners"))
            for (const json& name : b["listeners"]) {
                const auto it = listeners.find(name.get<std::string>());
                if (it == listeners.end())
                    throw ContentError(file, o.path(), "listener \"" + name.get<std::string>() + "\" is not one the scene offers");
                button.addListener(it->first, it->second);
            }
    }
    if (node.contains("slider")) {
        const json& b = node["slider"];
        auto& s = component<sc::Slider>(o);
        if (f.has("slider.min")) s.minValue = b.value("min", 0.0f);
        if (f.has("slider.max")) s.maxValue = b.value("max", 1.0f);
        if (f.has("slider.whole")) s.wholeNumbers = b.value("whole", false);
        if (f.has("slider.locked")) s.interactable = !b.value("locked", false);
        // Comes after the limits, so a missing value falls back to the new minimum: min 1 and max
        // 10 with no value gives setValue(1). A patch that touches either limit sets the value
        // again as well.
        if (f.has("slider.value") || f.has("slider.min") || f.has("slider.max"))
            s.setValue(b.value("value", s.minValue));
    }
    // An empty toggle block still adds the component, because a new block puts "toggle" in the
    // filter, which covers toggle.on.
    if (node.contains("toggle") && f.has("toggle.on")) component<sc::Toggle>(o).isOn = node["toggle"].value("on", false);
    if (node.contains("scroll")) {
        const json& b = node["scroll"];
        // The content reference is left to link(), since the object it names may be a child that
        // has not been built yet.
        auto& v = component<sc::ScrollView>(o);
        if (f.has("scroll.horizontalPosition")) v.horizontalPosition = b.value("horizontalPosition", 0.0f);
        if (f.has("scroll.verticalPosition")) v.verticalPosition = b.value("verticalPosition", 1.0f);
        if (f.has("scroll.horizontal")) v.horizontal = b.value("horizontal", true);
        if (f.has("scroll.vertical")) v.vertical = b.value("vertical", false);
    }
    if (node.contains("group")) {
        const json& b = node["group"];
        auto& g = component<sc::Group>(o);
        if (f.has("group.locked")) g.interactable = !b.value("locked", false);
        if (f.has("group.passesTouches")) g.blocksTouches = !b.value("passesTouches", false);
        if (f.has("group.alpha")) g.alpha = b.value("alpha", 1.0f);
    }
    if (node.contains("modal")) component<sc::Modal>(o);
    // Applied only when the object has no key yet, which keeps a patch from adding the tap
    // listener a second time.
    if (node.contains("key") && !o.get<sc::KeyControl>()) {
        const int key = node["key"]["code"].get<int>();
        o.add<sc::KeyControl>(key);
        // exportScreenNode() recognises this listener by the "tap key " prefix and reads the key's
        // name up to the next space, so a change of wording must be made there too.
        component<sc::Button>(o).addListener("tap key " + node["key"]["name"].get<std::string>() + " (held while touched)",
                                             [&engine, key] {
                                                 // One tap presses and releases the key in the same
                                                 // call. The engine is captured by reference and so
                                                 // must outlive the button.
                                                 engine.input().press(key);
                                                 engine.input().release(key);
                                             });
    }
    if (node.value("unrecorded", false)) component<sc::Unrecorded>(o);
}

// References inside a subtree (a scroll view's content, a dialogue's first focus) are
// set once the whole subtree exists.
void link(sc::Object& o, const json& node, const std::filesystem::path& file) {
    if (node.contains("scroll") && node["scroll"].contains("content")) {
        const std::string path = node["scroll"]["content"].get<std::string>();
        sc::Object* content = o.find(path);
        if (!content) throw ContentError(file, o.path() + ".scroll.content", "no object \"" + path + "\" below it");
        // The component is used without a null test because apply() has already added a ScrollView
        // to an object whose node has a scroll block; the modal below relies on the same order.
        o.get<sc::ScrollView>()->content = content->ref();
    }
    if (node.contains("modal") && node["modal"].contains("focus")) {
        const std::string path = node["modal"]["focus"].get<std::string>();
        sc::Object* focus = o.find(path);
        if (!focus) throw ContentError(file, o.path() + ".modal.focus", "no object \"" + path + "\" below it");
        o.get<sc::Modal>()->focusFirst = focus->ref();
    }
}

// Builds a node and everything below it, depth first. A non-empty `name` replaces the node's own,
// which lets one template be built under several names; it is not passed down, so children keep
// the names in the file.
sc::Object& buildNode(sc::Engine& engine, const json& node, sc::Object* parent, const ScreenListeners& listeners,
                      const std::filesystem::path& file, const std::string& name = {}) {
    sc::Object& o = engine.create(name.empty() ? node["name"].get<std::string>() : name, parent);
    apply(engine, o, node, FieldFilter{}, listeners, file);
    // Hidden before its children exist, so none of them is enabled only to be disabled.
    if (!node.value("active", true)) o.setActive(false);
    if (node.contains("children"))
        for (const json& child : node["children"]) buildNode(engine, child, &o, listeners, file);
    // Runs after the loop over the children, so a path such as Viewport/Content can be found
    // whatever the depth.
    link(o, node, file);
    return o;
}

// The fields of one node (children left out), flattened to "rect", "text.text", ...
std::map<std::string, json> fieldsOf(const json& node) {
    // For a node with a rect and an image that has a colour, the keys are rect, rect.*,
    // image.color and image.*. The .* entries are always true, so they differ between two nodes
    // only by being there or not.
    std::map<std::string, json> out;
    for (const auto& [key, value] : node.items()) {
        // Children are compared one by one in patchNode(), and the name is what pairs two nodes,
        // so it is the same on both sides.
        if (key == "children" || key == "name") continue;
        if (value.is_object())
            for (const auto& [sub, v] : value.items()) out[key + "." + sub] = v;
        else
            out[key] = value;
        // A block that appears or goes changes the object even with no fields of its own.
        out[key + ".*"] = true;
    }
    return out;
}

// Carries over only what differs between the two versions of the node. Values the running game has
// changed on the object stay as they are unless the edit touches the same field.
void patchNode(sc::Engine& engine, sc::Object& o, const json& before, const json& after, const ScreenListeners& listeners,
               const std::filesystem::path& file) {
    const std::map<std::string, json> was = fieldsOf(before), now = fieldsOf(after);
    std::set<std::string> changed;
    for (const auto& [field, value] : now) {
        const auto it = was.find(field);
        // An image block that is new, even an empty one, shows up as image.*; cutting the last two
        // characters leaves "image", which makes the filter apply the whole block.
        if (it == was.end() || it->second != value) changed.insert(field.substr(0, field.size() - (field.ends_with(".*") ? 2 : 0)));
    }
    for (const auto& [field, value] : was)
        if (!now.count(field) && !field.ends_with(".*")) changed.insert(field);  // a field dropped: back to its default
    if (!changed.empty()) {
        FieldFilter filter{&changed};
        apply(engine, o, after, filter, listeners, file);
        // apply() leaves the active state to its callers. Here it is set only if the edit changed
        // it, so a panel the game has opened or closed meanwhile is not switched by an unrelated
        // edit.
        if (changed.count("active")) o.setActive(after.value("active", true));
        link(o, after, file);
    }

    // Points into `before` instead of copying nodes, so `before` must stay unchanged until this
    // call returns.
    std::map<std::string, const json*> oldChildren;
    if (before.contains("children"))
        for (const json& c : before["children"]) oldChildren[c["name"].get<std::string>()] = &c;
    if (!after.contains("children")) return;
    // Runs even when the node's own fields are unchanged, since an edit may lie deeper. A child in
    // both versions and alive is patched, and one with no live object is built. A live child that
    // the old version did not list is left alone.
    for (const json& child : after["children"]) {
        const std::string name = child["name"].get<std::string>();
        sc::Object* existing = o.find(name);
        const auto old = oldChildren.find(name);
        if (existing && old != oldChildren.end())
            patchNode(engine, *existing, *old->second, child, listeners, file);
        else if (!existing)
            buildNode(engine, child, &o, listeners, file);
    }
}

}  // namespace

ScreenFile ScreenFile::load(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are on disk, with no line-end translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(file, "", "cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return parse(file, text.str());
}

// Works on text already in memory; `file` is not opened here, only kept for error messages.
ScreenFile ScreenFile::parse(const std::filesystem::path& file, const std::string& text) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // The parser counts bytes from 1 and lineOfOffset() is given an offset from 0, so one is
        // taken off. A count of 0 stays 0, because subtracting from it would wrap round to a huge
        // offset.
        throw ContentError(file.string() + ":" + std::to_string(lineOfOffset(text, e.byte == 0 ? 0 : e.byte - 1)), "",
                           std::string("not JSON: ") + e.what());
    }
    ScreenFile out;
    out.path_ = file;
    std::string field;
    try {
        if (!doc.is_object()) throw FieldError{"", "expected an object with a \"screen\""};
        for (const auto& [key, value] : doc.items())
            if (key != "palette" && key != "screen" && key != "templates")
                throw FieldError{key, "unknown field (known: palette, screen, templates)"};
        if (doc.contains("palette")) {
            if (!doc["palette"].is_object()) throw FieldError{"palette", "expected colours by name"};
            // Must come before any node is checked: colour() copies palette entries into nodes
            // without testing them again.
            for (const auto& [name, value] : doc["palette"].items()) numbers(doc["palette"], name, 4, "palette");
        }
        // A copy, so the palette stays separate from the document that checkNode() edits.
        const json palette = doc.contains("palette") ? doc["palette"] : json::object();
        if (!doc.contains("screen") && !doc.contains("templates")) throw FieldError{"screen", "missing"};
        if (doc.contains("screen")) {
            json& screen = doc["screen"];
            // A screen may be one node or a list of them; both end up in nodes_, so the building
            // code handles a single form.
            if (screen.is_array()) {
                for (size_t i = 0; i < screen.size(); ++i) {
                    checkNode(screen[i], palette, "screen[" + std::to_string(i) + "]");
                    // Copied after the check on purpose: checkNode() has by then replaced palette
                    // names with numbers, and a copy taken earlier would still hold names that
                    // toColour() cannot read.
                    out.nodes_.push_back(screen[i]);
                }
            } else {
                checkNode(screen, palette, "screen");
                out.nodes_.push_back(screen);
            }
        }
        if (doc.contains("templates")) {
            if (!doc["templates"].is_object()) throw FieldError{"templates", "expected nodes by name"};
            for (auto& [name, node] : doc["templates"].items()) {
                checkNode(node, palette, "templates." + name);
                out.templates_[name] = node;
            }
        }
    } catch (const FieldError& e) {
        // A result of 0 or less means there is no line to show, and the message then names only
        // the file and the field.
        const int line = lineOfField(text, e.field);
        throw ContentError(file.string() + (line > 0 ? ":" + std::to_string(line) : std::string()), e.field, e.problem);
    }
    return out;
}

// Null when there is no such template. The pointer leads into templates_, so it is good only as
// long as this ScreenFile keeps that entry.
const nlohmann::json* ScreenFile::templateNode(const std::string& name) const {
    const auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second;
}

// Returns the top-level objects in file order; patch() takes such a list as its `roots`.
std::vector<sc::Object*> ScreenFile::build(sc::Engine& engine, sc::Object* parent,
                                           const ScreenListeners& listeners) const {
    std::vector<sc::Object*> built;
    for (const json& node : nodes_) built.push_back(&buildNode(engine, node, parent, listeners, path_));
    return built;
}

sc::Object& ScreenFile::buildTemplate(sc::Engine& engine, const std::string& templateName, sc::Object* parent,
                                      const ScreenListeners& listeners, const std::string& name) const {
    const json* node = templateNode(templateName);
    if (!node) throw ContentError(path_, "templates." + templateName, "no such template");
    return buildNode(engine, *node, parent, listeners, path_, name);
}

// `before` must be the version the live objects were last built or patched from, since only the
// differences from it are applied. Nodes are paired by name and not by position, so a reordered
// file still patches the right roots.
void ScreenFile::patch(sc::Engine& engine, const ScreenFile& before, const std::vector<sc::Object*>& roots,
                       const ScreenListeners& listeners) const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const std::string name = nodes_[i]["name"].get<std::string>();
        const json* old = nullptr;
        for (const json& n : before.nodes_)
            if (n["name"] == name) old = &n;
        sc::Object* target = nullptr;
        for (sc::Object* r : roots)
            if (r && r->name() == name) target = r;
        // A node with no live root or no earlier version is passed over, so a patch creates
        // objects only below existing roots.
        if (target && old) patchNode(engine, *target, *old, nodes_[i], listeners, path_);
    }
}

}  // namespace game
