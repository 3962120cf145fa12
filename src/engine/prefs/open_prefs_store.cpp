#include "engine/prefs/open_prefs_store.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <system_error>
#include <signal.h>
#include <unistd.h>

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


// A symlink could point the store at another program's database, which would then get our
// table and a WAL journal; a directory or FIFO in its place would fail oddly or block.
void checkIsPlainFile(const fs::path& file) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw std::runtime_error("cannot inspect the saved settings " + file.string() + ": " + ec.message());
    if (!fs::exists(status) || fs::is_regular_file(status)) return;
    const char* what = fs::is_symlink(status)     ? "a symbolic link"
                       : fs::is_directory(status) ? "a directory"
                                                  : "not a regular file";
    throw std::runtime_error("the saved settings " + file.string() + " is " + what +
                             "; refusing to use it (move it away to start with fresh settings)");
}

[[noreturn]] void folderProblem(const fs::path& dataDir, std::string_view doing, int error);

void checkWritable(const fs::path& dataDir, const fs::path& file) {
    if (::access(file.c_str(), R_OK | W_OK) == 0) return;
    const int error = errno;
    if (error == EROFS) folderProblem(dataDir, "save progress", error);
    throw std::runtime_error("cannot open the saved settings " + file.string() + ": " +
                             (error == EACCES || error == EPERM ? std::string("permission denied")
                                                                : std::string(std::strerror(error))) +
                             " (" + std::strerror(error) + "); the file was left as it is");
}

// The folder's own problems in the player's words, with the system's reason.
[[noreturn]] void folderProblem(const fs::path& dataDir, std::string_view doing, int error) {
    std::string why;
    switch (error) {
    case EACCES:
    case EPERM: why = "the folder is read-only to this user: permission denied"; break;
    case EROFS: why = "the folder is read-only: the disk is read-only"; break;
    case ENOSPC:
    case EDQUOT: why = "the disk is full"; break;
    default: why = std::strerror(error); break;
    }
    throw std::runtime_error("cannot " + std::string(doing) + " in the saved settings folder " + dataDir.string() +
                             ": " + why + " (" + std::strerror(error) + ")");
}

void syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path.string() + " to sync it: " + std::strerror(errno));
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) throw std::runtime_error("cannot sync " + path.string() + ": " + std::strerror(error));
}

// Temporary names of stores being created: prefs.sqlite3.new-PID.
constexpr std::string_view kCreatingPrefix = ".new-";

// Files left by a creation that was killed half way; only those of dead processes.
void removeStaleCreations(const fs::path& file) {
    const std::string prefix = file.filename().string() + std::string(kCreatingPrefix);
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string pidText = name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
        char* end = nullptr;
        const long pid = std::strtol(pidText.c_str(), &end, 10);
        if (end == pidText.c_str() || pid <= 0) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        fs::remove(entry.path(), ec);
    }
}

// Makes the store complete under a temporary name and renames it into place, so a crash
// at any moment leaves either no store or a whole one, never a half-made file with a hot
// journal beside it.
void createStore(const fs::path& dataDir, const fs::path& file, std::chrono::milliseconds busyTimeout) {
    removeStaleCreations(file);
    fs::path temp = file;
    temp += std::string(kCreatingPrefix) + std::to_string(::getpid());
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(withSuffix(temp, suffix), ec);
    try {
        // Closing the only connection checkpoints the WAL into the file; the -wal it keeps
        // belongs to the temporary name and goes (the store grows its own beside it).
        { SqlitePrefs made(temp, busyTimeout); }
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(withSuffix(temp, suffix), ec);
    } catch (const SqlitePrefsError& error) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(withSuffix(temp, suffix), ec);
        int cause = error.systemErrno();
        if (cause == 0 && error.code() == SQLITE_FULL) cause = ENOSPC;
        if (cause != 0) folderProblem(dataDir, "create the saved settings", cause);
        throw std::runtime_error("cannot create the saved settings in the folder " + dataDir.string() + ": " +
                                 error.forPlayer() + " (" + error.what() + ")");
    }
    syncPath(temp, O_RDONLY);
    if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, file.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        fs::remove(temp, ec);
        // Another process made the store first: theirs is as good as ours.
        if (error != EEXIST) folderProblem(dataDir, "create the saved settings", error);
    }
    syncPath(dataDir, O_RDONLY | O_DIRECTORY);
}

}  // namespace

PrefsStore openPrefsStore(const fs::path& dataDir, const PrefsOpenOptions& options) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        throw std::runtime_error("cannot create the saved settings folder " + dataDir.string() + ": " +
                                 ec.message());
    }
    // The store needs to make its -wal and -shm files beside it.
    if (::access(dataDir.c_str(), W_OK | X_OK) != 0) folderProblem(dataDir, "write", errno);

    const fs::path file = dataDir / prefsFileName;
    checkIsPlainFile(file);
    if (!pathExists(file)) createStore(dataDir, file, options.busyTimeout);
    checkIsPlainFile(file);
    checkWritable(dataDir, file);

    // Failures that say nothing bad about the file itself, in the player's words.
    const auto cannotOpen = [&](const SqlitePrefsError& error) {
        return std::runtime_error("cannot open the saved settings " + file.string() + ": " + error.forPlayer() +
                                  " (" + error.what() + "); the file was left as it is");
    };
    std::optional<std::string> problem;
    try {
        problem = SqlitePrefs::findProblem(file, options.busyTimeout);
    } catch (const SqlitePrefsError& error) {
        throw cannotOpen(error);
    }
    PrefsStore store;
    if (!problem) {
        try {
            store.prefs = std::make_unique<SqlitePrefs>(file, options.busyTimeout);
            return store;
        } catch (const SqlitePrefsError& error) {
            if (!SqlitePrefs::meansFileUnusable(error.code())) throw cannotOpen(error);
            problem = error.what();
        }
    }

    const fs::path aside = moveAside(file, options.now.value_or(std::chrono::system_clock::now()));
    store.warning = "saved settings file " + file.string() + " could not be used (" + *problem + "); moved it to " +
                    aside.string() + " and started with fresh settings";
    createStore(dataDir, file, options.busyTimeout);
    store.prefs = std::make_unique<SqlitePrefs>(file, options.busyTimeout);
    return store;
}

std::unique_ptr<SqlitePrefs> openPrefsForReading(const fs::path& dataDir) {
    const fs::path file = dataDir / prefsFileName;
    checkIsPlainFile(file);
    if (!pathExists(file)) return nullptr;
    if (::access(file.c_str(), R_OK) != 0) {
        const int error = errno;
        throw std::runtime_error("cannot read the saved settings " + file.string() + ": " +
                                 (error == EACCES || error == EPERM ? std::string("permission denied")
                                                                    : std::string(std::strerror(error))) +
                                 " (" + std::strerror(error) + ")");
    }
    return std::make_unique<SqlitePrefs>(file, SqlitePrefs::readOnly);
}

}  // namespace sc
