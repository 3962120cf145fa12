#include "engine/prefs/open_prefs_store.hpp"

#include <sqlite3.h>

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

// Errors that say the file itself cannot serve as our store. Anything else (a lock held by
// another process, no memory, a full disk, an I/O error) says nothing bad about the file.
bool meansFileUnusable(int code) {
    switch (code) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_ERROR:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
        return true;
    default:
        return false;
    }
}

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

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// Looks at an existing file through a read-only connection, so that a damaged file is
// moved aside exactly as it was found. Returns why the file is unusable, or nullopt when it
// passes the integrity check; throws SqlitePrefsError for errors that do not condemn it.
std::optional<std::string> probe(const fs::path& file, std::chrono::milliseconds busyTimeout) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    auto verdict = [&](int code) -> std::optional<std::string> {
        std::string message = db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(code);
        if (meansFileUnusable(code & 0xff)) return message;
        throw SqlitePrefsError(code & 0xff, "check of " + file.string() + " failed: " + message);
    };
    if (rc != SQLITE_OK) return verdict(rc);
    sqlite3_busy_timeout(db.get(), static_cast<int>(busyTimeout.count()));

    sqlite3_stmt* rawStmt = nullptr;
    rc = sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &rawStmt, nullptr);
    std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt(rawStmt);
    if (rc != SQLITE_OK) return verdict(rc);
    std::string first;
    size_t rows = 0;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (rows++ == 0) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
            first = text ? text : "";
        }
    }
    if (rc != SQLITE_DONE) return verdict(rc);
    if (rows == 1 && first == "ok") return std::nullopt;
    return "integrity check failed: " + first;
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
    const fs::path base = withSuffix(file, ".corrupt-" + timestamp(now));
    for (int n = 0;; ++n) {
        const fs::path candidate = n == 0 ? base : withSuffix(base, "-" + std::to_string(n));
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
    // The side files belong to the old file: left behind, SQLite would replay an old WAL
    // into the fresh store.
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
    if (ec) throw std::runtime_error("cannot create saved settings directory " + dataDir.string() + ": " + ec.message());

    const fs::path file = dataDir / prefsFileName;
    const bool existed = pathExists(file);
    std::optional<std::string> problem;
    if (existed) problem = probe(file, options.busyTimeout);

    PrefsStore store;
    if (!problem) {
        try {
            store.prefs = std::make_unique<SqlitePrefs>(file, options.busyTimeout);
            return store;
        } catch (const SqlitePrefsError& error) {
            // A file that was not there before has nothing of the player's to move aside.
            if (!existed || !meansFileUnusable(error.code())) throw;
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
