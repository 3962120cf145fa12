/*
 * Reads and changes the game's saved settings from the command line. The words are first parsed
 * into a Request, so a usage error ends with status 2 before the store is opened. Reading commands
 * then open the store for reading only, while changing ones take the data folder's lock first.
 * Exceptions that escape this work become a message and status 1.
 */
#include "prefs_command.hpp"

#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/prefs/data_folder_lock.hpp"
#include "engine/prefs/open_prefs_store.hpp"
#include "visible_text.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: stuntcar [--data-dir DIR] prefs COMMAND\n"
    "  list               every saved setting, one per line: KEY<TAB>int|text<TAB>VALUE\n"
    "                     (backslash, tab, newline and carriage return in keys and texts\n"
    "                     are written as \\\\ \\t \\n \\r)\n"
    "  get KEY            print the value of KEY; exit 1 if KEY is absent\n"
    "  set KEY INT        store a 32-bit signed integer (-2147483648 to 2147483647)\n"
    "  set-text KEY TEXT  store a text\n"
    "  delete KEY         remove KEY (done even if it was absent)\n"
    "  reset              remove every saved setting\n"
    "exit status: 0 done, 1 key absent or the store failed, 2 usage error (nothing written)\n";

enum class Command { List, Get, Set, SetText, Delete, Reset };

// The command decides which fields count: list and reset use none, get and delete the key, set the
// key and number, set-text the key and text. parse() fills them by position, so their order must
// not change.
struct Request {
    Command command;
    std::string key;
    std::string text;
    int32_t number = 0;
};

// The whole word must be a decimal integer in range: "12x", " 5", "+5" and "2147483648" are
// refused rather than cut down to something the player never asked for.
std::optional<int32_t> parseInt32(std::string_view word) {
    int32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    // from_chars stops at the first character that does not fit: "12x" yields 12 with ptr at the
    // x, which the comparison with end catches. A number beyond 32 bits sets ec instead.
    if (ec != std::errc{} || ptr != end || word.empty()) return std::nullopt;
    return value;
}

// On failure returns nullopt and puts the reason in `problem`; on success `problem` is left alone.
// Operand counts must match exactly, so a text with spaces has to arrive as one argument.
std::optional<Request> parse(const std::vector<std::string>& args, std::string& problem) {
    if (args.empty()) {
        problem = "missing command";
        return std::nullopt;
    }
    const std::string& name = args[0];
    // The command word is not counted: "set volume 5" has three words and two operands.
    const size_t operands = args.size() - 1;
    auto expect = [&](size_t count) {
        if (operands == count) return true;
        problem = "'" + name + "' takes " + std::to_string(count) + " argument" + (count == 1 ? "" : "s");
        return false;
    };
    if (name == "list") {
        if (!expect(0)) return std::nullopt;
        return Request{Command::List, {}, {}};
    }
    if (name == "reset") {
        if (!expect(0)) return std::nullopt;
        return Request{Command::Reset, {}, {}};
    }
    if (name == "get" || name == "delete") {
        if (!expect(1)) return std::nullopt;
        return Request{name == "get" ? Command::Get : Command::Delete, args[1], {}};
    }
    if (name == "set-text") {
        if (!expect(2)) return std::nullopt;
        return Request{Command::SetText, args[1], args[2]};
    }
    if (name == "set") {
        if (!expect(2)) return std::nullopt;
        const std::optional<int32_t> number = parseInt32(args[2]);
        if (!number) {
            problem = "'" + args[2] + "' is not a 32-bit signed integer (use set-text for a text)";
            return std::nullopt;
        }
        return Request{Command::Set, args[1], {}, *number};
    }
    problem = "unknown command '" + name + "'";
    return std::nullopt;
}

// Keeps `list` one entry per line even when a key or a text holds a tab or a newline.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        // Escaping the backslash too keeps the output unambiguous: a real tab prints as \t, while
        // a backslash followed by the letter t prints as \\t.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// `list` asks for escaping to keep its line format; `get` prints a text as stored, so a value with
// newlines spans several lines.
void printValue(std::ostream& out, const sc::PrefValue& value, bool escape) {
    if (const int32_t* number = std::get_if<int32_t>(&value)) {
        out << *number;
    } else {
        const std::string& text = std::get<std::string>(value);
        out << (escape ? escaped(text) : text);
    }
}

int run(const Request& request, const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    // Looking must not create, rename or change anything, not even a damaged file.
    if (request.command == Command::List || request.command == Command::Get) {
        const std::unique_ptr<sc::SqlitePrefs> prefs = sc::openPrefsForReading(dataDir);
        if (request.command == Command::List) {
            // A null store means there is nothing to read: the list is empty and that counts as
            // success, whereas `get` treats it as an absent key and returns 1.
            if (!prefs) return 0;
            for (const sc::PrefEntry& entry : prefs->entries()) {
                out << escaped(entry.key) << '\t' << sc::toString(entry.kind()) << '\t';
                printValue(out, entry.value, true);
                out << '\n';
            }
            return 0;
        }
        const std::optional<sc::PrefValue> value = prefs ? prefs->find(request.key) : std::nullopt;
        if (!value) {
            err << "prefs: no saved setting '" << request.key << "'\n";
            return 1;
        }
        printValue(out, *value, false);
        out << '\n';
        return 0;
    }

    // A change goes through the game's own lock: made beside a running game, it would be
    // lost under the game's next save (or undo part of it).
    std::optional<sc::DataFolderLock> lock;
    try {
        // The lock is built inside the try but lives in the optional outside it, so it is held
        // until run() returns. Being declared before the store, it is also released after the
        // store is closed.
        lock.emplace(dataDir);
    } catch (const sc::DataFolderBusy& busy) {
        err << "prefs: " << busy.what() << "; close the game to change saved settings (list and get work beside it)\n";
        return 1;
    }
    sc::PrefsStore store = sc::openPrefsStore(dataDir);
    // A warning does not stop the command: it goes to the error stream and the change is still
    // made.
    if (store.warning) err << "prefs: warning: " << *store.warning << '\n';
    sc::SqlitePrefs& prefs = *store.prefs;
    switch (request.command) {
    // Both returned above; they are listed so that the switch names every command.
    case Command::List:
    case Command::Get: break;
    case Command::Set: prefs.putInt(request.key, request.number); return 0;
    case Command::SetText: prefs.putString(request.key, request.text); return 0;
    case Command::Delete: prefs.erase(request.key); return 0;
    case Command::Reset: prefs.eraseAll(); return 0;
    }
    return 1;
}

}  // namespace

int runPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& dataDir, std::ostream& out,
                    std::ostream& err) {
    // Help counts only as the sole word, so "get help" still looks up a key called help. It prints
    // the usage to the normal output with status 0, while a usage error prints it to the error
    // stream with status 2.
    if (args.size() == 1 && (args[0] == "help" || args[0] == "--help" || args[0] == "-h")) {
        out << kUsage;
        return 0;
    }
    std::string problem;
    const std::optional<Request> request = parse(args, problem);
    if (!request) {
        err << "prefs: " << visibleText(problem) << '\n' << kUsage;
        return 2;
    }
    // Covers opening as well as reading and writing, so a store that fails at any of these steps
    // ends in status 1. A busy folder is answered inside run() with its own advice.
    try {
        return run(*request, dataDir, out, err);
    } catch (const std::exception& error) {
        err << "prefs: " << visibleText(error.what()) << '\n';
        return 1;
    }
}
