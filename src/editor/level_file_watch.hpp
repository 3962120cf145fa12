#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.hpp"

// Tells the game when a level file it loaded was saved again, by this game or by any
// text editor, between frames. Folders are watched rather than files: editors often save
// by writing a new file and renaming it over the old one.
namespace game {

class LevelFileWatch final : public sc::EngineSystem {
public:
    using Listener = std::function<void(const std::filesystem::path& file)>;

    explicit LevelFileWatch(sc::Engine& engine);
    ~LevelFileWatch() override;
    LevelFileWatch(const LevelFileWatch&) = delete;
    LevelFileWatch& operator=(const LevelFileWatch&) = delete;

    // Calls `listener` after each frame in which `file` was written and closed or renamed
    // into place; the id returned takes it off again. A file that is not there yet is
    // watched all the same (its folder must exist).
    int watch(const std::filesystem::path& file, Listener listener);
    void unwatch(int id);
    // Whether the system can watch at all (inotify opened).
    bool available() const { return fd_ >= 0; }

    void afterFrame() override;

private:
    struct Watch {
        std::filesystem::path folder;
        std::string name;
        Listener listener;
    };
    sc::Engine& engine_;
    int fd_ = -1;
    std::map<std::string, int> folderWatches_;  // folder -> inotify watch descriptor
    std::map<int, Watch> watches_;
    int nextId_ = 1;
};

}  // namespace game
