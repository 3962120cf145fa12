#pragma once
#include "core/pref_keys.hpp"
#include "platform/prefs.hpp"

namespace game {

// Whether the player wants the ghost of a level's best run driving beside them: on until
// they switch it off ("GhostCar" absent reads as shown).
inline bool ghostCarShown(sc::Prefs& prefs) { return prefs.findInt(keys::ghostCar).value_or(1) != 0; }

// The settings switch: hidden if shown, shown if hidden, saved at once.
inline void toggleGhostCar(sc::Prefs& prefs) { prefs.setInt(keys::ghostCar, ghostCarShown(prefs) ? 0 : 1); }

}  // namespace game
