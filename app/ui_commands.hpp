#pragma once
#include <functional>

#include "engine/automation_commands.hpp"
#include "host/game_host.hpp"

namespace app {

// Where a "key" request's key goes; when empty, straight to the game's input.
using KeySink = std::function<void(int code, bool down)>;

// Adds the commands that read the scene's objects and act on them as a player would:
// "find", "ui", "tap", "scroll" and "key". `keySink` is read at every "key" request, so it
// may be set after the commands are added. The protocol is in docs/automation.md. The
// host and the sink must outlive the commands.
void addUiCommands(sc::AutomationCommands& commands, game::GameHost& host, const KeySink& keySink);

}  // namespace app
