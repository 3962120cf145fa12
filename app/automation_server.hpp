#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "device_commands.hpp"
#include "engine/automation_commands.hpp"
#include "host/game_host.hpp"
#include "ui_commands.hpp"

namespace app {

// The automation interface of a running game: one JSON request in, one JSON reply out.
// A request is an object whose "cmd" names the command; an optional "id" is echoed in the
// reply. Replies are {"ok":true,...} or {"ok":false,"error":"..."}. Commands are the core
// ones (help and quit here, the rest a group a file: run_, ui_, saved_settings_, clock_,
// device_ and driving_commands.hpp) plus every command registered in GameHost::commands();
// the protocol is in docs/automation.md. The host must outlive the server; start it before
// the first request.
class AutomationServer {
public:
    explicit AutomationServer(game::GameHost& host);

    // Handles one request line and returns its reply line (without a newline). A line that
    // is empty or only whitespace is not a request: the reply is empty.
    std::string handleLine(std::string_view line);
    // Handles one parsed request; never throws.
    sc::Json handle(const sc::Json& request);

    // Reads requests line by line and writes each reply on its own line, flushed, until
    // the input ends or a "quit" request. Returns the exit status (0).
    int serve(std::istream& in, std::ostream& out);

    // True once a "quit" request was answered.
    bool quitRequested() const { return quit_; }
    // Where `snapshot` gets its picture: the software renderer by default, the drawn GL
    // frame in a window.
    void setSnapshotSource(SnapshotSource source) { snapshotSource_ = std::move(source); }
    // Where `key` goes: straight to the game's input by default; in a window through the
    // window's own key handling (focus, advert close, pause), as the keyboard's keys go.
    void setKeySink(KeySink sink) { keySink_ = std::move(sink); }
    // The core commands (the host's own are in host.commands()).
    const sc::AutomationCommands& coreCommands() const { return core_; }

private:
    void addCoreCommands();
    sc::Json dispatch(const sc::Json& request);

    game::GameHost& host_;
    sc::AutomationCommands core_;
    bool quit_ = false;
    SnapshotSource snapshotSource_;  // read by the snapshot command at each request
    KeySink keySink_;                // read by the key command at each request
};

}  // namespace app
