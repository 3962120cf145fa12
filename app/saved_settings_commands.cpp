/*
 * Answers automation requests about the saved settings, one handler per "prefs." command. A
 * handler asks the engine for its store at each request and passes it with the JSON to a function
 * below, which reads the key, does the work and returns the JSON answer. The functions share no
 * state. Each finds out by dynamic_cast which store it was given: the SQLite store is used through
 * its own operations, another store through the Prefs interface, except that reading needs one of
 * the two kinds listPrefs knows.
 */
#include "saved_settings_commands.hpp"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/prefs/memory_prefs.hpp"
#include "engine/prefs/sqlite_prefs.hpp"
#include "platform/engine.hpp"
#include "request_fields.hpp"

namespace app {

namespace {

using sc::AutomationError;
using sc::Json;
using namespace fields;

// The Prefs interface has no listing or typed lookup; both stores we run on do.
std::vector<sc::PrefEntry> listPrefs(sc::Prefs& prefs) {
    if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&prefs)) return sqlite->entries();
    if (auto* memory = dynamic_cast<sc::MemoryPrefs*>(&prefs)) return memory->entries();
    // A third kind of store ends here, which fails "prefs.all" and, through findPref, "prefs.get";
    // setting and deleting still work on it through the interface.
    throw AutomationError("this saved-settings store cannot list its settings");
}

// The SQLite store looks the key up itself; another store is searched entry by entry. listPrefs
// returns its list by value, so moving the value out of an entry empties this temporary copy and
// not the store.
std::optional<sc::PrefValue> findPref(sc::Prefs& prefs, const std::string& key) {
    if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&prefs)) return sqlite->find(key);
    for (sc::PrefEntry& entry : listPrefs(prefs))
        if (entry.key == key) return std::move(entry.value);
    return std::nullopt;
}

// Keeps the two types apart in the answer: the integer 5 becomes the number 5, the text "5" stays
// a string.
Json prefJson(const sc::PrefValue& value) {
    if (const int32_t* number = std::get_if<int32_t>(&value)) return *number;
    return std::get<std::string>(value);
}

Json getPref(sc::Prefs& prefs, const Json& request) {
    const std::string key = stringField(request, "key");
    const std::optional<sc::PrefValue> value = findPref(prefs, key);
    // An absent key is a normal answer, not an error: "exists" is false, and "type" and "value"
    // are null.
    Json j = {{"key", key}, {"exists", value.has_value()}};
    j["type"] = value ? Json(std::string(sc::toString(std::holds_alternative<int32_t>(*value) ? sc::PrefKind::Int
                                                                                             : sc::PrefKind::Text)))
                      : Json(nullptr);
    j["value"] = value ? prefJson(*value) : Json(nullptr);
    return j;
}

// The tool operations of the real store report a failed write instead of swallowing it.
Json setIntPref(sc::Prefs& prefs, const Json& request) {
    const std::string key = stringField(request, "key");
    // The limits are those of int32_t, so a value within them passes the cast unchanged;
    // 2147483648 is one past the upper limit.
    const auto value = static_cast<int32_t>(
        integerField(request, "value", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&prefs))
        sqlite->putInt(key, value);
    else
        prefs.setInt(key, value);
    return Json{{"key", key}, {"value", value}};
}

// Both fields are read before the store is touched, so a request refused over either of them
// changes nothing.
Json setTextPref(sc::Prefs& prefs, const Json& request) {
    const std::string key = stringField(request, "key");
    const std::string value = stringField(request, "value");
    if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&prefs))
        sqlite->putString(key, value);
    else
        prefs.setString(key, value);
    return Json{{"key", key}, {"value", value}};
}

Json deletePref(sc::Prefs& prefs, const Json& request) {
    const std::string key = stringField(request, "key");
    if (auto* sqlite = dynamic_cast<sc::SqlitePrefs*>(&prefs))
        sqlite->erase(key);
    else
        prefs.deleteKey(key);
    // The answer does not tell whether the key was there; a client that needs to know must ask
    // "prefs.get" first.
    return Json{{"key", key}};
}

Json allPrefs(sc::Prefs& prefs) {
    // Starts as an object, so that an empty store gives {} and not null.
    Json all = Json::object();
    for (const sc::PrefEntry& entry : listPrefs(prefs)) all[entry.key] = prefJson(entry.value);
    return Json{{"prefs", std::move(all)}};
}

}  // namespace

void addSavedSettingsCommands(sc::AutomationCommands& commands, game::GameHost& host) {
    // Capturing this reference by reference binds the handlers to the engine itself, not to the
    // local name, so they stay valid after this function returns.
    sc::Engine& engine = host.engine();
    commands.add("prefs.get", "a saved setting and its type: {\"key\":\"TotalEarning\"}",
                 [&engine](const Json& request) { return getPref(engine.prefs(), request); });
    commands.add("prefs.set", "stores a 32-bit integer: {\"key\":\"TotalEarning\",\"value\":5000}",
                 [&engine](const Json& request) { return setIntPref(engine.prefs(), request); });
    commands.add("prefs.setText", "stores a text: {\"key\":\"GameOver\",\"value\":\"LevelComplete\"}",
                 [&engine](const Json& request) { return setTextPref(engine.prefs(), request); });
    commands.add("prefs.delete", "removes a saved setting (done even when it was absent): {\"key\":\"TotalEarning\"}",
                 [&engine](const Json& request) { return deletePref(engine.prefs(), request); });
    commands.add("prefs.all", "every saved setting: integers as numbers, texts as strings",
                 [&engine](const Json&) { return allPrefs(engine.prefs()); });
}

}  // namespace app
