#pragma once
#include "engine/automation_commands.hpp"
#include "host/game_host.hpp"

namespace app {

// Adds the commands that read and write the saved settings: "prefs.get", "prefs.set",
// "prefs.setText", "prefs.delete" and "prefs.all". On the real store a write that fails is
// refused with its error, never swallowed. The protocol is in docs/automation.md. The host
// must outlive the commands.
void addSavedSettingsCommands(sc::AutomationCommands& commands, game::GameHost& host);

}  // namespace app
