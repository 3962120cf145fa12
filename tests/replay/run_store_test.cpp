// The run file and the kept best runs: damaged files refused with the reason, ignored by the
// store with a log line, better runs kept and worse ones not.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/prefs/memory_prefs.hpp"
#include "prefs/temp_dir.hpp"
#include "replay/run_store.hpp"
#include "replay_fixture.hpp"

namespace {

using game::RunRecord;

using sc::test::TempDir;

RunRecord sampleRun(game::RunKey key = {false, 3, 10}, float seconds = 42.5f, std::optional<int> score = 1200) {
    RunRecord r;
    r.key = key;
    r.car = 2;
    r.scene = key.timed ? "GamePlay" : "mode" + std::to_string(key.mode);
    r.random.s[0] = 1, r.random.s[1] = 0xdeadbeef, r.random.s[2] = ~0ull, r.random.s[3] = 7;
    r.time.time = 1234.5678;
    r.time.fixedTime = 1234.56;
    r.time.unscaledTime = 1300.25;
    r.time.frameCount = 99999;
    r.time.deltaTime = 1.0f / 60;
    r.clockMillis = 1718463845123;
    r.settings = {{"mode", false, 3, {}}, {"lastClaimedTime", true, 0, "2024-06-15 15:04:05"}};
    r.selectedLevel = 10;
    r.selectedMode = 3;
    r.vehicleIndex = 2;
    r.seconds = seconds;
    r.score = score;
    r.frames.assign(500, 1.0f / 60);
    r.frames[200] = 3.5f;
    r.keys = {{3, 110, true}, {40, 110, false}};
    using Key = sc::Input::Snapshot;
    r.input = {{{119, Key::Held | Key::HeldNext}, {273, Key::Down | Key::Held | Key::HeldNext}, {110, Key::PendingUp}},
               true, true};
    r.clicks = {{false, 2, 0, "Canvas/VsPanel/OkButton"}, {true, 0, 77, "Canvas/HUD/ResetButton"}};
    r.ticks = 400;
    r.inputs = {{0, 1, 0, 0, -0.25f}, {10, 1, 0, 0, 0.5f}, {300, 0, 1, 1, 0.5f}};
    r.checks = {1, 2, 3, 0xffffffffffffffffull, 5, 6, 7, 8};
    for (uint32_t t = 0; t < 400; t += 5) r.ghost.poses.push_back({t, {float(t), 1, 2}, {0, 0, 0, 1}});
    return r;
}

void expectSame(const RunRecord& a, const RunRecord& b) {
    EXPECT_EQ(game::encodeRun(a), game::encodeRun(b));
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.random, b.random);
    EXPECT_EQ(a.time.time, b.time.time);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.inputs.size(), b.inputs.size());
    EXPECT_EQ(a.inputs.back().steer, b.inputs.back().steer);
    EXPECT_EQ(a.clicks.back().path, b.clicks.back().path);
    EXPECT_EQ(a.clicks.back().tick, b.clicks.back().tick);
    EXPECT_EQ(a.checks, b.checks);
    EXPECT_EQ(a.ghost.poses.size(), b.ghost.poses.size());
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.input, b.input);
}

TEST(RunFile, ARunComesBackBitForBit) {
    const RunRecord r = sampleRun();
    const RunRecord back = game::decodeRun(game::encodeRun(r));
    expectSame(r, back);
    EXPECT_EQ(back.settings.size(), 2u);
    EXPECT_EQ(back.settings[1].value, "2024-06-15 15:04:05");
    // Delta- and run-length coding keep a run small: 500 frames, 400 ticks.
    EXPECT_LT(game::encodeRun(r).size(), 2800u);
}

// Runs kept by the first version of the format, which had no keyboard state, still read:
// as a start with no key held.
TEST(RunFile, AFirstVersionRunStillReadsAsOneStartedWithNoKeyHeld) {
    RunRecord r = sampleRun();
    const RunRecord back = game::decodeRun(game::encodeRun(r, 1));
    EXPECT_EQ(back.input, sc::Input::Snapshot{});
    r.input = {};
    expectSame(r, back);
}

std::string flipped(std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 0x40);
    return s;
}

TEST(RunFile, DamagedFilesAreRefusedNamingTheFault) {
    const std::string good = game::encodeRun(sampleRun());
    std::string otherVersion = good;
    otherVersion[5] = 9;
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty", "", "the file is empty"},
        {"another kind of file", "PNG\x89 not a run", "not a run file"},
        {"only the mark", "SCRUN", "cut short"},
        {"another version", otherVersion, "format version 9; this game reads versions 1 to 3"},
        {"a flipped byte", flipped(good, good.size() / 2), "checksum does not match"},
        {"a flipped checksum", flipped(good, good.size() - 1), "checksum does not match"},
        {"cut short", good.substr(0, good.size() - 100), "checksum does not match"},
        {"cut in the header", good.substr(0, 9), "cut short"},
    };
    for (const Case& c : cases) {
        try {
            game::decodeRun(c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const game::RunFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// Bytes that pass the checksum but say nonsense (a file written by something else) are
// refused too, never believed: every prefix of the content with a fresh checksum.
TEST(RunFile, ContentThatIsCutShortButChecksummedIsRefused) {
    const std::string good = game::encodeRun(sampleRun());
    const std::string content = good.substr(0, good.size() - 8);
    auto withChecksum = [](std::string body) {
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
        for (int i = 0; i < 8; ++i) body.push_back(static_cast<char>(h >> (8 * i)));
        return body;
    };
    for (size_t n = 7; n < content.size(); n += 3) EXPECT_THROW(game::decodeRun(withChecksum(content.substr(0, n))), game::RunFileError) << n;
    EXPECT_NO_THROW(game::decodeRun(withChecksum(content)));
    std::string badLevel = content;
    badLevel[7 + 1 + 1] = 2 * 40;  // level 40 of an arena mode
    EXPECT_THROW(game::decodeRun(withChecksum(badLevel)), game::RunFileError);
}

// What version 3 added: the content hash, the checkpoint times and the level number of a
// level that plays another's layout; a version 2 file reads as a run without them.
TEST(RunFile, TheContentHashSplitsAndLevelNumberComeBackAndAnOlderFileHasNone) {
    RunRecord r = sampleRun({false, 4, 7, 13});
    r.contentHash = 0x0123456789abcdefull;
    r.splits = {1234, 2456, 2456, 9000};
    const RunRecord back = game::decodeRun(game::encodeRun(r));
    expectSame(r, back);
    EXPECT_EQ(back.contentHash, r.contentHash);
    EXPECT_EQ(back.splits, r.splits);
    EXPECT_EQ(back.key.number, 13);

    const RunRecord old = game::decodeRun(game::encodeRun(sampleRun(), 2));
    EXPECT_FALSE(old.contentHash);
    EXPECT_TRUE(old.splits.empty());
    EXPECT_EQ(old.key.number, 0);
}

TEST(RunFile, NewFieldsOutOfTheirRangesAreRefused) {
    struct Case {
        const char* name;
        std::function<void(RunRecord&)> spoil;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"a level number in another mode", [](RunRecord& r) { r.key.number = 13; }, "does not fit mode 3"},
        {"mode 4's level 12 as a number", [](RunRecord& r) { r.key = {false, 4, 7, 12}; }, "does not fit mode 4"},
        {"a number that is its own level", [](RunRecord& r) { r.key = {false, 4, 13, 13}; }, "does not fit mode 4"},
        {"a number past the levels", [](RunRecord& r) { r.key = {false, 4, 7, 16}; }, "level number 16 is out of range"},
        {"a split of no time", [](RunRecord& r) { r.splits = {0}; }, "checkpoint time 0 is out of range"},
        {"a split past an hour", [](RunRecord& r) { r.splits = {360'001}; }, "checkpoint time 360001 is out of range"},
        {"splits going back", [](RunRecord& r) { r.splits = {500, 400}; }, "checkpoint times are out of order"},
        {"too many splits", [](RunRecord& r) { r.splits.assign(257, 5); }, "number of checkpoint times is out of range"},
    };
    for (const Case& c : cases) {
        RunRecord r = sampleRun();
        c.spoil(r);
        try {
            game::decodeRun(game::encodeRun(r));
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const game::RunFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(RunFile, NamesAreMadeOnlyFromLevelsThereAre) {
    EXPECT_EQ(game::runFileName({false, 3, 10}), "arena-3-10.run");
    EXPECT_EQ(game::runFileName({false, 4, 7, 13}), "arena-4-13-7.run");
    EXPECT_FALSE(game::runFileName({false, 4, 13, 13}));
    EXPECT_FALSE(game::runFileName({false, 3, 7, 13}));
    EXPECT_FALSE(game::runFileName({false, 4, 7, 12}));
    EXPECT_EQ(game::runFileName({true, 0, 7}), "timed-7.run");
    EXPECT_FALSE(game::runFileName({false, 6, 1}));
    EXPECT_FALSE(game::runFileName({false, 1, 0}));
    EXPECT_FALSE(game::runFileName({false, 1, 16}));
    EXPECT_FALSE(game::runFileName({true, 0, 21}));
    EXPECT_FALSE(game::runFileName({true, 2, 3}));
}

TEST(RunFile, AWriteLeavesNoTemporaryFileAndReplacesTheOldOne) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "ghosts" / "arena-3-10.run";
    game::writeRunFile(file, sampleRun({false, 3, 10}, 50));
    game::writeRunFile(file, sampleRun({false, 3, 10}, 40));
    EXPECT_EQ(game::readRunFile(file).seconds, 40.0f);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ghosts")) ++entries, (void)e;
    EXPECT_EQ(entries, 1);
    // A folder that cannot be made: the error names the file.
    std::ofstream(dir.path() / "plain") << "x";
    try {
        game::writeRunFile(dir.path() / "plain" / "arena-1-1.run", sampleRun());
        ADD_FAILURE() << "wrote under a plain file";
    } catch (const game::RunFileError& e) {
        EXPECT_NE(std::string(e.what()).find("arena-1-1.run"), std::string::npos) << e.what();
    }
}

struct StoreFixture : testing::Test {
    TempDir dir;
    sc::MemoryPrefs prefs;
    sc::SystemTime start{std::chrono::seconds{1718463845}};
    sc::FakeClock clock{start};
    std::unique_ptr<sc::Engine> engine;
    StoreFixture() {
        sc::EngineConfig config;
        config.prefs = &prefs;
        config.clock = &clock;
        engine = std::make_unique<sc::Engine>(config);
    }
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const sc::LogLine& l : engine->log().since(0))
            if (l.level == sc::LogLevel::Warning) out.push_back(l.text);
        return out;
    }
};

TEST_F(StoreFixture, TheBetterRunIsKeptAndAWorseOneReplacesNothing) {
    const game::RunKey key{false, 2, 4};
    game::RunStore store(dir.path() / "ghosts", engine->log());
    EXPECT_EQ(store.bestTrack(key), nullptr);
    EXPECT_TRUE(store.offer(sampleRun(key, 40, 500)));
    EXPECT_FALSE(store.offer(sampleRun(key, 30, 400))) << "a lower score, however fast";
    EXPECT_FALSE(store.offer(sampleRun(key, 45, 500))) << "the same score, slower";
    EXPECT_FALSE(store.offer(sampleRun(key, 40, 500))) << "a tie in both";
    EXPECT_EQ(game::readRunFile(dir.path() / "ghosts" / "arena-2-4.run").seconds, 40.0f);
    EXPECT_TRUE(store.offer(sampleRun(key, 39.5f, 500))) << "the same score, faster";
    EXPECT_TRUE(store.offer(sampleRun(key, 60, 900))) << "a higher score, slower";
    // A fresh store reads what the last one kept.
    game::RunStore again(dir.path() / "ghosts", engine->log());
    ASSERT_NE(again.best(key), nullptr);
    EXPECT_EQ(again.best(key)->score, 900);
    ASSERT_NE(again.bestTrack(key), nullptr);
    EXPECT_EQ(again.bestTrack(key)->poses.size(), 80u);
    // Without a score the faster time wins.
    const game::RunKey timed{true, 0, 5};
    EXPECT_TRUE(again.offer(sampleRun(timed, 70, std::nullopt)));
    EXPECT_FALSE(again.offer(sampleRun(timed, 71, std::nullopt)));
    EXPECT_TRUE(again.offer(sampleRun(timed, 69, std::nullopt)));
    EXPECT_TRUE(warnings().empty());
}

// Mode 4's level 13 driving level 7's layout keeps its run apart from level 7's own, and
// races level 7's best until it has one of its own.
TEST_F(StoreFixture, ASwappedLevelsRunNeverOverwritesTheLayoutsOwnLevel) {
    const game::RunKey own{false, 4, 7}, swapped{false, 4, 7, 13};
    game::RunStore store(dir.path() / "ghosts", engine->log());
    ASSERT_TRUE(store.offer(sampleRun(own, 50, 100)));
    ASSERT_NE(store.bestTrack(swapped), nullptr) << "the layout's best stands in";
    EXPECT_EQ(store.bestTrack(swapped), store.bestTrack(own));
    ASSERT_TRUE(store.offer(sampleRun(swapped, 30, 900)));
    EXPECT_EQ(game::readRunFile(dir.path() / "ghosts" / "arena-4-7.run").score, 100);
    EXPECT_EQ(game::readRunFile(dir.path() / "ghosts" / "arena-4-13-7.run").score, 900);
    EXPECT_NE(store.bestTrack(swapped), store.bestTrack(own));
}

TEST_F(StoreFixture, AnUnusableKeptFileIsIgnoredWithALogLineAndReplacedByTheNextRun) {
    const std::filesystem::path folder = dir.path() / "ghosts";
    std::filesystem::create_directories(folder);
    const std::string good = game::encodeRun(sampleRun({false, 1, 1}));
    std::string otherVersion = good;
    otherVersion[5] = 9;
    const std::vector<std::pair<game::RunKey, std::string>> files = {
        {{false, 1, 1}, flipped(good, 40)},
        {{false, 1, 2}, good.substr(0, good.size() / 2)},
        {{false, 1, 3}, otherVersion},
        {{false, 1, 4}, ""},
        {{false, 1, 5}, good},  // a sound file, but of level 1-1
    };
    for (const auto& [key, bytes] : files) std::ofstream(folder / *game::runFileName(key), std::ios::binary) << bytes;
    game::RunStore store(folder, engine->log());
    for (const auto& [key, bytes] : files) EXPECT_EQ(store.bestTrack(key), nullptr) << key.level;
    const std::vector<std::string> said = warnings();
    ASSERT_EQ(said.size(), files.size());
    for (const std::string& line : said) EXPECT_EQ(line.rfind("ghost: ignored an unusable run file: ", 0), 0u) << line;
    EXPECT_NE(said[2].find("format version 9"), std::string::npos) << said[2];
    EXPECT_NE(said[3].find("empty"), std::string::npos) << said[3];
    EXPECT_NE(said[4].find("another level"), std::string::npos) << said[4];
    // Asked again: read once, said once.
    EXPECT_EQ(store.bestTrack({false, 1, 1}), nullptr);
    EXPECT_EQ(warnings().size(), files.size());
    // The next won run takes the place of the damaged one, however it compares.
    EXPECT_TRUE(store.offer(sampleRun({false, 1, 1}, 500, 0)));
    EXPECT_EQ(game::readRunFile(folder / "arena-1-1.run").seconds, 500.0f);
}

// The game itself with a damaged ghost of the level it plays: the level plays on, the
// damaged file is named in the log, and the won run takes its place.
TEST(DamagedGhost, TheLevelStillPlaysAndItsWonRunReplacesTheFile) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "ghosts" / "arena-1-1.run";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "SCRUN\x01\x00 this is not what a run looks like";
    sc::test::RecordedLevel level({false, 1, 1}, dir.path());
    ASSERT_NE(level.host->runStore(), nullptr);
    EXPECT_EQ(level.engine().service<game::GhostSource>(), level.host->runStore());
    EXPECT_EQ(level.engine().service<game::GhostSource>()->bestTrack({false, 1, 1}), nullptr);
    ASSERT_TRUE(level.play());
    bool named = false;
    for (const sc::LogLine& l : level.engine().log().since(0))
        named |= l.level == sc::LogLevel::Warning && l.text.find("ghost: ignored an unusable run file") != std::string::npos &&
                 l.text.find("arena-1-1.run") != std::string::npos;
    EXPECT_TRUE(named);
    const game::RunRecord kept = game::readRunFile(file);
    EXPECT_EQ(kept.key, (game::RunKey{false, 1, 1}));
    ASSERT_NE(level.host->runStore()->bestTrack({false, 1, 1}), nullptr);
}

}  // namespace
