/*
 * Turns request lines into JSON reply lines and runs the loop that serves them from a stream. Text
 * enters at handleLine, which refuses what is too deep or does not parse; handle then calls
 * dispatch and turns what it throws into an error reply. Dispatch looks for the command among the
 * core ones first, then among the host's. Quitting is only a flag, which the serve loop tests
 * between requests.
 */
#include "automation_server.hpp"

#include <istream>
#include <map>
#include <ostream>
#include <string>

#include "clock_commands.hpp"
#include "core/json_depth.hpp"
#include "device_commands.hpp"
#include "driving_commands.hpp"
#include "editor_commands.hpp"
#include "run_commands.hpp"
#include "saved_settings_commands.hpp"
#include "ui_commands.hpp"

namespace app {

using sc::AutomationError;
using sc::Json;

AutomationServer::AutomationServer(game::GameHost& host) : host_(host) { addCoreCommands(); }

void AutomationServer::addCoreCommands() {
    game::GameHost& host = host_;
    core_.add("help", "every command with a line of help: {\"cmd\":\"help\"}", [this, &host](const Json&) {
        Json commands = Json::array();
        // Gathered at each request, so host commands registered later are listed too. The map
        // sorts by name, and the core entries are written second: on a duplicate name the help
        // shown is that of the handler dispatch would pick.
        std::map<std::string, std::string> all;
        for (const auto& [name, entry] : host.commands().all()) all[name] = entry.help;
        for (const auto& [name, entry] : core_.all()) all[name] = entry.help;
        for (const auto& [name, help] : all) commands.push_back({{"name", name}, {"help", help}});
        return Json{{"commands", std::move(commands)}};
    });
    core_.add("quit", "ends the session after this reply", [this](const Json&) {
        quit_ = true;
        return Json::object();
    });

    addRunCommands(core_, host);
    addUiCommands(core_, host, keySink_);
    addSavedSettingsCommands(core_, host);
    addClockCommands(core_, host);
    addDeviceCommands(core_, host, snapshotSource_);
    addDrivingCommands(core_, host);
    // The game's own commands, beside those its subsystems add.
    addEditorCommands(host.commands(), host);
}

Json AutomationServer::dispatch(const Json& request) {
    if (!request.is_object()) throw AutomationError("a request must be a JSON object like {\"cmd\":\"scene\"}");
    auto cmd = request.find("cmd");
    if (cmd == request.end()) throw AutomationError("missing field 'cmd' (the command name; try {\"cmd\":\"help\"})");
    if (!cmd->is_string()) throw AutomationError("field 'cmd' must be a string");
    const std::string name = cmd->get<std::string>();
    const sc::AutomationCommands::Handler* handler = core_.find(name);
    if (!handler) handler = host_.commands().find(name);
    if (!handler) throw AutomationError("unknown command '" + name + "' (try {\"cmd\":\"help\"})");
    Json fields = (*handler)(request);
    // A handler may return null or another non-object; handle needs an object to put its keys in.
    return fields.is_object() ? fields : Json::object();
}

Json AutomationServer::handle(const Json& request) {
    Json reply;
    try {
        reply = dispatch(request);
        reply["ok"] = true;
        // Only failures carry "error", so a handler's own field of that name is dropped.
        reply.erase("error");
    } catch (const AutomationError& error) {
        reply = {{"ok", false}, {"error", error.what()}};
    } catch (const Json::exception& error) {
        // Must stay ahead of std::exception, its base class, or the prefix would be lost.
        reply = {{"ok", false}, {"error", std::string("bad request: ") + error.what()}};
    } catch (const std::exception& error) {
        reply = {{"ok", false}, {"error", error.what()}};
    }
    // Failures echo the id too; without one in the request, an "id" set by the handler is removed.
    if (request.is_object() && request.contains("id"))
        reply["id"] = request["id"];
    else
        reply.erase("id");
    return reply;
}

std::string AutomationServer::handleLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) return {};

    Json reply;
    // A request nested thousands deep would parse, then overflow the stack when its id is
    // copied into the reply or printed: refused before it is parsed.
    const bool tooDeep = game::jsonDeeperThan(line);
    // With exceptions off, a parse failure also gives a discarded value, so tooDeep has to be
    // tested first below.
    Json request = tooDeep ? Json(Json::value_t::discarded) : Json::parse(line.begin(), line.end(), nullptr, false);
    if (tooDeep)
        reply = {{"ok", false},
                 {"error", "request nests objects and arrays more than " + std::to_string(game::kMaxJsonDepth) +
                               " deep"}};
    else if (request.is_discarded())
        reply = {{"ok", false}, {"error", "not valid JSON: " + std::string(line.substr(0, 80))}};
    else
        reply = handle(request);

    // "ok" first and "id" next, so a reply reads at a glance.
    nlohmann::ordered_json ordered;
    // For example {"id":7,"cmd":"quit"} comes back as {"ok":true,"id":7}.
    ordered["ok"] = reply["ok"];
    if (reply.contains("id")) ordered["id"] = reply["id"];
    for (auto it = reply.begin(); it != reply.end(); ++it)
        if (it.key() != "ok" && it.key() != "id") ordered[it.key()] = nlohmann::ordered_json(it.value());
    // Indent -1 keeps the reply on one line. Invalid UTF-8, such as a character cut at the 80-byte
    // limit above, is replaced instead of making dump throw.
    return ordered.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int AutomationServer::serve(std::istream& in, std::ostream& out) {
    std::string line;
    // The flag is tested before reading, so no line after a quit is consumed.
    while (!quit_ && std::getline(in, line)) {
        const std::string reply = handleLine(line);
        if (reply.empty()) continue;
        out << reply << '\n' << std::flush;
    }
    return 0;
}

}  // namespace app
