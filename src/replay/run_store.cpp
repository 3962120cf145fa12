#include "replay/run_store.hpp"

#include <cmath>

namespace game {

namespace {

// The finish time as the bests keep it, in hundredths of a second.
int64_t centiseconds(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return INT64_MAX;
    return std::llround(static_cast<double>(seconds) * 100);
}

}  // namespace

std::optional<std::string> runFileName(const RunKey& key) {
    if (key.timed) {
        if (key.mode != 0 || key.level < 1 || key.level > 20) return std::nullopt;
        return "timed-" + std::to_string(key.level) + ".run";
    }
    if (key.mode < 1 || key.mode > 5 || key.level < 1 || key.level > 15) return std::nullopt;
    return "arena-" + std::to_string(key.mode) + "-" + std::to_string(key.level) + ".run";
}

bool betterRun(const RunRecord& a, const RunRecord& b) {
    const int sa = a.score.value_or(0), sb = b.score.value_or(0);
    if (sa != sb) return sa > sb;
    return centiseconds(a.seconds) < centiseconds(b.seconds);
}

RunStore::RunStore(std::filesystem::path folder, sc::Log& log) : folder_(std::move(folder)), log_(log) {
    removeStaleTemporaries();
}

void RunStore::removeStaleTemporaries() {
    // A write killed between making its temporary file and renaming it leaves the file
    // behind; nothing else writes here while this game holds the data folder.
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isTemporaryName(name)) continue;
        std::error_code removed;
        if (std::filesystem::remove(it->path(), removed))
            log_.info("ghost: removed the unfinished write " + name);
    }
}

bool isTemporaryName(const std::string& name) {
    // ".<file>.tmp-XXXXXX" as writeRunFile makes them.
    const size_t mark = name.rfind(".run.tmp-");
    return name.size() > 1 && name[0] == '.' && mark != std::string::npos && name.size() == mark + 9 + 6;
}

std::optional<std::filesystem::path> RunStore::fileOf(const RunKey& key) const {
    std::optional<std::string> name = runFileName(key);
    if (!name) return std::nullopt;
    return folder_ / *name;
}

RunStore::Entry& RunStore::entry(const RunKey& key) {
    Entry& e = entries_[*runFileName(key)];
    if (e.loaded) return e;
    e.loaded = true;
    const std::filesystem::path file = *fileOf(key);
    std::error_code ec;
    // Whatever sits there, a link included, is looked at; only a name with nothing is none.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return e;
    try {
        RunRecord run = readRunFile(file);
        if (!(run.key == key)) throw RunFileError(file.string() + ": it holds a run of another level");
        e.run = std::make_shared<const RunRecord>(std::move(run));
    } catch (const RunFileError& error) {
        log_.warning(std::string("ghost: ignored an unusable run file: ") + error.what());
    }
    return e;
}

const RunRecord* RunStore::best(const RunKey& key) {
    if (!runFileName(key)) return nullptr;
    return entry(key).run.get();
}

const GhostTrack* RunStore::bestTrack(const RunKey& key) {
    const RunRecord* run = best(key);
    return run && !run->ghost.poses.empty() ? &run->ghost : nullptr;
}

bool RunStore::offer(const RunRecord& run) {
    const std::optional<std::filesystem::path> file = fileOf(run.key);
    if (!file) return false;
    Entry& e = entry(run.key);
    if (e.run && !betterRun(run, *e.run)) return false;
    try {
        writeRunFile(*file, run);
    } catch (const RunFileError& error) {
        log_.warning(std::string("ghost: the run was not kept: ") + error.what());
        return false;
    }
    e.run = std::make_shared<const RunRecord>(run);
    log_.info("ghost: kept the run of " + file->filename().string());
    return true;
}

}  // namespace game
