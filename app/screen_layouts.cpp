/*
 * Writes the UI objects of a loaded scene as text that can be compared line by line.
 * describeSceneLayout walks the objects, skips those isUiObject turns down, and for the rest
 * appends the path and then one " | " section per component, always in the same order of kinds.
 * Flags and amounts with a usual value are mostly written only when they differ from it, which
 * keeps the lines short. buildLayoutMap does this for each scene it is handed and puts a heading
 * before each.
 */
#include "screen_layouts.hpp"

#include <cstdio>
#include <sstream>

#include "platform/ui.hpp"
#include "scene_map.hpp"
#include "ui_survey.hpp"

namespace app {

namespace {

// %g keeps six significant digits and drops trailing zeros: 1.0 gives "1", 0.5 gives "0.5" and
// 1234567 gives "1.23457e+06". Two values that differ only beyond the sixth digit therefore look
// the same in the text.
std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

std::string colour(const sc::Color& c) {
    return number(c.r) + "," + number(c.g) + "," + number(c.b) + "," + number(c.a);
}

// Keeps a text on its line: newlines and backslashes are written as escapes.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // A backslash must be escaped as well, or a line break and a typed backslash followed by
        // "n" would both come out as \n; the typed pair becomes \\n. Escaping the quote keeps the
        // end of the text clear.
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else
            out += c;
    }
    return out + "\"";
}

const char* alignName(sc::TextAlign align) {
    switch (align) {
        case sc::TextAlign::Left: return "left";
        case sc::TextAlign::Center: return "center";
        case sc::TextAlign::Right: return "right";
    }
    // Reached only by a value outside the three cases above.
    return "?";
}

// One component is enough, even without a rect. An object turned down here loses only its own
// line; its children are visited in their own right.
bool isUiObject(const sc::Object& o) {
    return o.rect || o.get<sc::Text>() || o.get<sc::Image>() || o.get<sc::Button>() || o.get<sc::Slider>() ||
           o.get<sc::Toggle>() || o.get<sc::ScrollView>() || o.get<sc::Group>() || o.get<sc::Modal>() ||
           o.get<sc::KeyControl>();
}

}  // namespace

std::string describeSceneLayout(const sc::Engine& engine) {
    std::ostringstream out;
    forEachObject(engine, [&](sc::Object& o) {
        if (!isUiObject(o)) return;
        // "[off]" shows the object's own flag, so a child that is hidden only because its parent
        // is off carries no mark.
        out << o.path() << (o.activeSelf() ? "" : " [off]");
        if (o.rect)
            out << " rect " << number(o.rect->x) << "," << number(o.rect->y) << "," << number(o.rect->width) << ","
                << number(o.rect->height) << " anchor " << number(o.rect->anchorX) << "," << number(o.rect->anchorY);
        if (const auto* t = o.get<sc::Text>())
            out << " | text " << quoted(t->text) << " size " << t->fontSize << " " << alignName(t->align) << " "
                << colour(t->color) << (t->richText ? "" : " plain");
        // The fill is compared exactly but printed rounded: 0.5 gives " fill 0.5", while a value a
        // hair below 1 gives " fill 1".
        if (const auto* i = o.get<sc::Image>())
            out << " | image " << colour(i->color) << (i->sprite.empty() ? "" : " sprite " + quoted(i->sprite))
                << (i->fillAmount == 1 ? "" : " fill " + number(i->fillAmount))
                << (i->catchesTouches ? "" : " passes-touches");
        if (const auto* b = o.get<sc::Button>()) {
            out << " | button" << (b->interactable ? "" : " locked");
            // Listeners are written in the button's own order, so reordering them changes the
            // line.
            for (const sc::Button::Listener& l : b->listeners()) out << " " << quoted(l.description);
        }
        if (const auto* s = o.get<sc::Slider>())
            out << " | slider " << number(s->minValue) << ".." << number(s->maxValue) << " value "
                << number(s->value()) << (s->wholeNumbers ? " whole" : "") << (s->interactable ? "" : " locked");
        if (const auto* t = o.get<sc::Toggle>()) out << " | toggle " << (t->isOn ? "on" : "off");
        // A view without content gets "-" in place of a path, as does a modal below without a
        // first focus.
        if (const auto* v = o.get<sc::ScrollView>())
            out << " | scroll " << number(v->horizontalPosition) << "," << number(v->verticalPosition)
                << (v->horizontal ? " horizontal" : "") << (v->vertical ? " vertical" : "") << " content "
                << (v->content ? v->content->path() : std::string("-"));
        if (const auto* g = o.get<sc::Group>())
            out << " | group" << (g->interactable ? "" : " locked") << (g->blocksTouches ? "" : " passes-touches")
                << (g->alpha == 1 ? "" : " alpha " + number(g->alpha));
        if (const auto* m = o.get<sc::Modal>())
            out << " | modal focus " << (m->focusFirst ? m->focusFirst->path() : std::string("-"));
        if (const auto* k = o.get<sc::KeyControl>()) out << " | key " << k->key;
        out << "\n";
    });
    return out.str();
}

std::string buildLayoutMap(const std::filesystem::path& contentDir) {
    std::ostringstream out;
    forEachSceneBuilt(contentDir, [&](int index, const std::string& name, sc::Engine& engine) {
        // The scene is turned into text inside the callback, so nothing here refers to its engine
        // afterwards. Scene 2 named "Menu" starts with "## 2 Menu".
        out << "## " << index << " " << name << "\n" << describeSceneLayout(engine);
    });
    return out.str();
}

}  // namespace app
