#pragma once
#include "engine/automation_commands.hpp"
#include "host/game_host.hpp"

namespace app {

// The active scene as every reply about it starts: its name, build index and whether a
// load is under way.
sc::Json sceneJson(sc::Engine& engine);

// Adds the commands that choose the scene and run frames: "scene", "load", "advance",
// "frames", "wait" and "time". The protocol is in docs/automation.md. The host must
// outlive the commands.
void addRunCommands(sc::AutomationCommands& commands, game::GameHost& host);

}  // namespace app
