#pragma once
#include "engine/automation_commands.hpp"
#include "host/game_host.hpp"

namespace app {

// Adds the commands of the level editor and the player's levels: "editor.*" (edit the
// level open in the LevelEditor scene, test-drive it, check it, save it) and "levels.list".
// The protocol is in docs/automation.md. The host must outlive the commands.
void addEditorCommands(sc::AutomationCommands& commands, game::GameHost& host);

}  // namespace app
