/*
 * Keeps levels as JSON files in one folder and sets a replaced or deleted file aside as .bak. A
 * name has to pass nameProblem in fileOf before it becomes a path. Writing goes through saveFile:
 * a temporary file is written and synced, the present file is copied to .bak, then the temporary
 * takes over its name. Refusals and failed writes throw LevelStoreError. The only state is the
 * folder's path, so each call works from what is on disk at that moment.
 */
#include "editor/level_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace game {
namespace fs = std::filesystem;

namespace {

// Neither '/' nor '.' passes, so a name cannot hold a step such as "../x". Bytes outside ASCII are
// refused too.
bool allowedChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
           c == '_';
}

void writeAll(int fd, const std::string& text, const fs::path& file) {
    size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text: if it accepts 4096 of 10000 bytes, the next round
        // goes on from byte 4096.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw LevelStoreError("cannot write " + file.string() + ": " + std::strerror(errno));
        done += static_cast<size_t>(n);
    }
}

// Syncing the folder makes a rename in it last through a power cut. A failure is ignored, since
// the rename itself is done by then.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A level file is a plain file: a link or a folder in its place is never written through.
void refuseOddFile(const fs::path& file) {
    std::error_code ec;
    // symlink_status describes a link itself, where status would follow it to its target. A path
    // with nothing there passes, so a new level can be saved.
    const auto status = fs::symlink_status(file, ec);
    if (!fs::exists(status)) return;
    if (!fs::is_regular_file(status))
        throw LevelStoreError(file.string() + " is not a plain file; it is left alone");
}

}  // namespace

LevelStore::LevelStore(fs::path folder) : folder_(std::move(folder)) {}

fs::path LevelStore::folderIn(const fs::path& dataDir) { return dataDir / "levels"; }

std::string LevelStore::nameProblem(std::string_view name) {
    if (name.empty() || name.size() > 40) return "a level's name has 1 to 40 characters";
    if (name.front() == ' ' || name.front() == '-' || name.front() == '.' || name.back() == ' ')
        return "a level's name does not start with a space or '-', nor end with a space";
    for (char c : name)
        if (!allowedChar(c)) return "a level's name has only letters, digits, spaces, '-' and '_'";
    return {};
}

fs::path LevelStore::fileOf(std::string_view name) const {
    if (std::string problem = nameProblem(name); !problem.empty())
        throw LevelStoreError("'" + std::string(name.substr(0, 60)) + "': " + problem);
    return folder_ / (std::string(name) + ".json");
}

std::vector<std::string> LevelStore::names() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // extension() is the last part only, so Loop.json.bak and the temporary .Loop.json.tmp are
        // passed over.
        if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
        const std::string stem = p.stem().string();
        if (nameProblem(stem).empty()) out.push_back(stem);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool LevelStore::exists(std::string_view name) const {
    if (!nameProblem(name).empty()) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(fileOf(name), ec));
}

void LevelStore::saveFile(const fs::path& file, const UserLevel& level) {
    refuseOddFile(file);
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    // In the same folder as the target, since a rename cannot cross file systems. The open below
    // empties one left by an interrupted save, and fails if a link has that name.
    const fs::path temp = folder / ("." + file.filename().string() + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw LevelStoreError("cannot write " + temp.string() + ": " + std::strerror(errno));
    try {
        writeAll(fd, userLevelText(level), temp);
        // Synced before the rename; otherwise a crash could leave the level's name on a file whose
        // contents never reached the disk.
        if (::fsync(fd) != 0) throw LevelStoreError("cannot save " + temp.string() + ": " + std::strerror(errno));
    } catch (...) {
        ::close(fd);
        fs::remove(temp, ec);
        throw;
    }
    ::close(fd);
    // Copied rather than renamed, so the level stays under its name until the rename below
    // replaces it in one step. If the copy fails, the save is given up.
    if (fs::exists(file, ec)) {
        fs::copy_file(file, fs::path(file.string() + ".bak"), fs::copy_options::overwrite_existing, ec);
        if (ec) {
            fs::remove(temp, ec);
            throw LevelStoreError("cannot keep the previous " + file.string() + " as .bak: " + ec.message());
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw LevelStoreError("cannot save " + file.string() + ": " + ec.message());
    }
    syncFolder(folder);
}

void LevelStore::save(std::string_view name, UserLevel level) const {
    const fs::path file = fileOf(name);
    level.name = std::string(name);
    saveFile(file, level);
}

UserLevel LevelStore::load(std::string_view name, int carCount) const {
    const fs::path file = fileOf(name);
    refuseOddFile(file);
    return readUserLevel(file, carCount);
}

void LevelStore::rename(std::string_view from, std::string_view to) const {
    const fs::path source = fileOf(from), target = fileOf(to);
    if (from == to) return;
    if (exists(to)) throw LevelStoreError("a level named '" + std::string(to) + "' exists already");
    if (!exists(from)) throw LevelStoreError("no level named '" + std::string(from) + "'");
    std::error_code ec;
    // Read with every car allowed: the file is only carried over, its car stays as it is.
    UserLevel level = readUserLevel(source, 1 << 20);
    level.name = std::string(to);
    // The new file is written before the old one is set aside, so a failed write leaves the level
    // under its old name.
    saveFile(target, level);
    fs::rename(source, fs::path(source.string() + ".bak"), ec);
}

std::string LevelStore::duplicate(std::string_view name, int carCount) const {
    UserLevel level = load(name, carCount);
    // A 40-character name gives 30 + 5 = 35 characters, which freshName's cut at 36 leaves whole.
    const std::string base = std::string(name.substr(0, 30)) + " copy";
    const std::string copy = freshName(base);
    save(copy, level);
    return copy;
}

void LevelStore::remove(std::string_view name) const {
    const fs::path file = fileOf(name);
    if (!exists(name)) throw LevelStoreError("no level named '" + std::string(name) + "'");
    std::error_code ec;
    fs::rename(file, fs::path(file.string() + ".bak"), ec);
    if (ec) throw LevelStoreError("cannot delete " + file.string() + ": " + ec.message());
    syncFolder(folder_);
}

std::string LevelStore::freshName(std::string_view base) const {
    // 36 characters leave room within the limit of 40 for a space and three digits, such as "
    // 999". A base that is no valid name, for instance one that the cut leaves ending in a space,
    // becomes "Level".
    std::string b(base.substr(0, 36));
    if (!nameProblem(b).empty()) b = "Level";
    if (!exists(b)) return b;
    for (int n = 2;; ++n)
        if (std::string candidate = b + " " + std::to_string(n); !exists(candidate)) return candidate;
}

}  // namespace game
