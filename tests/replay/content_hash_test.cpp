// A run carries what it was driven on; a run for other content is refused with a clear
// message, never replayed or raced wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "../app/run_process.hpp"
#include "prefs/temp_dir.hpp"
#include "core/content_error.hpp"
#include "replay/content_hash.hpp"
#include "replay/run_file.hpp"
#include "replay/run_store.hpp"
#include "replay_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::TempDir;

const fs::path kContent = STUNTCAR_DATA_DIR;

// A copy of the game's content to change.
struct ContentCopy {
    TempDir dir;
    fs::path path = dir.path() / "data";
    ContentCopy() { fs::copy(kContent, path, fs::copy_options::recursive); }
    void edit(const std::string& file, const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json doc;
        std::ifstream(path / file) >> doc;
        change(doc);
        std::ofstream(path / file) << doc.dump(2);
    }
};

game::RunRecord authorRun(const std::string& name) { return game::readRunFile(kContent / "ghosts" / name); }

std::string refusal(const game::RunRecord& run, const fs::path& content, bool required = false) {
    game::ContentHashes hashes(content);
    try {
        game::checkRunContent(run, hashes, required);
        return "";
    } catch (const game::RunFileError& e) {
        return e.what();
    }
}

TEST(ContentHash, ARunOfALevelThatChangedIsRefusedAndTheOthersStillPass) {
    ContentCopy copy;
    copy.edit("levels/mode3.json", [](nlohmann::json& d) { d["levels"][9]["pieces"][0]["length"] = 61; });
    EXPECT_EQ(refusal(authorRun("arena-3-10.run"), copy.path), "this run was driven on another version of level 3-10");
    EXPECT_EQ(refusal(authorRun("arena-3-9.run"), copy.path), "");
    EXPECT_EQ(refusal(authorRun("timed-4.run"), copy.path), "");
    // The mode file's own settings are every level's.
    copy.edit("levels/timed.json", [](nlohmann::json& d) { d["cruiseSpeed"] = 23; });
    EXPECT_EQ(refusal(authorRun("timed-4.run"), copy.path), "this run was driven on another version of timed level 4");
}

TEST(ContentHash, TheCarsTuningCountsAndItsPaintDoesNot) {
    const game::RunRecord run = authorRun("arena-1-1.run");
    {
        ContentCopy copy;
        copy.edit("cars.json", [&](nlohmann::json& d) { d["cars"][size_t(run.car)]["color"] = {0.1, 0.2, 0.3}; });
        EXPECT_EQ(refusal(run, copy.path), "");
    }
    ContentCopy copy;
    copy.edit("cars.json", [&](nlohmann::json& d) { d["cars"][size_t(run.car)]["tuning"]["grip"] = 1.61; });
    EXPECT_EQ(refusal(run, copy.path), "this run was driven on another version of level 1-1");
}

TEST(ContentHash, AnOlderFileWithoutOneIsReadAndRefusedOnlyWhereTheHashIsNeeded) {
    const game::RunRecord old = game::decodeRun(game::encodeRun(authorRun("arena-2-3.run"), 2));
    ASSERT_FALSE(old.contentHash);
    EXPECT_EQ(refusal(old, kContent), "");
    EXPECT_NE(refusal(old, kContent, true).find("carries no record of what it was driven on"), std::string::npos);
}

// A kept ghost driven on another version of its level is not raced: the store ignores it
// with its log line, and the next won run replaces it.
TEST(ContentHash, AKeptGhostOfAnotherVersionIsIgnoredWithItsReason) {
    TempDir dir;
    fs::create_directories(dir.path() / "ghosts");
    game::RunRecord run = authorRun("arena-1-2.run");
    run.contentHash = *run.contentHash ^ 1;
    game::writeRunFile(dir.path() / "ghosts" / "arena-1-2.run", run);
    sc::test::RecordedLevel level({false, 1, 2}, dir.path());
    game::RunStore* store = level.host->runStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->best({false, 1, 2}), nullptr);
    bool said = false;
    for (const sc::LogLine& l : level.engine().log().since(0))
        said = said || l.text.find("this run was driven on another version of level 1-2") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST(ContentHash, TheReplayRefusesARunOfAnotherVersionAndExitsTwo) {
    ContentCopy copy;
    copy.edit("levels/mode3.json", [](nlohmann::json& d) { d["levels"][9]["pieces"][0]["length"] = 61; });
    TempDir home;
    const fs::path file = kContent / "ghosts" / "arena-3-10.run";
    const auto r = sc::test::runProcess(STUNTCAR_EXE, {"--replay", file.string(), "--headless", "--verify"}, {},
                                        {{"XDG_DATA_HOME", home.path().string()},
                                         {"STUNTCAR_CONTENT_DIR", copy.path.string()},
                                         {"DISPLAY", ""},
                                         {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "stuntcar: cannot replay: " + file.string() +
                         ": this run was driven on another version of level 3-10\n");
}

// A recorded run's hashes are read ahead, off the game's thread, from its level's start:
// what they give is what reading them when asked gives, for every author run, and a level
// file that does not read fails the run's hash as it did.
TEST(ContentHash, ReadAheadGivesTheHashesReadWhenAskedAndTheReadsError) {
    // One pair of tables a level kind, as a game has one for all its runs.
    std::map<int, std::pair<std::unique_ptr<game::ContentHashes>, std::unique_ptr<game::ContentHashes>>> byMode;
    for (const auto& entry : fs::directory_iterator(kContent / "ghosts")) {
        if (entry.path().extension() != ".run") continue;
        const game::RunRecord run = game::readRunFile(entry.path());
        const int mode = run.key.timed ? 0 : run.key.mode;
        auto& [ahead, asked] = byMode[mode];
        if (!ahead) {
            ahead = std::make_unique<game::ContentHashes>(kContent);
            asked = std::make_unique<game::ContentHashes>(kContent);
            ahead->prepare(mode);
            ahead->prepare(mode);  // once is enough: the second finds it under way
        }
        const std::optional<uint64_t> hash = asked->of(run.key, run.car);
        ASSERT_TRUE(hash) << entry.path();
        EXPECT_EQ(ahead->of(run.key, run.car), hash) << entry.path();
        EXPECT_EQ(hash, run.contentHash) << entry.path();
    }
    EXPECT_EQ(byMode.size(), 6u) << "runs of every level kind";
    ContentCopy copy;
    std::ofstream(copy.path / "levels" / "mode2.json") << "{ \"levels\": [";
    game::ContentHashes hashes(copy.path);
    hashes.prepare(2);
    EXPECT_THROW(hashes.of({false, 2, 1}, 0), game::ContentError);
    EXPECT_TRUE(hashes.of({false, 1, 1}, 0)) << "the other level files still read";
}

}  // namespace
