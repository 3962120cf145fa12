#pragma once
#include <filesystem>
#include <string>

#include "core/content_error.hpp"
#include "platform/object.hpp"

namespace game {

// The objects of a built screen that a scene wires behaviours and listeners to, found by
// their path below the screen's root. A file edited so that a wired part is gone, or lost
// the block the scene needs (a text, a slider), stops the build with a ContentError naming
// the file and the path, instead of a missing pointer the first time a level uses it.
class ScreenParts {
public:
    ScreenParts(sc::Object& root, std::filesystem::path file) : root_(root), file_(std::move(file)) {}

    sc::Object& root() const { return root_; }
    // "" is the root itself; "HUD/PauseButton" a child's child.
    sc::Object& object(const std::string& path) const;
    template <class T>
    T& get(const std::string& path) const {
        sc::Object& o = object(path);
        if (T* c = o.get<T>()) return *c;
        throw ContentError(file_, path, "lacks the block the scene wires to it");
    }
    // The part, or null when the file leaves it out (a line a level kind does without).
    sc::Object* find(const std::string& path) const;

private:
    sc::Object& root_;
    std::filesystem::path file_;
};

}  // namespace game
