#pragma once
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics_world.hpp"

namespace sc {

// The implementation behind Engine, Object, Component and Behaviour: the object tree and
// its lifecycle, the scheduler, the scene manager and the frame loop.
class EngineCore final : public SceneManager {
public:
    EngineCore(Engine& engine, EngineConfig config);
    ~EngineCore() override;
    // Destroys every object (with their hooks) and every routine; safe to call twice.
    void shutdown();

    // Objects and lifecycle.
    Object& create(std::string name, Object* parent);
    void destroy(Object& o);
    void destroyComponent(Component& c);
    void setActive(Object& o, bool active);
    void setParent(Object& o, Object* parent, bool keepWorld);
    void attached(Object& o, Component& c);
    void setComponentEnabled(Component& c, bool on);
    void dontDestroyOnLoad(Object& o);
    bool setAside(Object& o);
    void bringBack(Object& o, Object* parent);
    Object* find(std::string_view path) const;
    std::vector<Object*> roots() const;

    // Scheduler.
    RoutineHandle startRoutine(Behaviour& owner, Routine routine);
    void stopRoutine(RoutineHandle h);
    void stopRoutines(const Behaviour& owner);
    bool isRunning(RoutineHandle h) const { return liveRoutines_.count(h.id) != 0; }
    void invoke(Behaviour& owner, std::string name, float seconds, std::function<void()> call);
    bool isInvoking(const Behaviour& owner, std::string_view name) const;
    void cancelInvoke(const Behaviour& owner, std::string_view name);
    size_t routineCount() const { return liveRoutines_.size(); }

    // SceneManager.
    int add(std::string name, SceneBuilder builder) override;
    int count() const override { return static_cast<int>(sceneDefs_.size()); }
    int indexOf(std::string_view name) const override;
    std::string nameOf(int buildIndex) const override;
    void load(std::string_view name) override;
    void load(int buildIndex) override;
    std::shared_ptr<AsyncLoad> loadAsync(std::string_view name) override;
    std::shared_ptr<AsyncLoad> loadAsync(int buildIndex) override;
    std::string activeName() const override;
    int activeIndex() const override { return activeIndex_; }
    bool loading() const override { return pendingLoad_ >= 0 || asyncLoad_ != nullptr; }

    // Frame loop.
    void frame(float realSeconds);

    // Services.
    Engine& engine;
    EngineConfig config;
    Time time;
    Log log;
    Input input;
    Random random;
    Device device;
    Toast toast;
    Audio audio;
    Tweens tweens;
    PhysicsWorld* physics = nullptr;
    std::weak_ptr<TransformWatcher> watcher;
    std::vector<EngineSystem*> systems;

private:
    struct RoutineEntry {
        uint64_t id;
        Behaviour* owner;
        std::weak_ptr<void> ownerLife;
        Routine::Handle handle;
        WaitKind wait = WaitKind::Frame;
        double deadline = 0;
        uint64_t waitFor = 0;
        std::function<bool()> until;
        uint64_t suspendedFrame = 0;
        bool cancelled = false;
        bool running = false;
    };
    struct DelayedCall {
        Behaviour* owner;
        std::weak_ptr<void> ownerLife;
        std::string name;
        double due;
        uint64_t scheduledFrame;
        std::function<void()> call;
        bool cancelled = false;
    };
    struct SceneDef {
        std::string name;
        SceneBuilder builder;
    };

    static Behaviour* asBehaviour(Component& c);
    static void prefetchBelow(const Object& o);
    void updateHierarchy(Object& o, bool active);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void addTicking(Behaviour& b);
    void removeTicking(Behaviour& b);
    void runPendingStarts();
    void physicsTicks();
    void frameTicks();
    void lateFrameTicks();
    void runDelayedCalls();
    void resumeRoutines();
    void resume(RoutineEntry& e);
    void afterResume(RoutineEntry& e);
    void finishRoutine(RoutineEntry& e);
    void sceneLoading();
    void swapScene(int buildIndex);
    void unloadScene();
    void flushDestroyed();
    void freeObject(Object& o);
    // Frees the memory of up to `count` objects taken apart earlier (all with SIZE_MAX).
    void releaseFreed(size_t count);
    void compact();
    bool rootActiveInScene(const Object& o) const;

    // Every live object, at its slot_; the slots of objects taken apart are reused. A
    // scene unload takes a thousand objects apart at once, and a slot costs one write to
    // the object itself where a hash table's erase reached into two or three other places
    // in memory for each.
    std::vector<std::unique_ptr<Object>> objects_;
    std::vector<size_t> freeSlots_;
    bool live(const Object& o) const { return o.slot_ != Object::kNoSlot; }
    // Objects already destroyed in every way a game can see (hooks run, out of the tree,
    // references empty) whose memory is handed back a few hundred a frame, from the second
    // frame after a scene load on: the load's frame then pays for building the new scene,
    // not also for freeing the old one, and the next frame (which puts the new scene's
    // physics into the world and starts its behaviours) neither.
    std::vector<std::unique_ptr<Object>> freed_;
    size_t freedNext_ = 0;
    static constexpr size_t kReleasePerFrame = 300;
    // Freed objects held back at most, even in a load's frames: loads that follow each
    // other faster than the release keeps up with (an automation loading scene after scene)
    // would otherwise hold every old scene's memory.
    static constexpr size_t kMostHeldBack = 4000;
    static constexpr int kLoadFramesWithoutRelease = 2;
    int framesSinceLoad_ = kLoadFramesWithoutRelease;
    std::vector<Object*> roots_;
    std::vector<Object*> subtreeScratch_;  // of freeObject
    std::vector<Object*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<Behaviour*> ticking_;
    bool tickingDirty_ = false;
    // Behaviours enabled and not started yet, in the order they were enabled. A scene load
    // puts hundreds here, so they are plain pointers (a reference would make each its life
    // token); one taken apart before its start is struck out (forgetPendingStart).
    std::vector<Behaviour*> pendingStart_;
    void forgetPendingStart(Component& c);

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::unordered_set<uint64_t> liveRoutines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<DelayedCall> delayed_;

    std::vector<SceneDef> sceneDefs_;
    int activeIndex_ = -1;
    int activeHandle_ = 0;
    int buildingHandle_ = 0;
    int nextHandle_ = 1;
    int pendingLoad_ = -1;
    std::shared_ptr<AsyncLoad> asyncLoad_;
    static constexpr int kPersistentScene = -1;
    // The scene of objects set aside (their roots; descendants get theirs when brought back).
    static constexpr int kAsideScene = -2;
    std::vector<Object*> aside_;
};

}  // namespace sc
