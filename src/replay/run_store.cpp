/*
 * Keeps one best run and one imported run per level as files, read on first use and cached under
 * the name runFileName gives the key. A file that is broken or belongs to another level is logged
 * and treated as none. offer() replaces a best only with a better run, importRun() replaces an
 * import outright, and bestTrack() chooses the ghost to race. The pointers handed out point into
 * the cache, so a replacement may free what they refer to.
 */
#include "replay/run_store.hpp"

#include <cmath>
#include <fstream>

namespace game {

namespace {

// The finish time as the bests keep it, in hundredths of a second.
int64_t centiseconds(float seconds) {
    // An unusable time ranks as the slowest, so a real one beats it.
    if (!std::isfinite(seconds) || seconds <= 0) return INT64_MAX;
    // 61.231 and 61.234 both become 6123 and tie.
    return std::llround(static_cast<double>(seconds) * 100);
}

}  // namespace

// Doubles as the check that a key names a level: the cache lookups dereference the result, so
// their callers test it first.
std::optional<std::string> runFileName(const RunKey& key) {
    if (key.timed) {
        if (key.mode != 0 || key.level < 1 || key.level > 20) return std::nullopt;
        return "timed-" + std::to_string(key.level) + ".run";
    }
    if (key.mode < 1 || key.mode > 5 || key.level < 1 || key.level > 15) return std::nullopt;
    if (key.number != 0) {
        // Mode 4's level 13 driving level 7's layout: "arena-4-13-7.run".
        if (key.mode != 4 || key.number < 13 || key.number > 15 || key.number == key.level) return std::nullopt;
        return "arena-4-" + std::to_string(key.number) + "-" + std::to_string(key.level) + ".run";
    }
    return "arena-" + std::to_string(key.mode) + "-" + std::to_string(key.level) + ".run";
}

// The score decides first, with none counting as 0, and the time only on equal scores. A full tie
// is false both ways, which lets offer() keep the older run.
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
        // Its own error code, so one file that cannot be removed does not end the sweep.
        std::error_code removed;
        if (std::filesystem::remove(it->path(), removed))
            log_.info("ghost: removed the unfinished write " + name);
    }
}

bool isTemporaryName(const std::string& name) {
    // ".<file>.tmp-XXXXXX" as writeRunFile makes them.
    const size_t mark = name.rfind(".run.tmp-");
    // The marker is 9 characters and the suffix 6: ".arena-1-3.run.tmp-a1B2c3" has its mark at 10
    // and a length of 25.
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
    // Set before reading, so a missing or broken file is tried once and not on every lookup.
    e.loaded = true;
    const std::filesystem::path file = *fileOf(key);
    std::error_code ec;
    // Whatever sits there, a link included, is looked at; only a name with nothing is none.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return e;
    try {
        RunRecord run = readRunFile(file);
        // The file's name alone is not enough: a run copied over another level's file must not
        // become that level's best.
        if (!(run.key == key)) throw RunFileError(file.string() + ": it holds a run of another level");
        if (hashes_) {
            try {
                checkRunContent(run, *hashes_, false);
            } catch (const RunFileError& why) {
                throw RunFileError(file.string() + ": " + why.what());
            }
        }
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

namespace {

// Keeps printable ASCII, at most 32 characters: the UTF-8 bytes of an accented letter drop out, so
// "Zoë" becomes "Zo". If nothing is left the name is "ghost", so the result is never empty.
std::string printableName(const std::string& text) {
    std::string name;
    for (char c : text)
        if (c >= 0x20 && c < 0x7f && name.size() < 32) name += c;
    return name.empty() ? "ghost" : name;
}

}  // namespace

std::string ghostNameOf(const std::filesystem::path& file) { return printableName(file.stem().string()); }

RunStore::Imported& RunStore::importedEntry(const RunKey& key) {
    Imported& e = imported_[*runFileName(key)];
    if (e.loaded) return e;
    e.loaded = true;
    const std::filesystem::path file = folder_ / "imported" / *runFileName(key);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return e;
    try {
        RunRecord run = readRunFile(file);
        if (!(run.key == key)) throw RunFileError(file.string() + ": it holds a run of another level");
        if (hashes_) {
            try {
                checkRunContent(run, *hashes_, true);
            } catch (const RunFileError& why) {
                throw RunFileError(file.string() + ": " + why.what());
            }
        }
        // The name lies beside the run, as arena-1-3.name next to arena-1-3.run. If it cannot be
        // read the string stays empty and becomes "ghost", and the run is still used.
        std::ifstream in(std::filesystem::path(file).replace_extension(".name"));
        std::string name;
        std::getline(in, name);
        e.name = printableName(name);
        e.run = std::make_shared<const RunRecord>(std::move(run));
    } catch (const RunFileError& error) {
        log_.warning(std::string("ghost: ignored an unusable run file: ") + error.what());
    }
    return e;
}

const RunRecord* RunStore::imported(const RunKey& key) {
    if (!runFileName(key)) return nullptr;
    return importedEntry(key).run.get();
}

std::optional<std::filesystem::path> RunStore::bestFile(const RunKey& key) {
    if (best(key)) return fileOf(key);
    // The layout's best stands in only when this number has none; unlike in bestTrack(), imports
    // and missing poses play no part.
    if (key.number != 0 && best(key.layout())) return fileOf(key.layout());
    return std::nullopt;
}

std::string RunStore::ghostName(const RunKey& key) {
    const RunRecord* run = imported(key);
    // Makes the same test as bestTrack(), so a name comes back just when the imported ghost is the
    // one raced.
    return run && !run->ghost.poses.empty() ? importedEntry(key).name : std::string();
}

void RunStore::importRun(const RunRecord& run, const std::string& name) {
    const std::optional<std::string> fileName = runFileName(run.key);
    if (!fileName) throw RunFileError("the run is of no level there is");
    const std::filesystem::path file = folder_ / "imported" / *fileName;
    writeRunFile(file, run);
    const std::filesystem::path nameFile = std::filesystem::path(file).replace_extension(".name");
    std::ofstream out(nameFile, std::ios::trunc);
    out << printableName(name) << '\n';
    if (!out) throw RunFileError("cannot write " + nameFile.string());
    // The cache takes the new run directly; loaded stops importedEntry() from reading the file
    // again.
    Imported& e = imported_[*fileName];
    e.loaded = true;
    e.name = printableName(name);
    e.run = std::make_shared<const RunRecord>(run);
}

const GhostTrack* RunStore::bestTrack(const RunKey& key) {
    // An import with poses goes before the stored best, even a faster one.
    if (const RunRecord* other = imported(key); other && !other->ghost.poses.empty()) return &other->ghost;
    const RunRecord* run = best(key);
    // A level number that plays another's layout races that layout's best until it has one.
    if ((!run || run->ghost.poses.empty()) && key.number != 0) run = best(key.layout());
    return run && !run->ghost.poses.empty() ? &run->ghost : nullptr;
}

bool RunStore::offer(const RunRecord& run) {
    const std::optional<std::filesystem::path> file = fileOf(run.key);
    if (!file) return false;
    Entry& e = entry(run.key);
    if (e.run && !betterRun(run, *e.run)) return false;
    try {
        // The file goes first: if writing fails, the cached best stays as it was and the run is
        // not reported as kept.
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
