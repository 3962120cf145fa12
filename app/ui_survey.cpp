/*
 * Walks the object tree and names the kinds of UI element each object is. The kinds come from the
 * components an object carries, except for "panel", which comes from its place in the tree.
 */
#include "ui_survey.hpp"

#include "platform/ui.hpp"

namespace app {

namespace {

// Images are left out on purpose of this test: a panel with a background image is still a panel,
// and uiKinds then gives it both "panel" and "image".
bool isControlOrText(const sc::Object& object) {
    return object.get<sc::Button>() || object.get<sc::Toggle>() || object.get<sc::Slider>() ||
           object.get<sc::ScrollView>() || object.get<sc::Text>();
}

// Visits a parent before its children and goes one call deeper for each level of the tree.
void walk(sc::Object& object, const std::function<void(sc::Object&)>& visit) {
    visit(object);
    // A visitor may not change the tree, but copy anyway: children() is a live vector.
    const std::vector<sc::Object*> children = object.children();
    for (sc::Object* child : children) walk(*child, visit);
}

}  // namespace

bool isPanel(const sc::Object& object) {
    if (!object.rect || isControlOrText(object)) return false;
    const sc::Object* parent = object.parent();
    // Exactly one level below a root: a root has no parent, and anything deeper has a grandparent.
    return parent != nullptr && parent->parent() == nullptr;
}

// Kinds add up rather than exclude each other: an object with a Button and an Image gives
// "button", "image".
std::vector<std::string> uiKinds(const sc::Object& object) {
    std::vector<std::string> kinds;
    if (isPanel(object)) kinds.emplace_back("panel");
    if (object.get<sc::Button>()) kinds.emplace_back("button");
    if (object.get<sc::Toggle>()) kinds.emplace_back("toggle");
    if (object.get<sc::Slider>()) kinds.emplace_back("slider");
    if (object.get<sc::ScrollView>()) kinds.emplace_back("scrollview");
    if (object.get<sc::Text>()) kinds.emplace_back("text");
    if (object.get<sc::Image>()) kinds.emplace_back("image");
    return kinds;
}

void forEachObject(const sc::Engine& engine, const std::function<void(sc::Object&)>& visit) {
    for (sc::Object* root : engine.roots()) walk(*root, visit);
}

}  // namespace app
