#pragma once
#include <functional>

#include "engine/automation_commands.hpp"
#include "host/game_host.hpp"
#include "platform/picture.hpp"

namespace app {

// Where a "snapshot" request gets its picture; when empty, the software renderer.
using SnapshotSource = std::function<sc::Picture()>;

// Adds the commands that read what the game sent to the device and change what the device
// tells it: "log", "audio", "device", "app.state" and "snapshot". `snapshotSource` is read
// at every "snapshot" request, so it may be set after the commands are added. The protocol
// is in docs/automation.md. The host and the source must outlive the commands.
void addDeviceCommands(sc::AutomationCommands& commands, game::GameHost& host, const SnapshotSource& snapshotSource);

}  // namespace app
