#pragma once
#include <functional>
#include <utility>

#include "platform/layout.hpp"
#include "platform/object.hpp"

namespace sc {

// A template of objects that the scene data describes and a behaviour copies at run time
// (the cells of a grid, say). The scene data gives the builder that makes one copy with
// the template's values; every copy is made fresh by it, so copies share nothing.
template <class T>
class Prefab {
public:
    // Makes one copy under `parent` and returns its root component.
    using Builder = std::function<T&(Engine&, Object& parent)>;

    Prefab() = default;
    explicit Prefab(Builder build) : build_(std::move(build)) {}
    explicit operator bool() const { return static_cast<bool>(build_); }

    // A new copy under `parent`, active; a parent with a GridLayout gives it its cell.
    T& instantiate(Engine& engine, Object& parent) const {
        T& made = build_(engine, parent);
        if (auto* grid = parent.get<GridLayout>()) grid->arrange();
        return made;
    }

private:
    Builder build_;
};

}  // namespace sc
