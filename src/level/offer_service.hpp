#pragma once
#include <memory>

#include "platform/engine.hpp"

namespace game {

// A controller offers what the shared pieces need of it as an engine service when it
// registers and withdraws it when it is destroyed, unless a newer one took its place: the
// same "the last registered wins, a gone one reads as none" as the instance references.
// The engine holds the controller without owning it.
template <class Service>
void offerService(sc::Engine& engine, Service& controller) {
    engine.provide<Service>(std::shared_ptr<Service>(std::shared_ptr<Service>(), &controller));
}

template <class Service>
void withdrawService(sc::Engine& engine, const Service& controller) {
    if (engine.service<Service>() == &controller) engine.provide<Service>(nullptr);
}

}  // namespace game
