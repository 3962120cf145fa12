// A saved-settings file of any bytes: its values decoded, or the file judged unusable,
// never a crash.
#include <cstddef>
#include <cstdint>

#include "engine/prefs/sqlite_prefs.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = inputFile("prefs.sqlite3", data, size);
    try {
        if (sc::SqlitePrefs::findProblem(file, std::chrono::milliseconds(0))) return 0;
        sc::SqlitePrefs prefs(file, sc::SqlitePrefs::readOnly);
        for (const sc::PrefEntry& entry : prefs.entries()) {
            prefs.getInt(entry.key);
            prefs.getString(entry.key);
        }
    } catch (const sc::SqlitePrefsError&) {
    }
    std::error_code ec;
    for (const char* side : {"-wal", "-shm", "-journal"}) std::filesystem::remove(file.string() + side, ec);
    return 0;
}
