/*
 * object() turns a null from find() into a ContentError, so callers get a reference without
 * checking.
 */
#include "core/screen_parts.hpp"

namespace game {

sc::Object* ScreenParts::find(const std::string& path) const { return root_.find(path); }

sc::Object& ScreenParts::object(const std::string& path) const {
    if (sc::Object* o = find(path)) return *o;
    throw ContentError(file_, path, "no such object below " + root_.name() + ": the scene wires to it");
}

}  // namespace game
