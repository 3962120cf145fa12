/*
 * Turns inotify events into calls to listeners. watch() puts an inotify watch on the file's folder
 * and keeps the listener under an id; afterFrame() drains the pending events, gathers the (folder,
 * name) pairs they touched and calls the listeners whose pair is among them. Without inotify,
 * watch() still hands out ids, but no listener is called.
 */
#include "editor/level_file_watch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <set>

namespace game {
namespace fs = std::filesystem;

LevelFileWatch::LevelFileWatch(sc::Engine& engine) : engine_(engine) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) engine_.log().warning("level files: cannot watch for changes (inotify unavailable)");
    engine_.addSystem(this);
}

LevelFileWatch::~LevelFileWatch() {
    engine_.removeSystem(this);
    if (fd_ >= 0) ::close(fd_);
}

int LevelFileWatch::watch(const fs::path& file, Listener listener) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) absolute = file;
    const fs::path folder = absolute.parent_path();
    const std::string key = folder.string();
    // Files in one folder share its watch, and unwatch() leaves it in place.
    if (fd_ >= 0 && !folderWatches_.count(key)) {
        const int wd = ::inotify_add_watch(fd_, key.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        if (wd < 0)
            engine_.log().warning("level files: cannot watch " + key + " for changes");
        else
            folderWatches_[key] = wd;
    }
    const int id = nextId_++;
    watches_[id] = Watch{folder, absolute.filename().string(), std::move(listener)};
    return id;
}

void LevelFileWatch::unwatch(int id) { watches_.erase(id); }

void LevelFileWatch::afterFrame() {
    if (fd_ < 0 || watches_.empty()) return;
    alignas(inotify_event) char buffer[8192];
    std::set<std::pair<std::string, std::string>> changed;  // (folder, name), each once a frame
    for (;;) {
        // The descriptor is non-blocking, so an empty queue gives -1 and ends the loop instead of
        // stalling the frame.
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0) continue;
            // Two spellings of one folder get the same descriptor from inotify, so the loop does
            // not stop at the first match.
            for (const auto& [folder, wd] : folderWatches_)
                if (wd == event->wd) changed.insert({folder, std::string(event->name)});
        }
    }
    if (changed.empty()) return;
    // A listener may watch or unwatch: walk a copy of the ids.
    std::vector<int> ids;
    for (const auto& [id, w] : watches_) ids.push_back(id);
    for (int id : ids) {
        auto it = watches_.find(id);
        if (it == watches_.end()) continue;
        if (!changed.count({it->second.folder.string(), it->second.name})) continue;
        // A copy, because a listener that unwatches itself erases the entry it came from.
        Listener listener = it->second.listener;
        listener(it->second.folder / it->second.name);
    }
}

}  // namespace game
