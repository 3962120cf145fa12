#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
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

private:
    const std::map<int, uint64_t>& levels(int mode);

    std::filesystem::path dir_;
    std::map<int, std::map<int, uint64_t>> levels_;  // mode (0 timed) -> level -> hash
    std::optional<std::map<int, uint64_t>> cars_;
};

// "level 3-10", "timed level 7".
std::string runLevelName(const RunKey& key);

// Throws RunFileError when `run` was driven on other content than `hashes` has now: "this
// run was driven on another version of level 3-10". A run without a hash (an older file)
// passes unless `required`, when it is refused as one that cannot be checked.
void checkRunContent(const RunRecord& run, ContentHashes& hashes, bool required);

}  // namespace game
