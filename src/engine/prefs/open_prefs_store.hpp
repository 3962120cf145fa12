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
// when needed. A new store is made complete under a temporary name and renamed into place,
// so a crash during the very first start leaves no store or a whole one. An existing file
// is opened read-write first, so a hot journal or WAL left by a crash is recovered, and
// then checked with PRAGMA integrity_check.
//
// Only a file that is not a valid store (not a database, damaged, another table layout,
// failed integrity check) is moved aside: renamed (with its -wal, -shm and -journal side
// files) to prefs.sqlite3.corrupt-YYYYMMDD-HHMMSS, with "-1", "-2", ... added if that name
// is taken, never deleted, and a fresh store is started. Anything else is thrown as
// std::runtime_error naming the folder or file and what is wrong in plain words (permission
// denied, the disk is full or read-only, locked by another program, a symbolic link or not
// a regular file), and the file is left exactly as it is.
PrefsStore openPrefsStore(const std::filesystem::path& dataDir, const PrefsOpenOptions& options = {});

// Opens an existing store for looking only: nothing is created, renamed or written (no
// table, no journal switch). Null when there is no store file. Throws std::runtime_error as
// openPrefsStore does; a damaged file is reported, not moved.
std::unique_ptr<SqlitePrefs> openPrefsForReading(const std::filesystem::path& dataDir);

}  // namespace sc
