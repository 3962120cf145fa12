#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/audio.hpp"
#include "platform/behaviour.hpp"
#include "platform/camera.hpp"
#include "platform/clock.hpp"
#include "platform/culture.hpp"
#include "platform/device.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/prefs.hpp"
#include "platform/presentation.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "platform/time.hpp"
#include "platform/tween.hpp"

namespace sc {

class EngineCore;
class PhysicsWorld;

namespace detail {
// A small number of its own for each type asked for as a service, given on first use: a
// lookup is then an index, where hashing the type's name cost more than the rest of a
// collider's enable (a scene load enables hundreds).
size_t newServiceSlot();
template <class T>
size_t serviceSlot() {
    static const size_t slot = newServiceSlot();
    return slot;
}
}  // namespace detail

// Something that runs beside the behaviours every frame (an advertising dispatcher, a
// renderer's bookkeeping). Registered systems must outlive the engine or be removed.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // At the start of a frame, before any start, physics or frame tick.
    virtual void beforeFrame() {}
    // At the very end of a frame, after scene loads and destruction.
    virtual void afterFrame() {}
    // When a scene load starts, before any object of the old scene is destroyed.
    virtual void beforeSceneUnload() {}
    // In every physics tick, after every behaviour's onPhysicsTick, right before the
    // physics step: the inputs the step will use are final here.
    virtual void beforePhysicsStep() {}
    // In every physics tick, right after the physics step and its contacts.
    virtual void afterPhysicsStep() {}
    // A scene load is due: the old scene is still there; it goes, then the new scene's
    // builder runs.
    virtual void beforeSceneLoad(int /*buildIndex*/) {}
};

struct EngineConfig {
    float frameTime = 1.0f / 60.0f;  // seconds of real time per headless frame
    uint64_t seed = 1;
    Prefs* prefs = nullptr;  // required; not owned
    Clock* clock = nullptr;  // required; not owned
    Culture culture = Culture::invariant();
};

// The game's world: objects, scenes, time and the platform services, passed to every
// behaviour as its context. Single-threaded.
class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time();
    Log& log();
    Input& input();
    Random& random();
    Device& device();
    Toast& toast();
    Audio& audio();
    Tweens& tweens();
    Prefs& prefs();
    Clock& clock();
    const Culture& culture() const;
    SceneManager& scenes();
    float frameTime() const;

    // The backend that steps rigid bodies; none means physics never steps.
    void setPhysics(PhysicsWorld* physics);
    PhysicsWorld* physics() const;
    // Who hears of moved watched objects (Object::watchTransform); held weakly, so it may
    // go before the engine.
    void setTransformWatcher(std::weak_ptr<TransformWatcher> watcher);
    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);

    // Process-wide services by type (the physics world's query side, the ad network ...).
    template <class T>
    void provide(std::shared_ptr<T> service) {
        const size_t slot = detail::serviceSlot<T>();
        if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
        serviceSlots_[slot] = service.get();
        services_[std::type_index(typeid(T))] = std::move(service);
    }
    template <class T>
    T* service() const {
        const size_t slot = detail::serviceSlot<T>();
        return slot < serviceSlots_.size() ? static_cast<T*>(serviceSlots_[slot]) : nullptr;
    }

    // The sky the current scene draws.
    SkyMaterial sky;
    // The player's choices of look (interface scale, camera, contrast); defaults headless.
    Presentation presentation;

    // A new object, active, under `parent` or at the root of the scene being built (or of
    // the active scene).
    Object& create(std::string name, Object* parent = nullptr);
    // Destroys the object and its children at the end of this frame.
    void destroy(Object& object);
    // Keeps a root object (and its children) alive across scene loads.
    void dontDestroyOnLoad(Object& object);
    // Takes an object that is not active in the hierarchy, with its children, out of every
    // scene: it is no root and no child, no walk or search finds it, scene loads leave it
    // alone, and it goes with the engine unless brought back. For content built ahead of
    // the scene that shows it. False, and nothing changes, for an active or destroyed object.
    bool setAside(Object& object);
    // Puts an object that was set aside back as the last child of `parent`, or as the last
    // root of the scene being built (else of the active scene), and into that scene.
    void bringBack(Object& object, Object* parent);
    // An object by path from a root, "Root/Child/Leaf", inactive ones included.
    Object* find(std::string_view path) const;
    std::vector<Object*> roots() const;

    // First behaviour of type T on an object active in the hierarchy of any loaded scene.
    template <class T>
    T* findBehaviour() const {
        for (Object* r : roots())
            if (auto* t = r->getInChildren<T>(false)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Object* r : roots()) r->getAllInChildren<T>(out, includeInactive);
        return out;
    }

    // One frame of `realSeconds` (frameTime() when omitted).
    void frame();
    void frame(float realSeconds);
    void runFrames(int count);
    // Frames of frameTime() until at least `realSeconds` have passed.
    void advance(double realSeconds);

    EngineCore& core() { return *core_; }

private:
    std::unique_ptr<EngineCore> core_;
    // Owns the services (and decides the order they go in); the slots are their addresses.
    std::unordered_map<std::type_index, std::shared_ptr<void>> services_;
    std::vector<void*> serviceSlots_;
};

}  // namespace sc
