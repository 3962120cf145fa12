#pragma once
#include "engine/automation_commands.hpp"
#include "host/game_host.hpp"

namespace app {

// Adds the commands that read and move the device clock: "clock" and "clock.set" (only
// the fake clock moves). The protocol is in docs/automation.md. The host must outlive the
// commands.
void addClockCommands(sc::AutomationCommands& commands, game::GameHost& host);

}  // namespace app
