/*
 * Turns a live object tree into a JSON node, and separately prints such JSON as text for people to
 * edit. exportScreenNode() works from the top down and writes a block for each component it knows,
 * leaving out fields, such as a white colour, that the loader's apply() fills in when they are
 * absent. The two sides have to agree on those defaults, or a screen changes on its way through
 * the file.
 */
#include "core/screen_export.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/ui.hpp"

namespace game {

namespace {

using nlohmann::ordered_json;

// The shortest decimal that reads back as the same float, so 0.92f is written 0.92 and
// not 0.9200000166893005.
double shortest(float v) {
    char buffer[32];
    // Nine significant digits are enough to tell any two floats apart, so a finite value finds its
    // match before the loop runs out. For 0.92f, one digit gives 0.9, which reads back as another
    // float, and two give 0.92, which matches.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buffer, nullptr) == v) break;
    }
    return std::strtod(buffer, nullptr);
}

ordered_json colour(const sc::Color& c) {
    return ordered_json::array({shortest(c.r), shortest(c.g), shortest(c.b), shortest(c.a)});
}

// The path of `target` below `from`, or empty when it is not below it.
std::string pathBelow(const sc::Object& from, const sc::Object* target) {
    // Climbs from the target, putting each parent's name in front (Content, then
    // Viewport/Content), until it meets `from`, whose own name is left out. A null target, or
    // `from` itself, also gives an empty path.
    std::string path;
    for (const sc::Object* at = target; at; at = at->parent()) {
        if (at == &from) return path;
        path = path.empty() ? at->name() : at->name() + "/" + path;
    }
    return {};
}

// Whole floats lose their decimal point, so a width of 100.0 is written 100; the loader's check
// for numbers takes either form.
std::string scalar(const ordered_json& v) {
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == static_cast<double>(static_cast<long long>(d)) && d > -1e15 && d < 1e15)
            return std::to_string(static_cast<long long>(d));
    }
    return v.dump();
}

// The caller has already written the key or indentation before the value, so only the lines after
// the first are indented here, with the closing bracket at the caller's level.
void write(std::string& out, const ordered_json& v, int indent) {
    const std::string pad(indent * 2, ' '), inner((indent + 1) * 2, ' ');
    if (v.is_object()) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        size_t i = 0;
        for (const auto& [key, value] : v.items()) {
            out += inner + ordered_json(key).dump() + ": ";
            write(out, value, indent + 1);
            out += ++i < v.size() ? ",\n" : "\n";
        }
        out += pad + "}";
    } else if (v.is_array()) {
        bool flat = true;
        // One object or list among the elements puts every element on its own line; an empty list
        // counts as flat and becomes [].
        for (const auto& e : v) flat = flat && !e.is_structured();
        if (flat) {
            out += "[";
            for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + scalar(v[i]);
            out += "]";
            return;
        }
        out += "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += inner;
            write(out, v[i], indent + 1);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        out += pad + "]";
    } else {
        out += scalar(v);
    }
}

}  // namespace

std::string screenFileText(const ordered_json& file) {
    std::string out;
    write(out, file, 0);
    return out + "\n";
}

ordered_json exportScreenNode(const sc::Object& o) {
    ordered_json node;
    node["name"] = o.name();
    if (o.rect) {
        node["rect"] = {shortest(o.rect->x), shortest(o.rect->y), shortest(o.rect->width), shortest(o.rect->height)};
        if (o.rect->anchorX != 0 || o.rect->anchorY != 0)
            node["anchor"] = {shortest(o.rect->anchorX), shortest(o.rect->anchorY)};
    }
    if (!o.activeSelf()) node["active"] = false;
    if (const auto* i = o.get<sc::Image>()) {
        ordered_json b = ordered_json::object();
        if (i->color != sc::Color::white()) b["color"] = colour(i->color);
        if (!i->sprite.empty()) b["sprite"] = i->sprite;
        if (i->fillAmount != 1) b["fill"] = shortest(i->fillAmount);
        if (!i->catchesTouches) b["passesTouches"] = true;
        // Written even when empty, because the block's presence is what makes the loader add the
        // component.
        node["image"] = b;
    }
    if (const auto* t = o.get<sc::Text>()) {
        ordered_json b = ordered_json::object();
        b["text"] = t->text;
        if (t->fontSize != 28) b["size"] = t->fontSize;
        if (t->align != sc::TextAlign::Center) b["align"] = t->align == sc::TextAlign::Left ? "left" : "right";
        if (t->color != sc::Color::white()) b["color"] = colour(t->color);
        if (!t->richText) b["plain"] = true;
        node["text"] = b;
    }
    if (const auto* k = o.get<sc::KeyControl>()) {
        // The tap listener comes with the key; the name is the one its description shows.
        std::string name;
        if (const auto* b = o.get<sc::Button>())
            for (const auto& l : b->listeners())
                if (l.description.starts_with("tap key ")) {
                    // Drops the 8 characters of the prefix and stops at the next space: "tap key
                    // Space (held while touched)" gives Space. The wording has to stay in step
                    // with what apply() composes in the loader.
                    name = l.description.substr(8);
                    name = name.substr(0, name.find(' '));
                }
        node["key"] = {{"code", k->key}, {"name", name}};
    }
    if (const auto* b = o.get<sc::Button>()) {
        ordered_json block = ordered_json::object();
        if (!b->interactable) block["locked"] = true;
        ordered_json listeners = ordered_json::array();
        // The key's own tap listener is left out because the loader adds it again with the key;
        // listed here, it would be looked up among the scene's listeners.
        for (const auto& l : b->listeners())
            if (!(o.get<sc::KeyControl>() && l.description.starts_with("tap key "))) listeners.push_back(l.description);
        if (!listeners.empty()) block["listeners"] = listeners;
        // A key control's button comes with its key.
        if (!o.get<sc::KeyControl>() || !block.empty()) node["button"] = block;
    }
    if (const auto* s = o.get<sc::Slider>()) {
        ordered_json b = ordered_json::object();
        b["min"] = shortest(s->minValue);
        b["max"] = shortest(s->maxValue);
        // Left out at the minimum, which is where apply() puts a slider that has no value.
        if (s->value() != s->minValue) b["value"] = shortest(s->value());
        if (s->wholeNumbers) b["whole"] = true;
        if (!s->interactable) b["locked"] = true;
        node["slider"] = b;
    }
    if (const auto* t = o.get<sc::Toggle>()) node["toggle"] = {{"on", t->isOn}};
    if (const auto* v = o.get<sc::ScrollView>()) {
        ordered_json b = ordered_json::object();
        if (v->horizontalPosition != 0) b["horizontalPosition"] = shortest(v->horizontalPosition);
        if (v->verticalPosition != 1) b["verticalPosition"] = shortest(v->verticalPosition);
        if (!v->horizontal) b["horizontal"] = false;
        if (v->vertical) b["vertical"] = true;
        if (v->content) b["content"] = pathBelow(o, v->content.get());
        node["scroll"] = b;
    }
    if (const auto* g = o.get<sc::Group>()) {
        ordered_json b = ordered_json::object();
        if (!g->interactable) b["locked"] = true;
        if (!g->blocksTouches) b["passesTouches"] = true;
        if (g->alpha != 1) b["alpha"] = shortest(g->alpha);
        node["group"] = b;
    }
    if (const auto* m = o.get<sc::Modal>()) {
        ordered_json b = ordered_json::object();
        if (m->focusFirst) b["focus"] = pathBelow(o, m->focusFirst.get());
        node["modal"] = b;
    }
    if (o.get<sc::Unrecorded>()) node["unrecorded"] = true;
    if (!o.children().empty()) {
        ordered_json children = ordered_json::array();
        for (const sc::Object* child : o.children()) children.push_back(exportScreenNode(*child));
        node["children"] = children;
    }
    return node;
}

}  // namespace game
