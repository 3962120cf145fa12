#include "core/screen_parts.hpp"

namespace game {

sc::Object* ScreenParts::find(const std::string& path) const {
    sc::Object* at = &root_;
    size_t start = 0;
    while (at && start < path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        sc::Object* next = nullptr;
        for (sc::Object* child : at->children())
            if (child->name() == part) {
                next = child;
                break;
            }
        at = next;
        start = slash == std::string::npos ? path.size() : slash + 1;
    }
    return at;
}

sc::Object& ScreenParts::object(const std::string& path) const {
    if (sc::Object* o = find(path)) return *o;
    throw ContentError(file_, path, "no such object below " + root_.name() + ": the scene wires to it");
}

}  // namespace game
