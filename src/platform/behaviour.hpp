#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/object.hpp"
#include "platform/routine.hpp"

namespace sc {

class Collider;
struct Collision;
class Time;
class Prefs;
class Log;

// Base of every game script. The engine raises the hooks in a fixed order (see
// docs/frame_order.md): created and enabled for every object of a scene before any
// start; start once before the first frame tick; then physics ticks, contact hooks,
// frame ticks and late frame ticks while active and enabled.
class Behaviour : public Component {
public:
    Behaviour() { markKind(detail::kBehaviourKind); }

    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onPhysicsTick() {}
    // Another collider entered a trigger this object owns, or this object entered one.
    virtual void onTriggerEnter(Collider& other) { (void)other; }
    // A new solid contact with another collider.
    virtual void onCollisionEnter(const Collision& collision) { (void)collision; }

    bool started() const { return started_; }

    // Starts a routine now: it runs until its first wait before this returns. Refused (with
    // a warning) when the object is inactive. Routines end when the object is deactivated
    // or destroyed.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool isRunning(RoutineHandle handle) const;

    // Calls `call` after `seconds` of game time (held while the time scale is 0); `name`
    // is what the log and isInvoking see. Cancelled only when the behaviour is destroyed.
    void invoke(std::string name, float seconds, std::function<void()> call);
    template <class T>
    void invoke(void (T::*method)(), float seconds, std::string name = "invoke") {
        T* self = static_cast<T*>(this);
        invoke(std::move(name), seconds, [self, method] { (self->*method)(); });
    }
    bool isInvoking(std::string_view name = {}) const;
    void cancelInvoke(std::string_view name = {});

protected:
    Time& time() const;
    Prefs& prefs() const;
    Log& log() const;

private:
    friend class EngineCore;
    bool started_ = false;
    // Where it is in the engine's list of ticking behaviours (kNotTicking when out of it).
    static constexpr uint32_t kNotTicking = UINT32_MAX;
    uint32_t tickSlot_ = kNotTicking;
};
template <>
inline constexpr uint8_t detail::kComponentKind<Behaviour> = detail::kBehaviourKind;

}  // namespace sc
