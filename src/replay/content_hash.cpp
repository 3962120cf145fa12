#include "replay/content_hash.hpp"

#include "core/json_content.hpp"
#include "platform/fnv1a.hpp"

namespace game {

namespace {

uint64_t hashText(const std::string& text, uint64_t h = sc::kFnvOffset) { return sc::fnv1a(text.data(), text.size(), h); }

}  // namespace

ContentHashes::ContentHashes(std::filesystem::path contentDir) : dir_(std::move(contentDir)) {}

void ContentHashes::prepare(int mode) {
    if (!levels_.count(mode) && !readingLevels_.count(mode))
        readingLevels_[mode] = std::async(std::launch::async, readLevels, dir_, mode);
    if (!cars_ && !readingCars_) readingCars_ = std::async(std::launch::async, readCars, dir_);
}

const ContentHashes::Table& ContentHashes::levels(int mode) {
    auto found = levels_.find(mode);
    if (found != levels_.end()) return found->second;
    auto reading = readingLevels_.find(mode);
    if (reading == readingLevels_.end()) return levels_[mode] = readLevels(dir_, mode);
    std::future<Table> result = std::move(reading->second);
    readingLevels_.erase(reading);
    return levels_[mode] = result.get();  // what the read threw, thrown here
}

const ContentHashes::Table& ContentHashes::cars() {
    if (cars_) return *cars_;
    if (!readingCars_) return cars_.emplace(readCars(dir_));
    std::future<Table> result = std::move(*readingCars_);
    readingCars_.reset();
    return cars_.emplace(result.get());
}

ContentHashes::Table ContentHashes::readLevels(const std::filesystem::path& dir, int mode) {
    Table out;
    const std::filesystem::path file =
        dir / "levels" / (mode == 0 ? std::string("timed.json") : "mode" + std::to_string(mode) + ".json");
    nlohmann::json doc = JsonReader::parseFile(file);
    if (!doc.is_object() || !doc.contains("levels") || !doc["levels"].is_array()) return out;
    // The file's own settings (the route's speeds, the timed levels' end delays) belong to
    // every level of it.
    nlohmann::json shared = doc;
    shared.erase("levels");
    const uint64_t common = hashText(shared.dump());
    for (size_t i = 0; i < doc["levels"].size(); ++i)
        out[static_cast<int>(i) + 1] = hashText(doc["levels"][i].dump(), common);
    return out;
}

ContentHashes::Table ContentHashes::readCars(const std::filesystem::path& dir) {
    Table out;
    nlohmann::json doc = JsonReader::parseFile(dir / "cars.json");
    if (doc.is_object() && doc.contains("cars") && doc["cars"].is_array())
        for (size_t i = 0; i < doc["cars"].size(); ++i) {
            const nlohmann::json& entry = doc["cars"][i];
            // Only what drives: a new paint or price leaves the runs as they were.
            const nlohmann::json tuning = entry.is_object() && entry.contains("tuning") ? entry["tuning"] : entry;
            out[static_cast<int>(i)] = hashText(tuning.dump());
        }
    return out;
}

std::optional<uint64_t> ContentHashes::of(const RunKey& key, int car) {
    const Table& tuningTable = cars();
    const Table& table = levels(key.timed ? 0 : key.mode);
    const auto level = table.find(key.level);
    const auto tuning = tuningTable.find(car);
    if (level == table.end() || tuning == tuningTable.end()) return std::nullopt;
    uint64_t h = sc::fnv1a(&level->second, sizeof level->second);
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
    if (!now || *now != *run.contentHash)
        throw RunFileError("this run was driven on another version of " + runLevelName(run.key));
}

}  // namespace game
