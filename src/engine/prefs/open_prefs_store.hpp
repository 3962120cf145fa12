#pragma once
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/prefs/sqlite_prefs.hpp"
#include "platform/clock.hpp"

namespace sc {

// File name of the saved settings inside the data directory.
inline constexpr std::string_view prefsFileName = "prefs.sqlite3";

struct PrefsStore {
    std::unique_ptr<SqlitePrefs> prefs;
    // Set when an unusable file was moved aside: names the file and where it went. The
    // caller shows it to the player and writes it to the log.
    std::optional<std::string> warning;
};

struct PrefsOpenOptions {
    // Moment used in the moved-aside file name (as UTC); default: the system clock.
    std::optional<SystemTime> now;
    std::chrono::milliseconds busyTimeout = SqlitePrefs::defaultBusyTimeout;
};

// Opens the saved settings in `dataDir`/prefs.sqlite3, creating the directory and the file
// when needed. A file that cannot be opened, is not a regular file or not a database, holds
// another table layout or fails PRAGMA integrity_check is never deleted: it is renamed (with its -wal, -shm and
// -journal side files) to prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS, with "-1", "-2", ... added
// if that name is taken, and a fresh store is started. A file that is only locked by
// another process, or an out-of-memory or disk-full condition, is left in place and
// reported by throwing: the file is probably healthy. Throws std::runtime_error (naming the
// path and the cause) when no store can be opened or created.
PrefsStore openPrefsStore(const std::filesystem::path& dataDir, const PrefsOpenOptions& options = {});

}  // namespace sc
