#include "engine/prefs/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace sc {
namespace fs = std::filesystem;
namespace {

// The holder's id as it wrote it; empty while it has not yet (it writes just after locking).
std::string holderOf(int fd) {
    char text[32] = {};
    for (int attempt = 0; attempt < 20; ++attempt) {
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        if (n > 0 && text[n - 1] == '\n') return std::string(text, static_cast<size_t>(n - 1));
        ::usleep(5000);
    }
    return {};
}

int openLockFile(const fs::path& file, int flags) {
    return ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
}

}  // namespace

DataFolderLock::DataFolderLock(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path file = folder / fileName;
    fd_ = openLockFile(file, O_RDWR | O_CREAT);
    if (fd_ < 0) {
        // A folder the game cannot write to (read-only, full, not a folder) is told by the
        // store's own checks, in the player's words; nobody else can write there either.
        switch (errno) {
        case EROFS:
        case EACCES:
        case EPERM:
        case ENOENT:
        case ENOTDIR:
        case ENOSPC:
        case EDQUOT: return;
        default: break;
        }
        throw std::runtime_error("cannot make the lock file " + file.string() + ": " + std::strerror(errno));
    }
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        std::string holder = error == EWOULDBLOCK ? holderOf(fd_) : std::string();
        ::close(fd_);
        fd_ = -1;
        if (error != EWOULDBLOCK)
            throw std::runtime_error("cannot lock the data folder " + folder.string() + ": " + std::strerror(error));
        throw DataFolderBusy("the data folder " + folder.string() + " is in use by another stuntcar (process " +
                             (holder.empty() ? std::string("unknown") : holder) +
                             "); only one game at a time can use a data folder");
    }
    const std::string pid = std::to_string(::getpid()) + '\n';
    if (::ftruncate(fd_, 0) == 0) (void)!::pwrite(fd_, pid.data(), pid.size(), 0);
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool DataFolderLock::heldByAnother(const fs::path& folder) {
    const int fd = openLockFile(folder / fileName, O_RDONLY);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace sc
