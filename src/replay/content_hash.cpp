/*
 * Turns the content a run was driven on into one number and refuses a run whose stored number no
 * longer matches. Level files and the car table are parsed into JSON, each entry is dumped back to
 * text and hashed, and of() folds the level hash, the car's tuning hash and kPhysicsVersion
 * together. prepare() may start the reads on other threads; level() and cars() then collect those
 * results, or read on the calling thread when none is pending, and keep them for later calls.
 */
#include "replay/content_hash.hpp"

#include "core/json_content.hpp"
#include "platform/fnv1a.hpp"

namespace game {

namespace {

uint64_t hashText(const std::string& text, uint64_t h = sc::kFnvOffset) { return sc::fnv1a(text.data(), text.size(), h); }

}  // namespace

ContentHashes::ContentHashes(std::filesystem::path contentDir) : dir_(std::move(contentDir)) {}

// A level's hash is its entry of the file, and the file's own settings (the route's speeds,
// the timed levels' end delays), which belong to every level of it.
struct ContentHashes::LevelFile {
    uint64_t common = 0;
    nlohmann::json levels = nlohmann::json::array();  // entries not hashed yet
    Table hashes;                                      // level (from 1) -> hash

    // With `every`, each level is hashed now (off the game's thread); else each is when
    // first asked for: checking one run needs one level's hash, not the fifteen of its file.
    static std::shared_ptr<LevelFile> read(const std::filesystem::path& dir, int mode, bool every) {
        auto file = std::make_shared<LevelFile>();
        const std::filesystem::path path =
            dir / "levels" / (mode == 0 ? std::string("timed.json") : "mode" + std::to_string(mode) + ".json");
        nlohmann::json doc = JsonReader::parseFile(path);
        // A file of another shape yields an empty LevelFile, so every level of it hashes to none
        // instead of throwing.
        if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) return file;
        file->levels = std::move(doc["levels"]);
        doc.erase("levels");
        // dump() works on the parsed value, with object keys sorted, so reindenting or reordering
        // keys in the file leaves the hash as it was.
        file->common = hashText(doc.dump());
        if (every) {
            for (int i = 1; i <= static_cast<int>(file->levels.size()); ++i) file->hash(i);
            // Every valid level is in the table by now, so the entries can go; a level outside it
            // then fails the range check in hash().
            file->levels = nlohmann::json::array();
        }
        return file;
    }

    std::optional<uint64_t> hash(int level) {
        if (auto found = hashes.find(level); found != hashes.end()) return found->second;
        if (level < 1 || level > static_cast<int>(levels.size())) return std::nullopt;
        // Seeding with common makes a change to the file's settings alter each level's hash. Level
        // 10 reads entry 9.
        return hashes[level] = hashText(levels[static_cast<size_t>(level - 1)].dump(), common);
    }
};

void ContentHashes::prepare(int mode) {
    if (!levels_.count(mode) && !readingLevels_.count(mode))
        readingLevels_[mode] = std::async(std::launch::async, LevelFile::read, dir_, mode, true);
    if (!cars_ && !readingCars_) readingCars_ = std::async(std::launch::async, readCars, dir_);
}

std::optional<uint64_t> ContentHashes::level(int mode, int level) {
    auto found = levels_.find(mode);
    if (found == levels_.end()) {
        std::shared_ptr<LevelFile> file;
        if (auto reading = readingLevels_.find(mode); reading != readingLevels_.end()) {
            // The future is taken out of the map before get(), which works only once. If the read
            // threw, nothing stays behind, and the next call reads the file afresh.
            std::future<std::shared_ptr<LevelFile>> result = std::move(reading->second);
            readingLevels_.erase(reading);
            file = result.get();  // what the read threw, thrown here
        } else {
            file = LevelFile::read(dir_, mode, false);
        }
        found = levels_.emplace(mode, std::move(file)).first;
    }
    return found->second->hash(level);
}

const ContentHashes::Table& ContentHashes::cars() {
    if (cars_) return *cars_;
    if (!readingCars_) return cars_.emplace(readCars(dir_));
    std::future<Table> result = std::move(*readingCars_);
    readingCars_.reset();
    return cars_.emplace(result.get());
}

ContentHashes::Table ContentHashes::readCars(const std::filesystem::path& dir) {
    Table out;
    nlohmann::json doc = JsonReader::parseFile(dir / "cars.json");
    if (doc.is_object() && doc.contains("cars") && doc["cars"].is_array())
        for (size_t i = 0; i < doc["cars"].size(); ++i) {
            const nlohmann::json& entry = doc["cars"][i];
            // Only what drives: a new paint or price leaves the runs as they were.
            const nlohmann::json tuning = entry.is_object() && entry.contains("tuning") ? entry["tuning"] : entry;
            // Cars are keyed from 0, unlike levels. An entry without a tuning object is hashed
            // whole.
            out[static_cast<int>(i)] = hashText(tuning.dump());
        }
    return out;
}

std::optional<uint64_t> ContentHashes::of(const RunKey& key, int car) {
    const Table& tuningTable = cars();
    // Timed level 7 looks up mode 0, level 7, whatever key.mode holds.
    const std::optional<uint64_t> levelHash = level(key.timed ? 0 : key.mode, key.level);
    const auto tuning = tuningTable.find(car);
    if (!levelHash || tuning == tuningTable.end()) return std::nullopt;
    // The order of these three steps is part of the result: changing it would make stored hashes
    // mismatch.
    uint64_t h = sc::fnv1a(&*levelHash, sizeof *levelHash);
    h = sc::fnv1a(&tuning->second, sizeof tuning->second, h);
    return sc::fnv1a(&kPhysicsVersion, sizeof kPhysicsVersion, h);
}

std::string runLevelName(const RunKey& key) {
    if (key.timed) return "timed level " + std::to_string(key.level);
    return "level " + std::to_string(key.mode) + "-" + std::to_string(key.level);
}

void checkRunContent(const RunRecord& run, ContentHashes& hashes, bool required) {
    if (!run.contentHash) {
        if (required)
            throw RunFileError("this run carries no record of what it was driven on (a file of format version 2 or "
                               "older): it cannot be checked against " + runLevelName(run.key));
        return;
    }
    const std::optional<uint64_t> now = hashes.of(run.key, run.car);
    // A level or car that is gone from the content is refused just like a changed one.
    if (!now || *now != *run.contentHash)
        throw RunFileError("this run was driven on another version of " + runLevelName(run.key));
}

}  // namespace game
