#pragma once
#include "platform/log.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

namespace game {

// The start lights of both kinds of level: after `leadSeconds` of game time, "3", "2", "1"
// and "GO!" a game second apart in `text`, each with its voice (a missing sound player is
// told in `log`). Start it from the behaviour that owns the lights.
sc::Routine countToGo(sc::Log& log, sc::Ref<sc::Text> text, float leadSeconds);

}  // namespace game
