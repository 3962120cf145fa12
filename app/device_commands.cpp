/*
 * Lets an automation client see what the game sent to the device, switch the app between
 * background and foreground, and save a picture of the screen. The log and audio replies work with
 * marks: a client sends the `mark` of one reply as `since` in the next request and so gets only
 * what is new. The snapshot command checks the target path fully before it takes a picture, so
 * that it replaces nothing but an existing PNG. A bad request ends in an AutomationError.
 */
#include "device_commands.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

#include "backends/snapshot/snapshot.hpp"
#include "platform/engine.hpp"
#include "request_fields.hpp"

namespace app {

namespace {

using sc::AutomationError;
using sc::Json;
using namespace fields;

// The mark a "since" field asks for; 0, all kept lines, when it is left out.
size_t sinceMark(const Json& request) {
    // The lower bound of 0 refuses negative marks, which the cast would turn into huge ones.
    return has(request, "since")
               ? static_cast<size_t>(integerField(request, "since", 0, std::numeric_limits<int64_t>::max()))
               : 0;
}

Json logSince(sc::Engine& engine, const Json& request) {
    const size_t since = sinceMark(request);
    Json lines = Json::array();
    for (const sc::LogLine& line : engine.log().since(since))
        lines.push_back({{"level", sc::toString(line.level)}, {"text", line.text}});
    Json reply{{"lines", std::move(lines)}, {"mark", engine.log().mark()}};
    // Lines older than the ring keeps are gone: say how many were asked for.
    if (since < engine.log().oldestMark()) {
        reply["oldestMark"] = engine.log().oldestMark();
        // Asking since 12 when the oldest kept line is 40 gives 28 dropped lines. The subtraction
        // is unsigned and only holds inside this test. Without these two fields a client could not
        // tell a gap from a quiet log.
        reply["dropped"] = engine.log().oldestMark() - since;
    }
    return reply;
}

Json audioSince(sc::Engine& engine, const Json& request) {
    const size_t since = sinceMark(request);
    const sc::Audio& audio = engine.audio();
    Json played = Json::array();
    for (const sc::PlayedClip& clip : audio.since(since))
        played.push_back({{"clip", clip.clip}, {"source", clip.source}, {"at", clip.atRealTime}, {"loop", clip.loop}});
    Json reply{{"played", std::move(played)}, {"mark", audio.mark()}, {"listenerVolume", num(audio.listenerVolume())}};
    // The record keeps the newest entries only: say what part of the asked range is gone,
    // so the reply is never taken for all of it.
    if (since < audio.oldestMark()) {
        reply["oldestMark"] = audio.oldestMark();
        reply["dropped"] = audio.oldestMark() - since;
    }
    return reply;
}

std::string sleepText(int timeout) {
    // The two named settings are tested first because they are special values, not durations;
    // other values are seconds, so 30 becomes "30 s".
    if (timeout == sc::Device::kSleepNever) return "never";
    if (timeout == sc::Device::kSleepSystem) return "system";
    return std::to_string(timeout) + " s";
}

Json deviceState(sc::Engine& engine) {
    const sc::Device& device = engine.device();
    Json toasts = Json::array();
    for (const sc::Toast::Shown& shown : engine.toast().shown())
        toasts.push_back({{"text", shown.text}, {"at", shown.atRealTime}});
    // Null when no toast is up at this moment, which the reply passes on as a JSON null. `toasts`
    // is the list of those shown, each with its time.
    const sc::Toast::Shown* visible = engine.toast().visibleAt(engine.time().unscaledTime());
    return Json{{"vibrations", device.vibrations()},
                {"openedUrls", device.openedUrls()},
                {"quitRequested", device.quitRequested()},
                {"sleepTimeout", device.sleepTimeout()},
                {"sleep", sleepText(device.sleepTimeout())},
                {"toasts", std::move(toasts)},
                {"toastVisible", visible ? Json(visible->text) : Json(nullptr)}};
}

Json setAppState(game::GameHost& host, const Json& request) {
    const std::string state = stringField(request, "state");
    // Tested against both words before the host is told, since the comparison below would take a
    // misspelt state for "background".
    if (state != "background" && state != "foreground")
        throw AutomationError("field 'state' must be \"background\" or \"foreground\"");
    host.setForeground(state == "foreground");
    return Json{{"state", state}};
}

// Whether an existing file starts with the PNG signature: only a picture may be replaced.
bool looksLikePng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    // The count matters as much as the bytes: a file that cannot be opened or is shorter than 8
    // bytes, an empty one included, is not a PNG and so is not replaced.
    return in.gcount() == 8 && std::string_view(signature, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

// The file a snapshot may be written to: a .png name, in a folder that exists, not a link,
// and nothing there but a PNG picture already.
std::filesystem::path snapshotPath(const Json& request) {
    const std::string text = stringField(request, "path");
    // A NUL would cut the name short of ".png" in the C calls underneath.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        throw AutomationError("field 'path' must not hold control characters");
    const std::filesystem::path path = text;
    // The comparison is case-sensitive: "screen.PNG" is refused.
    if (path.empty() || path.extension() != ".png" || path.filename() == ".png")
        throw AutomationError("field 'path' must name a .png file");
    std::error_code ec;
    // symlink_status looks at the link itself; plain status would follow it and describe the
    // target, and the link test below could not work. A path where nothing exists yet passes the
    // next three tests.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::is_symlink(status))
        throw AutomationError("'" + path.string() + "' is a symbolic link; refusing to write through it");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw AutomationError("'" + path.string() + "' exists and is not a regular file");
    if (std::filesystem::exists(status) && !looksLikePng(path))
        throw AutomationError("'" + path.string() + "' exists and is not a PNG picture; refusing to overwrite it");
    // A bare name such as "screen.png" has no parent path and goes to the current folder, so there
    // is nothing to test.
    if (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path()))
        throw AutomationError("the folder of '" + path.string() + "' does not exist");
    return path;
}

Json writeSnapshot(game::GameHost& host, const SnapshotSource& source, const Json& request) {
    const std::filesystem::path path = snapshotPath(request);
    // An empty std::function must not be called, so the software renderer steps in when no source
    // is set.
    sc::Picture shot = source ? source() : sc::Snapshot::take(host.engine());
    std::string error;
    if (!shot.writePng(path, &error)) throw AutomationError(error);
    return Json{{"path", path.string()}, {"width", shot.width}, {"height", shot.height}};
}

}  // namespace

void addDeviceCommands(sc::AutomationCommands& commands, game::GameHost& host, const SnapshotSource& snapshotSource) {
    // The commands below keep this reference, so the host has to hold on to the same engine while
    // they are in use.
    sc::Engine& engine = host.engine();
    commands.add("log", "log lines written since a mark (default 0, all kept lines) and the next mark: {\"since\":12}",
                 [&engine](const Json& request) { return logSince(engine, request); });
    commands.add("audio", "clips started since a mark (default 0) and the listener volume: {\"since\":3}",
                 [&engine](const Json& request) { return audioSince(engine, request); });
    commands.add("device", "vibrations, addresses opened, quit requested, screen sleep, toasts shown",
                 [&engine](const Json&) { return deviceState(engine); });
    commands.add("app.state", "sends the app to the background or brings it back: {\"state\":\"background\"}",
                 [&host](const Json& request) { return setAppState(host, request); });
    commands.add("snapshot", "writes a PNG of what the player sees now: {\"path\":\"screen.png\"}",
                 [&host, &snapshotSource](const Json& request) { return writeSnapshot(host, snapshotSource, request); });
}

}  // namespace app
