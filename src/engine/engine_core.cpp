/*
 * Owns the objects of the running game and drives them frame by frame: starts, physics steps,
 * frame hooks, delayed calls, routines, tweens, late hooks, then scene changes and cleanup.
 * Destruction comes in stages: destroy() marks and queues, flushDestroyed() runs the hooks and
 * unlinks, and releaseFreed() gives the memory back over later frames. Scene loads are likewise
 * only noted when asked for and carried out by sceneLoading() late in the frame. Hooks may change
 * the world while a list is being walked, so the walks go by index or over copies, and entries are
 * blanked or flagged first and swept out afterwards.
 */
#include "engine/engine_core.hpp"

#include <algorithm>

namespace sc {

namespace {
// Unity-style cap on one frame's game time, so a stall does not turn into a burst of
// hundreds of physics steps.
constexpr float kMaxFrameDelta = 1.0f / 3.0f;
}  // namespace

EngineCore::EngineCore(Engine& e, EngineConfig c)
    : engine(e), config(std::move(c)), random(config.seed), tweens(random) {}

EngineCore::~EngineCore() { shutdown(); }

// Routines go last: most end with their owners in flushDestroyed(), and the loop destroys whatever
// coroutine frames are still held.
void EngineCore::shutdown() {
    // Tear the world down the way a scene unload does, so every hook still sees a whole world.
    for (Object* r : roots())
        if (!r->destroyed_) destroy(*r);
    // Objects set aside are not in roots_, so the loop above does not reach them.
    for (Object* o : std::vector<Object*>(aside_)) destroy(*o);
    flushDestroyed();
    // The count is capped at what waits, so this releases everything at once.
    releaseFreed(SIZE_MAX);
    for (auto& e : routines_)
        if (e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
    routines_.clear();
    liveRoutines_.clear();
    delayed_.clear();
}

// ---------------------------------------------------------------- objects and lifecycle

Behaviour* EngineCore::asBehaviour(Component& c) {
    // The cast is unchecked and rests entirely on the kind bit, which therefore has to be set on
    // behaviours alone.
    return (c.kinds_ & detail::kBehaviourKind) ? static_cast<Behaviour*>(&c) : nullptr;
}

// The scene comes from the parent, else from the scene being built, else from the active one.
// objects_ holds the owning pointers, so an object's address stays the same when the vector grows,
// and slot_ lets freeObject() find its entry without a search.
Object& EngineCore::create(std::string name, Object* parent) {
    int scene = parent ? parent->scene_ : (buildingHandle_ ? buildingHandle_ : activeHandle_);
    auto owned = std::unique_ptr<Object>(new Object(engine, std::move(name), scene));
    Object& o = *owned;
    if (freeSlots_.empty()) {
        o.slot_ = objects_.size();
        objects_.push_back(std::move(owned));
    } else {
        o.slot_ = freeSlots_.back();
        freeSlots_.pop_back();
        objects_[o.slot_] = std::move(owned);
    }
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        roots_.push_back(&o);
        o.activeInHierarchy_ = rootActiveInScene(o);
    }
    return o;
}

bool EngineCore::rootActiveInScene(const Object& o) const {
    // Objects of a scene still being built wake up together once the builder is done.
    return o.activeSelf_ && !(buildingHandle_ && o.scene_ == buildingHandle_);
}

// On an inactive object nothing runs yet; updateHierarchy() activates the component when the
// object first becomes active.
void EngineCore::attached(Object& o, Component& c) {
    if (o.activeInHierarchy_ && !o.destroyed_) activateComponent(c);
}

// Two flags keep the hooks in step: created_ lets onCreated() run once in a lifetime, while live_
// pairs each onEnabled() with one onDisabled(). Both are set before their hook is called, so a
// hook that leads back here does not run itself again.
void EngineCore::activateComponent(Component& c) {
    Object& o = *c.object_;
    if (!c.created_) {
        c.created_ = true;
        c.onCreated();
        if (!o.activeInHierarchy_ || c.destroyed_) return;  // created() may switch things off
    }
    if (c.enabled_ && !c.live_) {
        c.live_ = true;
        if (auto* b = asBehaviour(c)) addTicking(*b);
        c.onEnabled();
    }
}

// Does nothing unless the component is live, so one that was never enabled gets no onDisabled().
void EngineCore::deactivateComponent(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    if (auto* b = asBehaviour(c)) removeTicking(*b);
    c.onDisabled();
}

void EngineCore::setComponentEnabled(Component& c, bool on) {
    if (c.enabled_ == on) return;
    c.enabled_ = on;
    if (c.destroyed_) return;
    if (on) {
        // While the object is inactive or its scene is still being built, only the flag is kept;
        // updateHierarchy() reads it when the object wakes.
        if (c.object_->activeInHierarchy_ && c.object_->scene_ != buildingHandle_) activateComponent(c);
    } else {
        deactivateComponent(c);
    }
}

// activeSelf_ is the object's own wish and activeInHierarchy_ the outcome with its ancestors.
// Switching on a child of an inactive parent changes only the wish, which takes effect once the
// parent is active.
void EngineCore::setActive(Object& o, bool active) {
    if (o.activeSelf_ == active) return;
    o.activeSelf_ = active;
    bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : !(buildingHandle_ && o.scene_ == buildingHandle_);
    updateHierarchy(o, parentActive && active);
}

// A level's objects were built long before the load that shows (or unloads) it and are
// far from the cache: asking for all of an object's children and components at once lets
// their fetches overlap instead of coming one at a time down the walk.
void EngineCore::prefetchBelow(const Object& o) {
    for (const auto& c : o.components_) __builtin_prefetch(c.get());
    for (const Object* ch : o.children_) {
        __builtin_prefetch(&ch->scene_);
        __builtin_prefetch(&ch->components_);
    }
}

// Brings an object and its subtree to the wanted state, parents before children. A destroyed
// object can still be switched off but never on, so nothing wakes while it waits to be freed.
void EngineCore::updateHierarchy(Object& o, bool active) {
    if (o.activeInHierarchy_ == active || (active && o.destroyed_)) return;
    o.activeInHierarchy_ = active;
    prefetchBelow(o);
    // Components may add components or children while we walk: iterate by index.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_) continue;
        if (active) {
            // A hook may have switched the object off again; the nested call has then dealt with
            // the components, and going on would wake them against its result.
            if (!o.activeInHierarchy_) break;
            activateComponent(c);
        } else {
            if (o.activeInHierarchy_) break;
            deactivateComponent(c);
            // Switching the object off ends its behaviours' routines, while disabling just a
            // component through setComponentEnabled() leaves them running.
            if (auto* b = asBehaviour(c)) stopRoutines(*b);
        }
    }
    if (o.activeInHierarchy_ != active) return;  // a hook flipped it back; that call handled the rest
    for (size_t i = 0; i < o.children_.size(); ++i) {
        Object& ch = *o.children_[i];
        // A child that is off by its own wish is inactive already, and so is everything below it.
        if (ch.activeSelf_) updateHierarchy(ch, active);
    }
}

void EngineCore::setParent(Object& o, Object* parent, bool keepWorld) {
    if (o.parent_ == parent) return;
    for (Object* p = parent; p; p = p->parent_)
        if (p == &o) return;  // would make a cycle
    // Taken before the object is unlinked, while its place still follows from the old parent.
    Vec3 wp = o.position();
    Quat wr = o.rotation();
    if (o.parent_) {
        auto& sib = o.parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), &o));
    } else {
        roots_.erase(std::find(roots_.begin(), roots_.end(), &o));
    }
    // Watches below the object now count towards its new ancestors.
    if (o.watchedBelow_)
        for (Object* p = o.parent_; p; p = p->parent_) p->watchedBelow_ -= o.watchedBelow_;
    // The subtraction above has to walk the old chain and the addition below the new one, so the
    // parent changes exactly between them. An object with 3 watches below it takes 3 from each old
    // ancestor and adds 3 to each new one.
    o.parent_ = parent;
    if (o.watchedBelow_)
        for (Object* p = o.parent_; p; p = p->parent_) p->watchedBelow_ += o.watchedBelow_;
    o.touch();
    if (parent) {
        parent->children_.push_back(&o);
        // The whole subtree follows its new parent into that scene. An object that becomes a root
        // keeps the scene it was in.
        if (parent->scene_ != o.scene_) {
            std::vector<Object*> stack{&o};
            while (!stack.empty()) {
                Object* x = stack.back();
                stack.pop_back();
                x->scene_ = parent->scene_;
                for (Object* ch : x->children_) stack.push_back(ch);
            }
        }
    } else {
        roots_.push_back(&o);
    }
    if (keepWorld) {
        o.setPosition(wp);
        o.setRotation(wr);
    }
    bool parentActive = parent ? parent->activeInHierarchy_ : rootActiveInScene(o);
    updateHierarchy(o, parentActive && o.activeSelf_);
}

// Until flushDestroyed() gets to it, the object keeps its components enabled and ticking; only the
// mark is set, and a second call is ignored.
void EngineCore::destroy(Object& o) {
    if (o.destroyed_) return;
    o.destroyed_ = true;
    pendingDestroy_.push_back(&o);
}

// Unlike an object, a component is switched off at once. Only onDestroyed() and its removal wait
// for flushDestroyed(), so a component can destroy itself from within its own hook.
void EngineCore::destroyComponent(Component& c) {
    if (c.destroyed_) return;
    deactivateComponent(c);
    if (auto* b = asBehaviour(c)) stopRoutines(*b);
    c.destroyed_ = true;
    pendingComponentDestroy_.push_back(&c);
}

void EngineCore::dontDestroyOnLoad(Object& o) {
    // Scenes are unloaded root by root, so marking the object alone would not keep it: the tree
    // moves as a whole, from its root down.
    Object* root = &o;
    while (root->parent_) root = root->parent_;
    std::vector<Object*> stack{root};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->scene_ = kPersistentScene;
        for (Object* ch : x->children_) stack.push_back(ch);
    }
}

// Takes an inactive tree out of the world without destroying it. Being neither under a parent nor
// in roots_, it is passed over by scene unloads and by find() until bringBack() or destroy(). Only
// the top object gets the aside scene; bringBack() gives the whole tree its new one.
bool EngineCore::setAside(Object& o) {
    if (o.destroyed_ || o.activeInHierarchy_ || o.scene_ == kAsideScene) return false;
    if (o.parent_) {
        auto& sib = o.parent_->children_;
        sib.erase(std::find(sib.begin(), sib.end(), &o));
        // The old ancestors lose these watches, but the object keeps its own count, which
        // bringBack() adds to the new ancestors.
        if (o.watchedBelow_)
            for (Object* p = o.parent_; p; p = p->parent_) p->watchedBelow_ -= o.watchedBelow_;
        o.parent_ = nullptr;
    } else {
        roots_.erase(std::find(roots_.begin(), roots_.end(), &o));
    }
    o.scene_ = kAsideScene;
    aside_.push_back(&o);
    return true;
}

void EngineCore::bringBack(Object& o, Object* parent) {
    auto it = std::find(aside_.begin(), aside_.end(), &o);
    // Ignored when the object is not set aside, or when the new parent is destroyed or set aside
    // itself.
    if (it == aside_.end() || (parent && (parent->destroyed_ || parent->scene_ == kAsideScene))) return;
    aside_.erase(it);
    // The same choice of scene as in create().
    const int scene = parent ? parent->scene_ : (buildingHandle_ ? buildingHandle_ : activeHandle_);
    std::vector<Object*> stack{&o};
    while (!stack.empty()) {
        Object* x = stack.back();
        stack.pop_back();
        x->scene_ = scene;
        prefetchBelow(*x);
        for (Object* ch : x->children_) stack.push_back(ch);
    }
    o.parent_ = parent;
    o.touch();
    if (parent) {
        parent->children_.push_back(&o);
        if (o.watchedBelow_)
            for (Object* p = parent; p; p = p->parent_) p->watchedBelow_ += o.watchedBelow_;
        // The object may have been inactive only because of its old parent; with its own wish
        // still on, it wakes here.
        updateHierarchy(o, parent->activeInHierarchy_ && o.activeSelf_);
    } else {
        roots_.push_back(&o);
        updateHierarchy(o, rootActiveInScene(o));
    }
}

void EngineCore::flushDestroyed() {
    // Hooks may destroy more, so this repeats until both queues stay empty. Each batch is moved
    // out first, which lets new entries go into a fresh list while the batch is walked.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Component* c : comps) {
            Object& o = *c->object_;
            if (!live(o)) continue;
            if (c->created_ && !c->destroyHookRun_) {
                c->destroyHookRun_ = true;
                c->onDestroyed();
            }
            auto& list = o.components_;
            // Looked up only after the hook, which may itself have changed the object's list of
            // components.
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) {
                forgetPendingStart(*c);
                list.erase(it);
            }
        }
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // When a parent and its child are destroyed in the same frame, freeing the parent takes
        // the child along. The child's own entry is then skipped; its memory is still there to be
        // asked, because freed_ holds it.
        for (Object* o : objs)
            if (live(*o)) freeObject(*o);
    }
}

void EngineCore::freeObject(Object& o) {
    // Objects set aside are listed only in aside_, not in roots_.
    if (o.scene_ == kAsideScene) std::erase(aside_, &o);
    // Hooks first, while the whole subtree still exists: disabled, then destroyed.
    updateHierarchy(o, false);
    // The list of a level's objects is kept from one free to the next: grown anew each
    // time, its few large allocations made the allocator sweep its free lists on each.
    std::vector<Object*> subtree;
    // Swapping leaves the scratch list empty, so a call reached from a hook would work on a list
    // of its own.
    subtree.swap(subtreeScratch_);
    subtree.assign(1, &o);
    // The list grows while it is walked, which puts each parent ahead of its children.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Object* ch : subtree[i]->children_) subtree.push_back(ch);
    for (Object* x : subtree) {
        x->destroyed_ = true;
        for (auto& c : x->components_) {
            if (auto* b = asBehaviour(*c)) {
                stopRoutines(*b);
                // An empty name cancels every delayed call of the behaviour.
                cancelInvoke(*b, {});
            }
            c->destroyed_ = true;
            if (c->created_ && !c->destroyHookRun_) {
                c->destroyHookRun_ = true;
                c->onDestroyed();
            }
        }
    }
    // Only the top object needs unlinking from its surroundings; the links inside the subtree go
    // with it.
    if (o.parent_) {
        auto& sib = o.parent_->children_;
        auto it = std::find(sib.begin(), sib.end(), &o);
        if (it != sib.end()) sib.erase(it);
    } else {
        auto it = std::find(roots_.begin(), roots_.end(), &o);
        if (it != roots_.end()) roots_.erase(it);
    }
    // Children come before parents here. No hook runs any more in this loop; it removes the
    // references other lists still hold.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        Object* x = *it;
        // A component queued on its own would otherwise be left as a dangling pointer once its
        // object's memory is released.
        auto& comps = pendingComponentDestroy_;
        comps.erase(std::remove_if(comps.begin(), comps.end(), [x](Component* c) { return c->object_ == x; }),
                    comps.end());
        x->children_.clear();
        x->expireRefs();
        for (auto& c : x->components_) {
            c->expireRefs();
            forgetPendingStart(*c);
        }
        // Ownership moves to freed_, so the slot can be reused at once while the destructor waits
        // for releaseFreed().
        freed_.push_back(std::move(objects_[x->slot_]));
        freeSlots_.push_back(x->slot_);
        x->slot_ = Object::kNoSlot;
    }
    subtree.clear();
    // Whichever buffer is larger is kept for the next call.
    if (subtree.capacity() > subtreeScratch_.capacity()) subtree.swap(subtreeScratch_);
}

void EngineCore::releaseFreed(size_t count) {
    // Oldest first; the list is dropped as a whole once it is empty, so it never grows.
    const size_t end = freedNext_ + std::min(count, freed_.size() - freedNext_);
    for (; freedNext_ < end; ++freedNext_) freed_[freedNext_].reset();
    if (freedNext_ == freed_.size()) {
        freed_.clear();
        freedNext_ = 0;
    } else if (freedNext_ >= 1024 && freedNext_ * 2 >= freed_.size()) {
        // Never empty while loads keep coming: the released front goes, so the list holds
        // only what waits.
        freed_.erase(freed_.begin(), freed_.begin() + static_cast<std::ptrdiff_t>(freedNext_));
        freedNext_ = 0;
    }
}

// The first segment picks a root and the rest is searched below it. If several roots share the
// name, the next is tried when the first lacks the rest of the path.
Object* EngineCore::find(std::string_view path) const {
    if (path.empty()) return nullptr;
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Object* r : roots_) {
        if (r->destroyed_ || r->name_ != head) continue;
        if (slash == std::string_view::npos) return r;
        if (Object* o = r->find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

// Returns a copy, so callers may run hooks that add or remove roots while they walk it.
std::vector<Object*> EngineCore::roots() const {
    std::vector<Object*> out;
    out.reserve(roots_.size());
    for (Object* r : roots_)
        if (!r->destroyed_) out.push_back(r);
    return out;
}

// ---------------------------------------------------------------- ticking lists

void EngineCore::addTicking(Behaviour& b) {
    // A behaviour that has not started waits in pendingStart_ and joins ticking_ after its
    // onStart(), so no tick reaches it before that. Toggled before its start it can be queued
    // twice; the second entry is skipped because started_ is set by then.
    if (!b.started_) {
        pendingStart_.emplace_back(&b);
        return;
    }
    if (b.tickSlot_ != Behaviour::kNotTicking) return;
    b.tickSlot_ = static_cast<uint32_t>(ticking_.size());
    ticking_.push_back(&b);
}

void EngineCore::removeTicking(Behaviour& b) {
    if (b.tickSlot_ == Behaviour::kNotTicking) return;
    // Blanked, not erased: a tick loop may be walking the list, and erasing would shift behaviours
    // past its index. compact() closes the gaps.
    ticking_[b.tickSlot_] = nullptr;
    b.tickSlot_ = Behaviour::kNotTicking;
    tickingDirty_ = true;
}

void EngineCore::forgetPendingStart(Component& c) {
    if (pendingStart_.empty()) return;
    // Blanked for the same reason, since runPendingStarts() may be in the middle of the list.
    if (Behaviour* b = asBehaviour(c); b && !b->started_)
        std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<Behaviour*>(nullptr));
}

void EngineCore::runPendingStarts() {
    // Starts may enable more behaviours; those start in this same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        // A behaviour disabled before its start is dropped here unstarted; enabling it again
        // queues it anew.
        if (!b || b->started_ || !b->live_) continue;
        b->started_ = true;
        b->onStart();
        // If onStart() switched the behaviour off and on, addTicking() has already given it a
        // slot, and a second one would make it tick twice.
        if (b->live_ && b->tickSlot_ == Behaviour::kNotTicking) {
            b->tickSlot_ = static_cast<uint32_t>(ticking_.size());
            ticking_.push_back(b);
        }
    }
    pendingStart_.clear();
}

// Keeps the order: [A, null, C] becomes [A, C], and C's slot changes from 2 to 1. It moves
// entries, so it must not run during a tick loop; frame() calls it after all of them.
void EngineCore::compact() {
    if (!tickingDirty_) return;
    size_t w = 0;
    for (Behaviour* b : ticking_) {
        if (!b) continue;
        b->tickSlot_ = static_cast<uint32_t>(w);
        ticking_[w++] = b;
    }
    ticking_.resize(w);
    tickingDirty_ = false;
}

void EngineCore::physicsTicks() {
    double target = time.time_;
    // Steps run until fixed time has caught up with game time, and the remainder carries over to
    // the next frame. With a step of 0.02 s, for instance, 0.05 s of new time plus 0.01 s left
    // over makes three steps; the small tolerance keeps rounding from losing the third.
    while (time.fixedTime_ + Time::kFixedStep <= target + 1e-9) {
        time.fixedTime_ += Time::kFixedStep;
        time.inPhysicsTick_ = true;
        ++time.physicsTicks_;
        // The size is taken once, so a behaviour that joins during the loop gets its first tick in
        // the next step.
        for (size_t i = 0, n = ticking_.size(); i < n; ++i)
            if (Behaviour* b = ticking_[i]; b && b->live_) b->onPhysicsTick();
        for (EngineSystem* s : systems) s->beforePhysicsStep();
        if (physics) physics->step(Time::kFixedStep);
        for (EngineSystem* s : systems) s->afterPhysicsStep();
        time.inPhysicsTick_ = false;
        // Behaviours enabled during this step start before the next one, even within the same
        // frame.
        runPendingStarts();
    }
}

void EngineCore::frameTicks() {
    // One that joins during this loop misses onFrame() this time, but lateFrameTicks() takes the
    // size anew and includes it.
    for (size_t i = 0, n = ticking_.size(); i < n; ++i)
        if (Behaviour* b = ticking_[i]; b && b->live_) b->onFrame();
}

void EngineCore::lateFrameTicks() {
    for (size_t i = 0, n = ticking_.size(); i < n; ++i)
        if (Behaviour* b = ticking_[i]; b && b->live_) b->onLateFrame();
}

// ---------------------------------------------------------------- scheduler

RoutineHandle EngineCore::startRoutine(Behaviour& owner, Routine routine) {
    // The coroutine frame is owned here from now on, so each path below has to destroy it or store
    // it in an entry.
    Routine::Handle h = routine.release();
    if (!h) return {};
    if (owner.destroyed_ || !owner.object_->activeInHierarchy_ || owner.object_->destroyed_) {
        log.warning("Coroutine couldn't be started because the game object '" + owner.object_->name_ +
                    "' is inactive!");
        h.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->owner = &owner;
    entry->ownerLife = owner.lifeToken();
    entry->handle = h;
    // Entries are held by pointer, so this reference survives routines_ growing when the routine
    // starts others.
    RoutineEntry& e = *entry;
    routines_.push_back(std::move(entry));
    liveRoutines_.insert(e.id);
    uint64_t id = e.id;
    // Runs the routine up to its first wait before the caller gets the handle; it may already be
    // finished by then.
    resume(e);
    return RoutineHandle{id};
}

void EngineCore::resume(RoutineEntry& e) {
    // A coroutine may not be destroyed while it executes. The flag tells stopRoutine() and
    // stopRoutines() to mark the entry instead, and afterResume() then frees it.
    e.running = true;
    e.handle.resume();
    e.running = false;
    afterResume(e);
}

void EngineCore::afterResume(RoutineEntry& e) {
    if (e.cancelled || e.handle.done()) {
        // The promise keeps an exception that ended the routine. It is rethrown here only to log
        // its text, so one failing routine does not break off the frame.
        if (e.handle && e.handle.done() && e.handle.promise().error) {
            try {
                std::rethrow_exception(e.handle.promise().error);
            } catch (const std::exception& ex) {
                // The owner may be gone by now, so its name is read only while its life token
                // holds.
                log.error(std::string("routine of '") + (e.ownerLife.expired() ? "?" : e.owner->object_->name_) +
                          "' failed: " + ex.what());
            } catch (...) {
                log.error("routine failed with an unknown exception");
            }
        }
        finishRoutine(e);
        return;
    }
    auto& p = e.handle.promise();
    e.wait = p.wait;
    // resumeRoutines() compares this with the current frame, so even a wait of zero seconds lasts
    // until the next one.
    e.suspendedFrame = time.frameCount_;
    switch (p.wait) {
        case WaitKind::Frame:
            break;
        case WaitKind::GameSeconds:
            e.deadline = time.time() + p.seconds;
            break;
        case WaitKind::RealSeconds:
            // Real time ignores the time scale, so this wait still ends while game time is slowed
            // or stopped.
            e.deadline = time.unscaledTime_ + p.seconds;
            break;
        case WaitKind::Routine:
            e.waitFor = p.waitFor;
            break;
        case WaitKind::Until:
            e.until = std::move(p.until);
            break;
        // A nested routine gets an entry of its own under the same owner, and the outer one waits
        // for its id as for any other routine. The child starts at once, but even if it finishes
        // immediately the outer routine goes on in the next frame at the earliest.
        case WaitKind::Child: {
            Routine::Handle child = std::exchange(p.child, {});
            auto entry = std::make_unique<RoutineEntry>();
            entry->id = nextRoutineId_++;
            entry->owner = e.owner;
            entry->ownerLife = e.ownerLife;
            entry->handle = child;
            e.wait = WaitKind::Routine;
            e.waitFor = entry->id;
            RoutineEntry& ce = *entry;
            routines_.push_back(std::move(entry));
            liveRoutines_.insert(ce.id);
            resume(ce);
            break;
        }
    }
}

void EngineCore::finishRoutine(RoutineEntry& e) {
    // Removing the id is what releases routines waiting for this one. The entry itself stays until
    // resumeRoutines() sweeps, because callers may be walking routines_.
    liveRoutines_.erase(e.id);
    e.cancelled = true;
    if (e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void EngineCore::stopRoutine(RoutineHandle h) {
    for (auto& e : routines_) {
        if (e->id != h.id || !e->handle) continue;
        liveRoutines_.erase(e->id);
        if (e->running) {
            e->cancelled = true;  // freed once it yields
        } else {
            finishRoutine(*e);
        }
    }
}

void EngineCore::stopRoutines(const Behaviour& owner) {
    for (auto& e : routines_) {
        if (e->owner != &owner || !e->handle || e->cancelled) continue;
        // Waiting routines are released even if this one is still running and is freed only when
        // it yields.
        liveRoutines_.erase(e->id);
        if (e->running)
            e->cancelled = true;
        else
            finishRoutine(*e);
    }
}

void EngineCore::resumeRoutines() {
    // Entries added during the walk have already run to their first wait, so the count is fixed
    // beforehand.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.cancelled || !e.handle || e.running) continue;
        if (e.suspendedFrame >= time.frameCount_) continue;  // never twice in one frame
        bool ready = false;
        switch (e.wait) {
            case WaitKind::Frame: ready = true; break;
            case WaitKind::GameSeconds: ready = time.time_ >= e.deadline; break;
            case WaitKind::RealSeconds: ready = time.unscaledTime_ >= e.deadline; break;
            // Finished, failed and stopped all count alike: the id is simply no longer live. A
            // nested routine stands after its outer one in the list, so when it ends in this walk
            // the outer one resumes next frame.
            case WaitKind::Routine: ready = !liveRoutines_.count(e.waitFor); break;
            case WaitKind::Until: ready = !e.until || e.until(); break;
            case WaitKind::Child: ready = true; break;
        }
        // The condition of an Until wait is outside code and may have stopped this very routine,
        // hence the second look at cancelled.
        if (ready && !e.cancelled) resume(e);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const auto& e) { return e->cancelled && !e->handle && !e->running; }),
                    routines_.end());
}

// The current frame is recorded too, so a delay of 0 runs in the next frame, not in this one.
void EngineCore::invoke(Behaviour& owner, std::string name, float seconds, std::function<void()> call) {
    delayed_.push_back(DelayedCall{&owner, owner.lifeToken(), std::move(name), time.time() + seconds,
                                   time.frameCount_, std::move(call)});
}

bool EngineCore::isInvoking(const Behaviour& owner, std::string_view name) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
        return !d.cancelled && d.owner == &owner && (name.empty() || d.name == name);
    });
}

void EngineCore::cancelInvoke(const Behaviour& owner, std::string_view name) {
    // Only marked, because the cancelling may come from a call that runDelayedCalls() is making.
    for (auto& d : delayed_)
        if (d.owner == &owner && (name.empty() || d.name == name)) d.cancelled = true;
}

void EngineCore::runDelayedCalls() {
    for (size_t i = 0, n = delayed_.size(); i < n; ++i) {
        if (delayed_[i].cancelled || delayed_[i].ownerLife.expired()) {
            delayed_[i].cancelled = true;
            continue;
        }
        if (delayed_[i].scheduledFrame >= time.frameCount_ || time.time_ < delayed_[i].due) continue;
        // Marked before it runs, so inside the call isInvoking() no longer counts it, and a call
        // that schedules itself again under the same name adds a fresh entry.
        delayed_[i].cancelled = true;
        auto call = std::move(delayed_[i].call);  // the call may schedule more: copy out first
        call();
    }
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const DelayedCall& d) { return d.cancelled; }),
                   delayed_.end());
}

// ---------------------------------------------------------------- scenes

int EngineCore::add(std::string name, SceneBuilder builder) {
    sceneDefs_.push_back(SceneDef{std::move(name), std::move(builder)});
    // The build index is the position in sceneDefs_, so it depends on the order scenes are added
    // in.
    return static_cast<int>(sceneDefs_.size()) - 1;
}

int EngineCore::indexOf(std::string_view name) const {
    for (size_t i = 0; i < sceneDefs_.size(); ++i)
        if (sceneDefs_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string EngineCore::nameOf(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= count()) return {};
    return sceneDefs_[buildIndex].name;
}

void EngineCore::load(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) {
        log.error("Scene '" + std::string(name) +
                  "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    load(i);
}

void EngineCore::load(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= count()) {
        log.error("Scene with build index " + std::to_string(buildIndex) +
                  " couldn't be loaded because it is out of range");
        return;
    }
    // Only noted; sceneLoading() does the swap late in the frame. Of several requests made before
    // then, the last one wins.
    pendingLoad_ = buildIndex;
}

std::shared_ptr<AsyncLoad> EngineCore::loadAsync(std::string_view name) {
    int i = indexOf(name);
    if (i < 0) {
        load(name);  // logs the error
        return nullptr;
    }
    return loadAsync(i);
}

std::shared_ptr<AsyncLoad> EngineCore::loadAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= count()) {
        load(buildIndex);
        return nullptr;
    }
    // A newer request replaces an earlier one, whose handle then never reports done.
    asyncLoad_ = std::make_shared<AsyncLoad>();
    asyncLoad_->target_ = buildIndex;
    return asyncLoad_;
}

std::string EngineCore::activeName() const { return nameOf(activeIndex_); }

void EngineCore::sceneLoading() {
    if (pendingLoad_ >= 0) {
        // Cleared before the swap, so a load() called while the new scene is being built is kept
        // for the next frame. A plain load also drops any asynchronous one in progress.
        int target = std::exchange(pendingLoad_, -1);
        if (asyncLoad_) asyncLoad_.reset();
        swapScene(target);
        return;
    }
    if (!asyncLoad_) return;
    AsyncLoad& a = *asyncLoad_;
    // Loading "takes" three frames, reporting 0.3, 0.6, 0.9; activation comes after.
    if (a.progress_ < 0.9f - 1e-6f) {
        // Progress counts frames, not work: three calls bring it to 0.9, and the fourth is the
        // first that can activate. The tolerance in the test absorbs the rounding of 3 times 0.3f.
        ++a.framesLoading_;
        a.progress_ = std::min(0.9f, 0.3f * static_cast<float>(a.framesLoading_));
        return;
    }
    if (!a.allowSceneActivation) return;
    // The local pointer keeps the operation alive after the member is cleared, which leaves the
    // member free for an asynchronous load begun during the swap. done_ is set only once the new
    // scene stands.
    auto op = asyncLoad_;
    asyncLoad_.reset();
    swapScene(op->target_);
    op->progress_ = 1.0f;
    op->done_ = true;
}

void EngineCore::unloadScene() {
    for (EngineSystem* s : std::vector<EngineSystem*>(systems)) s->beforeSceneUnload();
    // Children go with their roots, and trees moved by dontDestroyOnLoad() are spared.
    for (Object* r : roots())
        if (r->scene_ != kPersistentScene) destroy(*r);
    flushDestroyed();
}

void EngineCore::swapScene(int buildIndex) {
    framesSinceLoad_ = 0;
    for (EngineSystem* s : systems) s->beforeSceneLoad(buildIndex);
    unloadScene();
    // The new scene's physics objects join at the next frame's start, where the frame
    // after a load has time to spare.
    if (physics) physics->holdJoins(true);
    engine.sky = SkyMaterial{};
    // Each load gets a fresh handle, so reloading the same scene does not mix its new objects with
    // older ones.
    int handle = nextHandle_++;
    activeHandle_ = handle;
    activeIndex_ = buildIndex;
    // While this is set, new roots stay asleep, so no hook sees a half-built scene. It has to be
    // cleared before the loop that wakes them, because setComponentEnabled() and setActive() hold
    // objects of this scene back until then.
    buildingHandle_ = handle;
    sceneDefs_[buildIndex].builder(engine);
    buildingHandle_ = 0;
    // Everything of the new scene is created and enabled before anything starts.
    for (Object* r : roots())
        if (r->scene_ == handle && r->activeSelf_) updateHierarchy(*r, true);
}

// ---------------------------------------------------------------- frame

void EngineCore::frame(float realSeconds) {
    // A negative time step counts as zero, so neither clock runs backwards.
    if (realSeconds < 0) realSeconds = 0;
    ++time.frameCount_;
    time.unscaledDeltaTime_ = realSeconds;
    // The cap applies before the time scale and to game time only: after a stall of 2 s at scale
    // 1, game time moves by a third of a second and unscaled time by the full 2.
    time.deltaTime_ = std::min(realSeconds, kMaxFrameDelta) * time.timeScale_;
    time.time_ += time.deltaTime_;
    time.unscaledTime_ += realSeconds;
    input.beginFrame();

    for (EngineSystem* s : systems) s->beforeFrame();
    if (physics) {
        physics->holdJoins(false);
        physics->settle();
    }
    // Behaviours enabled since the last frame, such as those of a scene just loaded, get onStart()
    // before their first physics tick.
    runPendingStarts();
    physicsTicks();
    runPendingStarts();
    frameTicks();
    runDelayedCalls();
    resumeRoutines();
    tweens.update(time.deltaTime_, time.unscaledDeltaTime_);
    // Comes after tweens and routines, so late hooks see the positions this frame ends with.
    lateFrameTicks();
    // The world is swapped only when all tick loops are over, and objects destroyed during the
    // frame are freed just after.
    sceneLoading();
    flushDestroyed();
    // A quarter of what waits, at least 300 a frame: the backlog of a few scenes loaded
    // close together goes in a handful of frames instead of growing.
    const size_t heldBack = freed_.size() - freedNext_;
    // For some frames after a load only the excess over kMostHeldBack is released, so that work
    // does not pile onto the load. Later, with 4000 objects waiting, a quarter means 1000 go in
    // one frame.
    if (framesSinceLoad_ >= kLoadFramesWithoutRelease) {
        releaseFreed(std::max(kReleasePerFrame, heldBack / 4));
    } else {
        ++framesSinceLoad_;
        if (heldBack > kMostHeldBack) releaseFreed(heldBack - kMostHeldBack);
    }
    compact();
    for (EngineSystem* s : systems) s->afterFrame();
}

}  // namespace sc
