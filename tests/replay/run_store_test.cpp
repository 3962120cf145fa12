// The run file and the kept best runs: damaged files refused with the reason, ignored by the
// store with a log line, better runs kept and worse ones not.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/prefs/memory_prefs.hpp"
#include "prefs/temp_dir.hpp"
#include "replay/run_store.hpp"
#include "replay_fixture.hpp"

namespace {

using game::RunRecord;

using sc::test::TempDir;

// Builds a run that the decoder accepts, with values in each part that a careless coder would
// lose. Tests change one thing in it, so its numbers must keep fitting together: the ticks, the
// checks, the ghost poses and the click and input ticks.
RunRecord sampleRun(game::RunKey key = {false, 3, 10}, float seconds = 42.5f, std::optional<int> score = 1200) {
    RunRecord r;
    r.key = key;
    r.car = 2;
    r.scene = key.timed ? "GamePlay" : "mode" + std::to_string(key.mode);
    // Small words, a 32-bit pattern and all ones show that the full 64 bits of the state survive.
    r.random.s[0] = 1, r.random.s[1] = 0xdeadbeef, r.random.s[2] = ~0ull, r.random.s[3] = 7;
    r.time.time = 1234.5678;
    // The fixed time trails the time by less than a hundredth of a second. A gap of 5 seconds is
    // refused in a later test.
    r.time.fixedTime = 1234.56;
    r.time.unscaledTime = 1300.25;
    r.time.frameCount = 99999;
    r.time.deltaTime = 1.0f / 60;
    r.clockMillis = 1718463845123;
    // One number and one text, told apart by the flag after the name.
    r.settings = {{"mode", false, 3, {}}, {"lastClaimedTime", true, 0, "2024-06-15 15:04:05"}};
    // The selection stays at mode 3, level 10 whichever key is passed, so a run whose selection
    // differs from its key must decode too.
    r.selectedLevel = 10;
    r.selectedMode = 3;
    r.vehicleIndex = 2;
    r.seconds = seconds;
    r.score = score;
    r.frames.assign(500, 1.0f / 60);
    // One long frame breaks the row of equal ones, so the coding of repeats has to stop and start
    // again.
    r.frames[200] = 3.5f;
    r.keys = {{3, 110, true}, {40, 110, false}};
    using Key = sc::Input::Snapshot;
    // One key held, one just pressed and one with its release still pending, so the snapshot's
    // different flag combinations are written.
    r.input = {{{119, Key::Held | Key::HeldNext}, {273, Key::Down | Key::Held | Key::HeldNext}, {110, Key::PendingUp}},
               true, true};
    r.clicks = {{false, 2, 0, "Canvas/VsPanel/OkButton"}, {true, 0, 77, "Canvas/HUD/ResetButton"}};
    // At one check per 50 ticks, 400 ticks make the 8 checks below.
    r.ticks = 400;
    // Inputs are sparse and an entry holds until the next one: these cover ticks 0 to 9, 10 to 299
    // and 300 to the end.
    r.inputs = {{0, 1, 0, 0, -0.25f}, {10, 1, 0, 0, 0.5f}, {300, 0, 1, 1, 0.5f}};
    r.checks = {1, 2, 3, 0xffffffffffffffffull, 5, 6, 7, 8};
    // A pose every 5 ticks gives 80 of them, at ticks 0 to 395.
    for (uint32_t t = 0; t < 400; t += 5) r.ghost.poses.push_back({t, {float(t), 1, 2}, {0, 0, 0, 1}});
    return r;
}

// Comparing the encoded bytes covers what the encoder writes, but a field it dropped would be
// missing from both sides, so fields are compared directly as well. Both runs need at least one
// input and one click, because back() on an empty vector is undefined.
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
    // The second argument picks the format version to write.
    const RunRecord back = game::decodeRun(game::encodeRun(r, 1));
    EXPECT_EQ(back.input, sc::Input::Snapshot{});
    // Version 1 cannot carry the keyboard state, so it is cleared from the expected run before the
    // comparison.
    r.input = {};
    expectSame(r, back);
}

// Turns over a single bit, so the byte is sure to differ from what it was. The position must lie
// inside the string.
std::string flipped(std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 0x40);
    return s;
}

TEST(RunFile, DamagedFilesAreRefusedNamingTheFault) {
    const std::string good = game::encodeRun(sampleRun());
    std::string otherVersion = good;
    // The mark SCRUN takes bytes 0 to 4 and the version starts at byte 5.
    otherVersion[5] = 9;
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    // The expected messages also fix the order of the checks. The other version keeps its old
    // checksum and yet is refused for its version, so that is judged first. A file that lost 100
    // bytes is still long enough to be checked and fails on the checksum, while one of 9 bytes has
    // no room for a checksum and is called cut short.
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
        // The message matters as well as the type, so the error is caught by hand. ADD_FAILURE
        // does not end the test, and the remaining cases still run.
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
    // The last 8 bytes are the checksum; the rest is the content it covers.
    const std::string content = good.substr(0, good.size() - 8);
    // Appends the 64-bit FNV-1a hash of the body, lowest byte first. The bytes are read as
    // unsigned char because a negative char would be sign-extended and change the upper bits of
    // the hash.
    auto withChecksum = [](std::string body) {
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : body) h = (h ^ c) * 1099511628211ull;
        for (int i = 0; i < 8; ++i) body.push_back(static_cast<char>(h >> (8 * i)));
        return body;
    };
    // Starts just after the mark and the version, which take 7 bytes, and goes on in steps of
    // three: 7, 10, 13 and so on.
    for (size_t n = 7; n < content.size(); n += 3) EXPECT_THROW(game::decodeRun(withChecksum(content.substr(0, n))), game::RunFileError) << n;
    // The whole content with a checksum from the same lambda is accepted, so the refusals above
    // come from the cut and not from a wrong checksum.
    EXPECT_NO_THROW(game::decodeRun(withChecksum(content)));
    std::string badLevel = content;
    // After the 7 bytes of mark and version come two one-byte fields, then the level, stored
    // doubled: 80 reads as 40, while an arena mode has at most 15 levels.
    badLevel[7 + 1 + 1] = 2 * 40;  // level 40 of an arena mode
    EXPECT_THROW(game::decodeRun(withChecksum(badLevel)), game::RunFileError);
}

// What version 3 added: the content hash, the checkpoint times and the level number of a
// level that plays another's layout; a version 2 file reads as a run without them.
TEST(RunFile, TheContentHashSplitsAndLevelNumberComeBackAndAnOlderFileHasNone) {
    // The key's last number is the level's own: level 13 of mode 4, driven on the layout of level
    // 7.
    RunRecord r = sampleRun({false, 4, 7, 13});
    r.contentHash = 0x0123456789abcdefull;
    // Two equal neighbours are allowed; the times may stand still but not go back.
    r.splits = {1234, 2456, 2456, 9000};
    const RunRecord back = game::decodeRun(game::encodeRun(r));
    expectSame(r, back);
    EXPECT_EQ(back.contentHash, r.contentHash);
    EXPECT_EQ(back.splits, r.splits);
    EXPECT_EQ(back.key.number, 13);

    // Written as version 2, so the reader has to fill in the later fields itself. A level number
    // of 0 means that the level plays its own layout.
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
    // Where a case changes the mode it changes the scene with it, so that the scene's own check
    // cannot be the reason for the refusal. Checkpoint times count hundredths of a second: an hour
    // is 360000, and 360001 is the first value past it. The 257 equal times are in range and in
    // order, which leaves their number as the fault.
    const std::vector<Case> cases = {
        {"a level number in another mode", [](RunRecord& r) { r.key.number = 13; }, "does not fit mode 3"},
        {"mode 4's level 12 as a number", [](RunRecord& r) { r.key = {false, 4, 7, 12}, r.scene = "mode4"; },
         "does not fit mode 4"},
        {"a number that is its own level", [](RunRecord& r) { r.key = {false, 4, 13, 13}, r.scene = "mode4"; },
         "does not fit mode 4"},
        {"a number past the levels", [](RunRecord& r) { r.key = {false, 4, 7, 16}, r.scene = "mode4"; },
         "level number 16 is out of range"},
        {"a split of no time", [](RunRecord& r) { r.splits = {0}; }, "checkpoint time 0 is out of range"},
        {"a split past an hour", [](RunRecord& r) { r.splits = {360'001}; }, "checkpoint time 360001 is out of range"},
        {"splits going back", [](RunRecord& r) { r.splits = {500, 400}; }, "checkpoint times are out of order"},
        {"too many splits", [](RunRecord& r) { r.splits.assign(257, 5); }, "number of checkpoint times is out of range"},
    };
    for (const Case& c : cases) {
        // A new sample for each case, so that one case's change does not reach the next.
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

// The level's own number comes before the layout's, so 13 on layout 7 gives arena-4-13-7. A key
// that names no real level gives no name at all, so callers may dereference the result only for
// keys known to be valid. A timed key must have mode 0.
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
    // The folder does not exist yet, so the first write has to make it.
    game::writeRunFile(file, sampleRun({false, 3, 10}, 50));
    game::writeRunFile(file, sampleRun({false, 3, 10}, 40));
    // The later write wins because it is later: writeRunFile() compares nothing, and choosing the
    // better run is left to the store.
    EXPECT_EQ(game::readRunFile(file).seconds, 40.0f);
    int entries = 0;
    // The cast only keeps the compiler from warning about the unused variable.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ghosts")) ++entries, (void)e;
    EXPECT_EQ(entries, 1);
    // A folder that cannot be made: the error names the file.
    std::ofstream(dir.path() / "plain") << "x";
    // A plain file stands where the folder should be, so the folder cannot be made.
    try {
        game::writeRunFile(dir.path() / "plain" / "arena-1-1.run", sampleRun());
        ADD_FAILURE() << "wrote under a plain file";
    } catch (const game::RunFileError& e) {
        EXPECT_NE(std::string(e.what()).find("arena-1-1.run"), std::string::npos) << e.what();
    }
}

// Gives the store tests an engine for its log, with preferences and a clock held in the fixture.
// The engine's config points at both, so they are declared before it and outlive it.
struct StoreFixture : testing::Test {
    TempDir dir;
    sc::MemoryPrefs prefs;
    // Must stay above the clock, which is initialised from it.
    sc::SystemTime start{std::chrono::seconds{1718463845}};
    sc::FakeClock clock{start};
    std::unique_ptr<sc::Engine> engine;
    StoreFixture() {
        sc::EngineConfig config;
        config.prefs = &prefs;
        config.clock = &clock;
        engine = std::make_unique<sc::Engine>(config);
    }
    // Reads the log from its beginning at each call, so the counts add up over a test and are not
    // reset between calls.
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const sc::LogLine& l : engine->log().since(0))
            if (l.level == sc::LogLevel::Warning) out.push_back(l.text);
        return out;
    }
};

// A higher score wins first, then the shorter time, and a tie in both keeps the run already there.
// offer() returns whether the new run was kept.
TEST_F(StoreFixture, TheBetterRunIsKeptAndAWorseOneReplacesNothing) {
    const game::RunKey key{false, 2, 4};
    game::RunStore store(dir.path() / "ghosts", engine->log());
    EXPECT_EQ(store.bestTrack(key), nullptr);
    EXPECT_TRUE(store.offer(sampleRun(key, 40, 500)));
    EXPECT_FALSE(store.offer(sampleRun(key, 30, 400))) << "a lower score, however fast";
    EXPECT_FALSE(store.offer(sampleRun(key, 45, 500))) << "the same score, slower";
    EXPECT_FALSE(store.offer(sampleRun(key, 40, 500))) << "a tie in both";
    // The file still holds the first run after three refused offers.
    EXPECT_EQ(game::readRunFile(dir.path() / "ghosts" / "arena-2-4.run").seconds, 40.0f);
    EXPECT_TRUE(store.offer(sampleRun(key, 39.5f, 500))) << "the same score, faster";
    // 900 beats 500 although 60 seconds is slower than 39.5.
    EXPECT_TRUE(store.offer(sampleRun(key, 60, 900))) << "a higher score, slower";
    // A fresh store reads what the last one kept.
    game::RunStore again(dir.path() / "ghosts", engine->log());
    // This store was offered nothing, so whatever it returns here came from the folder.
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
    // The two keys differ in the level number alone.
    const game::RunKey own{false, 4, 7}, swapped{false, 4, 7, 13};
    game::RunStore store(dir.path() / "ghosts", engine->log());
    ASSERT_TRUE(store.offer(sampleRun(own, 50, 100)));
    ASSERT_NE(store.bestTrack(swapped), nullptr) << "the layout's best stands in";
    EXPECT_EQ(store.bestTrack(swapped), store.bestTrack(own));
    // Under level 7's own key this run would win with 900 against 100, so a shared file would show
    // up in the next two checks.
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
    // The order matters: the tracks are asked for in this order and the log lines are checked by
    // index below.
    const std::vector<std::pair<game::RunKey, std::string>> files = {
        {{false, 1, 1}, flipped(good, 40)},
        {{false, 1, 2}, good.substr(0, good.size() / 2)},
        {{false, 1, 3}, otherVersion},
        {{false, 1, 4}, ""},
        {{false, 1, 5}, good},  // a sound file, but of level 1-1
    };
    for (const auto& [key, bytes] : files) std::ofstream(folder / *game::runFileName(key), std::ios::binary) << bytes;
    game::RunStore store(folder, engine->log());
    // Asking for the track is what reads the file and writes its log line.
    for (const auto& [key, bytes] : files) EXPECT_EQ(store.bestTrack(key), nullptr) << key.level;
    const std::vector<std::string> said = warnings();
    ASSERT_EQ(said.size(), files.size());
    // rfind with position 0 matches only at the start of the line.
    for (const std::string& line : said) EXPECT_EQ(line.rfind("ghost: ignored an unusable run file: ", 0), 0u) << line;
    EXPECT_NE(said[2].find("format version 9"), std::string::npos) << said[2];
    EXPECT_NE(said[3].find("empty"), std::string::npos) << said[3];
    EXPECT_NE(said[4].find("another level"), std::string::npos) << said[4];
    // Asked again: read once, said once.
    EXPECT_EQ(store.bestTrack({false, 1, 1}), nullptr);
    // The failure is remembered: the second question neither reads the file again nor adds a line.
    EXPECT_EQ(warnings().size(), files.size());
    // The next won run takes the place of the damaged one, however it compares.
    EXPECT_TRUE(store.offer(sampleRun({false, 1, 1}, 500, 0)));
    EXPECT_EQ(game::readRunFile(folder / "arena-1-1.run").seconds, 500.0f);
}

// The game itself with a damaged ghost of the level it plays: the level plays on, the
// damaged file is named in the log, and the won run takes its place.
TEST(DamagedGhost, TheLevelStillPlaysAndItsWonRunReplacesTheFile) {
    TempDir dir;
    // The path must match the name the store makes for this key, or the damaged file would never
    // be looked at.
    const std::filesystem::path file = dir.path() / "ghosts" / "arena-1-1.run";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "SCRUN\x01\x00 this is not what a run looks like";
    sc::test::RecordedLevel level({false, 1, 1}, dir.path());
    ASSERT_NE(level.host->runStore(), nullptr);
    // The host offers its run store to the game as the ghost source, so both are the same object.
    EXPECT_EQ(level.engine().service<game::GhostSource>(), level.host->runStore());
    // Asked before the level starts, so the file is read while it is still the damaged one.
    EXPECT_EQ(level.engine().service<game::GhostSource>()->bestTrack({false, 1, 1}), nullptr);
    ASSERT_TRUE(level.play());
    bool named = false;
    // A single line has to be a warning, carry the message and name the file; three separate lines
    // would not do.
    for (const sc::LogLine& l : level.engine().log().since(0))
        named |= l.level == sc::LogLevel::Warning && l.text.find("ghost: ignored an unusable run file") != std::string::npos &&
                 l.text.find("arena-1-1.run") != std::string::npos;
    EXPECT_TRUE(named);
    // Reading the file back without an exception shows that it was replaced by a sound one.
    const game::RunRecord kept = game::readRunFile(file);
    EXPECT_EQ(kept.key, (game::RunKey{false, 1, 1}));
    ASSERT_NE(level.host->runStore()->bestTrack({false, 1, 1}), nullptr);
}

// A run file is outside input: every field is checked against what the game can make, and
// one outside it is refused by name, with a valid checksum and all.
TEST(RunFile, AFieldOutsideWhatTheGameMakesIsRefusedByName) {
    // The broadphase counters a real level starts with.
    const std::vector<uint64_t> state{0, 1, 0, 10, 1, 0, 120, 118, 0x3f000000, 84, 3, 600, 17, 0xffffffff, 5, 0xffffffff};
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* field;  // as the message names it
        std::function<void(RunRecord&)> spoil;
    };
    // Where two fields depend on each other both are set, so that the named one is at fault: time
    // and fixedTime move to 1e18 together. The physics values are stored as whole numbers, some of
    // them the bits of a float: 0x7fc00000 is a NaN, where the good state has 0x3f000000, which is
    // 0.5. A rotation of four zeros has no length and so turns nothing. The scene mode5 exists but
    // does not belong to a key of mode 3.
    const Case cases[] = {
        {"physicsState[10] (clean-up id)", [&](RunRecord& r) { r.physicsState = state, r.physicsState[10] = 4294967295u; }},
        {"physicsState[0] (stage)", [&](RunRecord& r) { r.physicsState = state, r.physicsState[0] = 7; }},
        {"physicsState[8] (update ratio)", [&](RunRecord& r) { r.physicsState = state, r.physicsState[8] = 0x7fc00000; }},
        {"physicsState[13] (tree 0 look-ahead)", [&](RunRecord& r) { r.physicsState = state, r.physicsState[13] = 0x80000000u; }},
        {"physicsState (3 values)", [&](RunRecord& r) { r.physicsState = {1, 2, 3}; }},
        {"clockMillis", [](RunRecord& r) { r.clockMillis = 9'300'000'000'000; }},  // the year 2264
        {"clockMillis", [](RunRecord& r) { r.clockMillis = -1; }},
        {"time.timeScale", [](RunRecord& r) { r.time.timeScale = 1e30f; }},
        {"time.time", [](RunRecord& r) { r.time.time = 1e18, r.time.fixedTime = 1e18; }},
        {"time.fixedTime", [](RunRecord& r) { r.time.fixedTime = -1e300; }},
        {"time.fixedTime", [](RunRecord& r) { r.time.fixedTime = r.time.time - 5; }},
        {"time.deltaTime", [](RunRecord& r) { r.time.deltaTime = 40; }},
        {"time.unscaledDeltaTime", [inf](RunRecord& r) { r.time.unscaledDeltaTime = inf; }},
        {"time.frameCount", [](RunRecord& r) { r.time.frameCount = ~0ull; }},
        {"frames", [](RunRecord& r) { r.frames.assign(3'000'000, 1.0f / 60); }},
        {"frames (a frame's real time)", [](RunRecord& r) { r.frames[7] = -1; }},
        {"ticks", [](RunRecord& r) { r.ticks = 50'000'000; }},
        {"seconds", [](RunRecord& r) { r.seconds = -3; }},
        {"inputs.throttle", [](RunRecord& r) { r.inputs[1].throttle = 2; }},
        {"inputs.steer", [](RunRecord& r) { r.inputs[2].steer = std::nanf(""); }},
        {"inputs.brake", [](RunRecord& r) { r.inputs[2].brake = -1; }},
        {"ghost.position", [](RunRecord& r) { r.ghost.poses[3].position.y = 1e30f; }},
        {"ghost.rotation", [](RunRecord& r) { r.ghost.poses[3].rotation = {0, 0, 0, 0}; }},
        {"ghost.tick", [](RunRecord& r) { r.ghost.poses.push_back({100'000, {}, {0, 0, 0, 1}}); }},
        {"selected mode", [](RunRecord& r) { r.selectedMode = 9; }},
        {"selected level", [](RunRecord& r) { r.selectedLevel = -4; }},
        {"scene", [](RunRecord& r) { r.scene = "mode5"; }},
        {"a click lies after the run's last tick", [](RunRecord& r) { r.clicks[1].tick = 401; }},
    };
    // Shows first that the unspoiled state is accepted, so the physics cases fail for the one
    // value they change.
    RunRecord fine = sampleRun();
    fine.physicsState = state;
    EXPECT_NO_THROW(game::decodeRun(game::encodeRun(fine))) << "the game's own values pass";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        RunRecord r = sampleRun();
        c.spoil(r);
        try {
            game::decodeRun(game::encodeRun(r));
            ADD_FAILURE() << "accepted";
        } catch (const game::RunFileError& e) {
            // Different cases can share a field name, so this checks which field is blamed and not
            // which bound was broken.
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
}

// What stands in a run file's place may be no file at all: a folder, a pipe nobody writes
// to, a link to an endless device, a file far bigger than any run. Each is refused at once,
// by what it is, without being read.
TEST(RunFile, ANonFileInARunFilesPlaceIsRefusedWithoutBeingRead) {
    TempDir dir;
    const std::filesystem::path folder = dir.path() / "folder.run", pipe = dir.path() / "pipe.run",
                                link = dir.path() / "zero.run", huge = dir.path() / "huge.run";
    std::filesystem::create_directories(folder);
    // Opening a pipe for reading waits until someone opens it for writing. Nobody does here, so a
    // reader that opened it first would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // Reading this device never reaches an end, so a reader that followed the link would not stop.
    std::filesystem::create_symlink("/dev/zero", link);
    std::ofstream(huge, std::ios::binary) << game::encodeRun(sampleRun());
    // 65 MiB. The file begins with a sound run, so its size is the reason for the refusal.
    std::filesystem::resize_file(huge, 65ull << 20);  // sparse: nothing is written
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {folder, "is a folder, not a run file"},
        {pipe, "is not a regular file"},
        {link, "is a symbolic link, not a run file"},
        {huge, "more than a run file can be"},
    };
    for (const auto& [file, says] : cases) {
        try {
            game::readRunFile(file);
            ADD_FAILURE() << file << " was read";
        } catch (const game::RunFileError& e) {
            // The message starts with the full path, so a log line made from it tells which file
            // is meant.
            EXPECT_EQ(std::string(e.what()).rfind(file.string() + ": ", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

TEST_F(StoreFixture, TemporaryFilesOfCutShortWritesAreRemovedWhenTheStoreIsMade) {
    const std::filesystem::path folder = dir.path() / "ghosts";
    std::filesystem::create_directories(folder);
    // The form that is removed: a leading dot, a run file's name, then .tmp- and six characters.
    const std::vector<std::string> stale = {".arena-1-1.run.tmp-Ab12Cd", ".timed-20.run.tmp-zzzzzz"};
    // Near misses that must stay: a run file itself, a name that is no run's, an ending of five
    // characters, and one without the leading dot.
    const std::vector<std::string> kept = {"arena-1-1.run", "notes.tmp-Ab12Cd", ".arena-1-1.run.tmp-short",
                                           "arena-1-2.run.tmp-Ab12Cd"};
    for (const std::string& name : stale) std::ofstream(folder / name) << "half";
    for (const std::string& name : kept) std::ofstream(folder / name) << "mine";
    // Making the store is enough to clean the folder; no run has to be asked for or offered.
    game::RunStore store(folder, engine->log());
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    // The kept arena-1-1.run holds no real run, yet there is no warning, because nothing has asked
    // for that level's track.
    EXPECT_TRUE(warnings().empty());
}

// The game with a folder, a pipe or an endless link in place of the ghost of the level it
// plays: one log line, and the level plays and is won; its run takes the place where it can.
TEST(DamagedGhost, ANonFileInPlaceOfTheGhostIsIgnoredWithOneLineAndTheLevelPlays) {
    for (const char* kind : {"folder", "pipe", "link"}) {
        SCOPED_TRACE(kind);
        // A folder of its own for each kind, so that the run kept in one round is not found in the
        // next.
        TempDir dir;
        const std::filesystem::path file = dir.path() / "ghosts" / "arena-1-1.run";
        std::filesystem::create_directories(file.parent_path());
        if (std::string(kind) == "folder")
            std::filesystem::create_directories(file);
        else if (std::string(kind) == "pipe")
            ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
        else
            std::filesystem::create_symlink("/dev/zero", file);
        sc::test::RecordedLevel level({false, 1, 1}, dir.path());
        // The refused file is asked for here and the level is then played; the count below expects
        // one line for both together.
        EXPECT_EQ(level.engine().service<game::GhostSource>()->bestTrack({false, 1, 1}), nullptr);
        ASSERT_TRUE(level.play());
        int lines = 0;
        // Adds 1 for each line that names this very file, since a bool counts as 0 or 1.
        for (const sc::LogLine& l : level.engine().log().since(0))
            lines += l.text.find("ghost: ignored an unusable run file: " + file.string()) != std::string::npos;
        EXPECT_EQ(lines, 1);
        // A file cannot take the place of a folder, so that kind is left out. For the link,
        // success means that the link itself was replaced, because readRunFile() refuses symbolic
        // links.
        if (std::string(kind) != "folder") EXPECT_EQ(game::readRunFile(file).key, (game::RunKey{false, 1, 1}));
    }
}


}  // namespace
