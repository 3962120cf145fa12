#pragma once
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "replay/ghost_track.hpp"
#include "replay/run_file.hpp"

namespace game {

// Raised, in the same commit, by any change that moves the physics of a drive (the car
// model, the step, the solver's settings): runs driven before it no longer replay.
inline constexpr uint32_t kPhysicsVersion = 1;

// What a run was driven on, as one number: the level's content (its entry of the level file
// and the file's own settings), the car's tuning and kPhysicsVersion. Read from the content
// folder when first asked for a level kind, then held.
class ContentHashes {
public:
    explicit ContentHashes(std::filesystem::path contentDir);

    // None for a level or car the content does not have. Throws ContentError when a file
    // does not parse.
    std::optional<uint64_t> of(const RunKey& key, int car);
    // Starts reading a level kind's file (mode 0 timed) and the cars' on a thread of its
    // own, for of() to find done: reading and hashing a level file took a millisecond,
    // and a recorded run asks for it in the frame that wins the level.
    void prepare(int mode);

private:
    using Table = std::map<int, uint64_t>;
    struct LevelFile;  // a level file as read: each level's hash, or what makes it
    std::optional<uint64_t> level(int mode, int level);
    const Table& cars();
    static Table readCars(const std::filesystem::path& dir);

    std::filesystem::path dir_;
    std::map<int, std::shared_ptr<LevelFile>> levels_;  // mode (0 timed) -> its file
    std::optional<Table> cars_;
    std::map<int, std::future<std::shared_ptr<LevelFile>>> readingLevels_;
    std::optional<std::future<Table>> readingCars_;
};

// "level 3-10", "timed level 7".
std::string runLevelName(const RunKey& key);

// Throws RunFileError when `run` was driven on other content than `hashes` has now: "this
// run was driven on another version of level 3-10". A run without a hash (an older file)
// passes unless `required`, when it is refused as one that cannot be checked.
void checkRunContent(const RunRecord& run, ContentHashes& hashes, bool required);

}  // namespace game
