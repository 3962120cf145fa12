#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/log.hpp"
#include "replay/content_hash.hpp"
#include "replay/ghost_track.hpp"
#include "replay/run_file.hpp"

namespace game {

// The best run of each level, one file per level under `<data dir>/ghosts/`
// ("arena-3-10.run", "timed-7.run"). A won run replaces the kept one when it is better:
// a higher stunt score, or on a tie (or without a score) a faster time. A kept file that
// cannot be read (damaged, not a regular file, a link) is ignored with a log line and
// replaced by the next won run; temporary files of writes a crash cut short are removed
// when the store is made. Also the
// ghost source the level scenes race against; files are read when first asked for, then
// kept in memory.
class RunStore final : public GhostSource {
public:
    RunStore(std::filesystem::path folder, sc::Log& log);
    // What today's content is; a kept run driven on other content is then ignored (with
    // the log line) instead of being raced along a track that is no longer there.
    void checkContentWith(ContentHashes* hashes) { hashes_ = hashes; }

    // Keeps `run` when it beats the kept run of its level (or none is kept). Returns
    // whether it was written; a failed write is logged and changes nothing kept.
    bool offer(const RunRecord& run);

    // The kept run of a level, null when none is kept or its file is unusable.
    const RunRecord* best(const RunKey& key);
    const GhostTrack* bestTrack(const RunKey& key) override;
    std::string ghostName(const RunKey& key) override;
    std::optional<std::filesystem::path> bestFile(const RunKey& key) override;

    // Makes `run` the ghost to race on its level, under `name` (shown on the ghost), in
    // `<folder>/imported/` beside the player's own runs, which it never touches. Throws
    // RunFileError when it cannot be written.
    void importRun(const RunRecord& run, const std::string& name);
    // The imported run of a level, null when none.
    const RunRecord* imported(const RunKey& key);

    const std::filesystem::path& folder() const { return folder_; }
    // The file of a level; none for a key outside the levels there are.
    std::optional<std::filesystem::path> fileOf(const RunKey& key) const;

private:
    void removeStaleTemporaries();
    struct Entry {
        bool loaded = false;
        std::shared_ptr<const RunRecord> run;  // null: none kept, or unusable
    };
    Entry& entry(const RunKey& key);
    struct Imported {
        bool loaded = false;
        std::shared_ptr<const RunRecord> run;
        std::string name;
    };
    Imported& importedEntry(const RunKey& key);
    std::map<std::string, Imported> imported_;

    std::filesystem::path folder_;
    sc::Log& log_;
    ContentHashes* hashes_ = nullptr;
    std::map<std::string, Entry> entries_;
};

// An imported run's name as the ghost shows it: the file's name without its folder and
// ending, printable characters only, at most 32 of them; "ghost" when nothing is left.
std::string ghostNameOf(const std::filesystem::path& file);

// Whether run `a` is better than run `b` by the measure the personal bests use.
bool betterRun(const RunRecord& a, const RunRecord& b);
// Whether a file name is one of writeRunFile's temporary files (".arena-1-2.run.tmp-Ab12Cd").
bool isTemporaryName(const std::string& name);
// "arena-3-10.run", "timed-7.run", "arena-4-13-7.run" (level 13 played on level 7's
// layout); none for a key outside the levels there are.
std::optional<std::string> runFileName(const RunKey& key);

}  // namespace game
