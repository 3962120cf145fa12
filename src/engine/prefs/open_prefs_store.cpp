#include "engine/prefs/open_prefs_store.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>

namespace sc {
namespace fs = std::filesystem;
namespace {

constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal"};

bool pathExists(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw std::runtime_error("cannot inspect saved settings file " + path.string() + ": " + ec.message());
    return fs::exists(status);
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

std::string timestamp(SystemTime now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// A name for the moved-aside file that is free together with its side-file names.
fs::path asideName(const fs::path& file, SystemTime now) {
    std::string stamp = ".corrupt-";
    stamp += timestamp(now);
    const fs::path base = withSuffix(file, stamp);
    for (int n = 0;; ++n) {
        std::string number = "-";
        number += std::to_string(n);
        const fs::path candidate = n == 0 ? base : withSuffix(base, number);
        bool taken = pathExists(candidate);
        for (const char* suffix : kSideSuffixes) taken = taken || pathExists(withSuffix(candidate, suffix));
        if (!taken) return candidate;
    }
}

// Renames without ever replacing an existing file: a plain rename() would silently
// overwrite an earlier moved-aside file.
void moveNoReplace(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {  // file system without RENAME_NOREPLACE
        if (pathExists(to)) {
            error = EEXIST;
        } else if (std::rename(from.c_str(), to.c_str()) == 0) {
            return;
        } else {
            error = errno;
        }
    }
    throw std::runtime_error("cannot move unusable saved settings file " + from.string() + " to " + to.string() +
                             ": " + std::strerror(error));
}

fs::path moveAside(const fs::path& file, SystemTime now) {
    const fs::path aside = asideName(file, now);
    moveNoReplace(file, aside);
    // The side files belong to the old file and go with it: left behind, the old -wal
    // would be deleted by SQLite as soon as the fresh, empty store opens.
    for (const char* suffix : kSideSuffixes) {
        const fs::path side = withSuffix(file, suffix);
        if (pathExists(side)) moveNoReplace(side, withSuffix(aside, suffix));
    }
    return aside;
}

}  // namespace

PrefsStore openPrefsStore(const fs::path& dataDir, const PrefsOpenOptions& options) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        throw std::runtime_error("cannot create saved settings directory " + dataDir.string() + ": " +
                                 ec.message());
    }

    const fs::path file = dataDir / prefsFileName;
    const bool existed = pathExists(file);
    std::optional<std::string> problem;
    if (existed) {
        // A directory or a FIFO in its place would fail with an I/O error or block on open.
        const fs::file_status status = fs::status(file, ec);
        if (ec || !fs::is_regular_file(status)) {
            problem = "not a regular file";
        } else {
            problem = SqlitePrefs::findProblem(file, options.busyTimeout);
        }
    }

    PrefsStore store;
    if (!problem) {
        try {
            store.prefs = std::make_unique<SqlitePrefs>(file, options.busyTimeout);
            return store;
        } catch (const SqlitePrefsError& error) {
            // A file that was not there before has nothing of the player's to move aside.
            if (!existed || !SqlitePrefs::meansFileUnusable(error.code())) throw;
            problem = error.what();
        }
    }

    const fs::path aside = moveAside(file, options.now.value_or(std::chrono::system_clock::now()));
    store.warning = "saved settings file " + file.string() + " could not be used (" + *problem + "); moved it to " +
                    aside.string() + " and started with fresh settings";
    store.prefs = std::make_unique<SqlitePrefs>(file, options.busyTimeout);
    return store;
}

}  // namespace sc
