#pragma once
#include <filesystem>
#include <stdexcept>

namespace sc {

// A data folder already used by a running game (or the prefs tool writing to it).
class DataFolderBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One game per data folder: an exclusive flock() on `<folder>/stuntcar.lock`, held for the
// object's life. The system drops it when the process ends in any way, so a crash never
// leaves the folder locked. The holder writes its process id into the file, for the
// message the next one gets.
class DataFolderLock {
public:
    // File name of the lock inside the data folder.
    static constexpr const char* fileName = "stuntcar.lock";

    // Creates the folder when needed and takes the lock without waiting. Throws
    // DataFolderBusy naming the folder and the holder's process id when another process
    // holds it, std::runtime_error when the lock file cannot be made.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Whether some process holds the folder's lock now (false when there is no lock file).
    static bool heldByAnother(const std::filesystem::path& folder);

private:
    int fd_ = -1;
};

}  // namespace sc
