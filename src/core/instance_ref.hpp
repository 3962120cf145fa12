#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "platform/log.hpp"
#include "platform/ref.hpp"

namespace game {

// The process-wide `instance` references (sound-effect player, controllers, wallet ...)
// are weak: once the scene that held the object is gone they read as none. Calls through
// them go through callInstance, so a call to a gone instance is skipped with a log line
// instead of reaching freed memory.

// Calls `op(args...)` on the live object behind `instance`; when there is none, logs
// "<what> skipped: no live instance" and returns false.
template <class T, class R, class... P, class... A>
bool callInstance(const sc::Ref<T>& instance, sc::Log& log, std::string_view what, R (T::*op)(P...), A&&... args) {
    T* live = instance.get();
    if (!live) {
        log.info(std::string(what) + " skipped: no live instance");
        return false;
    }
    (live->*op)(std::forward<A>(args)...);
    return true;
}

// The same for any callable taking the live object by reference; `live` is what an
// instance reference or an engine service gives, null when there is none.
template <class T, class F>
bool withLive(T* live, sc::Log& log, std::string_view what, F&& call) {
    if (!live) {
        log.info(std::string(what) + " skipped: no live instance");
        return false;
    }
    std::forward<F>(call)(*live);
    return true;
}

template <class T, class F>
bool withInstance(const sc::Ref<T>& instance, sc::Log& log, std::string_view what, F&& call) {
    return withLive(instance.get(), log, what, std::forward<F>(call));
}

}  // namespace game
