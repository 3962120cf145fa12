#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.hpp"
#include "platform/ref.hpp"

namespace sc {

class Engine;
class Object;

namespace detail {
// The component classes a scene load looks up by type thousands of times (the engine its
// behaviours, the physics world bodies and colliders), and those a car's behaviours look
// up every physics tick (its controller, its chassis box), carry a bit of their own, which
// get<T>() tests instead of a dynamic_cast. Each is specialised right after its class.
enum ComponentKind : uint8_t {
    kBehaviourKind = 1,
    kRigidBodyKind = 2,
    kColliderKind = 4,
    kBoxColliderKind = 8,
    kCarControllerKind = 16
};
template <class T>
inline constexpr uint8_t kComponentKind = 0;
}  // namespace detail

// A piece of an object: a behaviour, a UI element, a rigid body, a collider, ...
// The engine raises the hooks below; components never raise them themselves.
class Component : public Lifetime {
public:
    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Engine& engine() const;

    // A component's own switch; it only runs while its object is active in the hierarchy too.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const { return live_; }

    template <class T>
    T* get() const;

protected:
    Component() = default;
    // For the constructors of the classes that have a detail::ComponentKind.
    void markKind(detail::ComponentKind kind) { kinds_ |= kind; }
    // Once, when its object is first active in the hierarchy (even while disabled).
    virtual void onCreated() {}
    // Each time it becomes active and enabled.
    virtual void onEnabled() {}
    // Each time it stops being active and enabled.
    virtual void onDisabled() {}
    // Once, just before it is freed (after onDisabled when it was live).
    virtual void onDestroyed() {}

private:
    friend class Object;
    friend class EngineCore;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool destroyed_ = false;
    bool destroyHookRun_ = false;
    uint8_t kinds_ = 0;  // detail::ComponentKind bits
};

enum class Shape { Box, Sphere, Capsule, Cylinder, Plane, Ramp, Wedge, Torus };

// What a renderer draws for an object: a primitive of a size (metres) in a colour.
struct Visual {
    Shape shape = Shape::Box;
    Vec3 size{1, 1, 1};
    Color color = Color::white();
};

// A rectangle in the 1280x720 reference layout: anchor is where (x, y) is measured from,
// in normalised parent coordinates (0,0 is the top-left corner of the screen or parent rect).
struct UiRect {
    float x = 0, y = 0, width = 100, height = 40;
    float anchorX = 0, anchorY = 0;
};

// Hears of writes to the transforms of watched objects and of their ancestors (a write to
// an ancestor moves the object too). The physics world uses it so that geometry that never
// moves costs nothing per step, however much of it there is.
class TransformWatcher {
public:
    virtual ~TransformWatcher() = default;
    // `moved`'s world transform, and that of every object below it, may have changed.
    virtual void transformsTouched(Object& moved) = 0;
};

inline constexpr int kLayerCount = 32;
using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
constexpr LayerMask layerBit(int layer) { return 1u << layer; }

// A scene object: a node of the scene tree with a transform and components.
// Objects are created and owned by the Engine; destroy them with Engine::destroy.
class Object : public Lifetime {
public:
    ~Object();
    // Objects come and go a thousand at a time when a scene loads: the memory of those
    // freed is kept for the next ones instead of going back to the allocator.
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);

    Engine& engine() const { return *engine_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation cascades: children that are themselves active follow their parent.
    void setActive(bool active);
    bool destroyed() const { return destroyed_; }
    int sceneHandle() const { return scene_; }

    Object* parent() const { return parent_; }
    // Reparents; with keepWorld the world position and rotation are preserved.
    void setParent(Object* parent, bool keepWorld = true);
    size_t childCount() const { return children_.size(); }
    Object* child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Object*>& children() const { return children_; }
    // A descendant by relative path "a/b/c" (names, including inactive objects).
    Object* find(std::string_view path) const;
    // Path from the scene root, "Root/Child/Grandchild".
    std::string path() const;

    // Transform. Positions in metres, angles in degrees.
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        touch();
    }
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) {
        localRotation_ = q.normalized();
        touch();
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        touch();
    }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    Vec3 lossyScale() const;
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    void rotate(Vec3 eulerDeg, bool worldSpace = false);
    void translate(Vec3 delta, bool worldSpace = false);
    void lookAt(Vec3 worldTarget, Vec3 up = Vec3::up());
    // Changes whenever this object's world transform may have changed (a write to it or to
    // any ancestor, or a new parent): lets physics skip objects nobody moved.
    uint64_t transformStamp() const {
        uint64_t s = stamp_;
        for (const Object* p = parent_; p; p = p->parent_) s = s > p->stamp_ ? s : p->stamp_;
        return s;
    }
    // The newest stamp of any object: while it stays the same, no transform changed anywhere.
    static uint64_t newestTransformStamp() { return stampCounter_; }

    // Counts a watch on (+1) or off (-1) this object's transform: while any is on, writes
    // to it or to an ancestor reach the engine's TransformWatcher.
    void watchTransform(int delta);
    // Watches on this object's own transform, and on it or any descendant.
    int transformWatches() const { return watchSelf_; }
    bool watchedBelow() const { return watchedBelow_ > 0; }

    // Components. add() raises the new component's hooks at once when the object is
    // active in a running scene.
    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (T* t = as<T>(*c); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (T* t = as<T>(*c); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    // First T on this object or a descendant (depth first); inactive ones only when asked.
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = get<T>()) return t;
        for (Object* c : children_)
            if (auto* t = c->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : getAll<T>()) out.push_back(t);
        for (Object* c : children_) c->getAllInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void destroyComponent(Component& c);

    // What a renderer draws; empty for invisible objects.
    std::optional<Visual> visual;
    // Where a UI element sits in the reference layout; empty for world objects.
    std::optional<UiRect> rect;

    Ref<Object> ref() { return Ref<Object>(this); }

private:
    friend class Engine;
    friend class EngineCore;
    Object(Engine& engine, std::string name, int scene);
    template <class T>
    static T* as(Component& c) {
        if constexpr (detail::kComponentKind<T> != 0)
            return (c.kinds_ & detail::kComponentKind<T>) ? static_cast<T*>(&c) : nullptr;
        else
            return dynamic_cast<T*>(&c);
    }
    void attach(std::unique_ptr<Component> c);
    // Stamps come from one counter for all objects, so the newest write anywhere on the
    // chain is always the largest.
    void touch() {
        stamp_ = ++stampCounter_;
        if (watchedBelow_) touchedWatched();
    }
    void touchedWatched();
    static inline uint64_t stampCounter_ = 0;
    uint64_t stamp_ = 0;
    int watchSelf_ = 0;
    int watchedBelow_ = 0;

    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int scene_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    // Where the engine keeps this object, until it is taken apart (kNoSlot from then on).
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    size_t slot_ = kNoSlot;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

template <class T>
T* Component::get() const {
    return object_->get<T>();
}

}  // namespace sc
