/*
 * Passes the public calls of Engine, Component and Behaviour on to the EngineCore that each Engine
 * owns, where the state and the logic live. A component finds its engine through the object it
 * sits on. A behaviour hands itself over as owner, which lets the core end its routines and
 * delayed calls along with it.
 */
#include "platform/engine.hpp"

#include "engine/engine_core.hpp"

namespace sc {

// The counter is shared by the whole process, not kept per engine, and is a plain integer, so
// slots must not be requested from several threads at once.
size_t detail::newServiceSlot() {
    static size_t next = 0;
    return next++;
}

Engine::Engine(EngineConfig config) : core_(std::make_unique<EngineCore>(*this, std::move(config))) {}
// The world is torn down while the engine is still whole: hooks that run during teardown
// (onDisabled, onDestroyed) may ask their engine for its services.
Engine::~Engine() { core_->shutdown(); }

Time& Engine::time() { return core_->time; }
Log& Engine::log() { return core_->log; }
Input& Engine::input() { return core_->input; }
Random& Engine::random() { return core_->random; }
Device& Engine::device() { return core_->device; }
Toast& Engine::toast() { return core_->toast; }
Audio& Engine::audio() { return core_->audio; }
Tweens& Engine::tweens() { return core_->tweens; }
// The config has to supply both prefs and clock, since these accessors dereference them directly.
Prefs& Engine::prefs() { return *core_->config.prefs; }
Clock& Engine::clock() { return *core_->config.clock; }
const Culture& Engine::culture() const { return core_->config.culture; }
SceneManager& Engine::scenes() { return *core_; }
float Engine::frameTime() const { return core_->config.frameTime; }

void Engine::setPhysics(PhysicsWorld* physics) { core_->physics = physics; }
PhysicsWorld* Engine::physics() const { return core_->physics; }
void Engine::setTransformWatcher(std::weak_ptr<TransformWatcher> watcher) { core_->watcher = std::move(watcher); }
// The core keeps the bare pointer and calls systems in the order they were added, so a system must
// be removed before it is destroyed.
void Engine::addSystem(EngineSystem* system) { core_->systems.push_back(system); }
void Engine::removeSystem(EngineSystem* system) {
    auto& s = core_->systems;
    s.erase(std::remove(s.begin(), s.end(), system), s.end());
}

Object& Engine::create(std::string name, Object* parent) { return core_->create(std::move(name), parent); }
void Engine::destroy(Object& object) { core_->destroy(object); }
void Engine::dontDestroyOnLoad(Object& object) { core_->dontDestroyOnLoad(object); }
bool Engine::setAside(Object& object) { return core_->setAside(object); }
void Engine::bringBack(Object& object, Object* parent) { core_->bringBack(object, parent); }
Object* Engine::find(std::string_view path) const { return core_->find(path); }
std::vector<Object*> Engine::roots() const { return core_->roots(); }

void Engine::frame() { core_->frame(core_->config.frameTime); }
void Engine::frame(float realSeconds) { core_->frame(realSeconds); }
void Engine::runFrames(int count) {
    for (int i = 0; i < count; ++i) frame();
}
// Runs whole frames until at least `realSeconds` of unscaled time have passed, so it can
// overshoot: with 0.02 s frames, 0.05 s takes three. The small tolerance keeps rounding in the sum
// from costing an extra frame. The configured frame time must be positive for the loop to end.
void Engine::advance(double realSeconds) {
    double start = core_->time.unscaledTime();
    while (core_->time.unscaledTime() - start < realSeconds - 1e-9) frame();
}

// ---------------------------------------------------------------- Component and Behaviour

Engine& Component::engine() const { return object_->engine(); }
void Component::setEnabled(bool on) { object_->engine().core().setComponentEnabled(*this, on); }

// The routine runs up to its first wait inside this call.
RoutineHandle Behaviour::startRoutine(Routine routine) {
    return engine().core().startRoutine(*this, std::move(routine));
}
void Behaviour::stopRoutine(RoutineHandle handle) { engine().core().stopRoutine(handle); }
void Behaviour::stopAllRoutines() { engine().core().stopRoutines(*this); }
bool Behaviour::isRunning(RoutineHandle handle) const { return engine().core().isRunning(handle); }
void Behaviour::invoke(std::string name, float seconds, std::function<void()> call) {
    engine().core().invoke(*this, std::move(name), seconds, std::move(call));
}
// An empty name matches any delayed call of this behaviour; cancelInvoke() treats it the same way.
bool Behaviour::isInvoking(std::string_view name) const { return engine().core().isInvoking(*this, name); }
void Behaviour::cancelInvoke(std::string_view name) { engine().core().cancelInvoke(*this, name); }
Time& Behaviour::time() const { return engine().time(); }
Prefs& Behaviour::prefs() const { return engine().prefs(); }
Log& Behaviour::log() const { return engine().log(); }

}  // namespace sc
