// `stuntcar --replay` and `--autoplay --save-ghosts` through the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "../app/run_process.hpp"
#include "prefs/temp_dir.hpp"
#include "replay/run_file.hpp"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

using sc::test::TempDir;

// Each test gets a fresh temporary folder. `data` is only a path at first: either the program
// creates it or the test does.
class ReplayCli : public testing::Test {
protected:
    // The data home points into the temporary folder, so a run without --data-dir stays away from
    // the user's own files. The empty display variables leave the program no X11 or Wayland
    // display to open.
    sc::test::ProcessResult run(const Args& args) {
        return sc::test::runProcess(STUNTCAR_EXE, args, {},
                                    {{"XDG_DATA_HOME", (dir.path() / "xdg").string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    }
    // Every file under the data folder and its bytes.
    std::map<std::string, std::string> contents() {
        // Keyed by path, so two snapshots compare equal whatever order the folder is walked in. A
        // file added, removed or changed makes them differ.
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(data)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            out[e.path().string()] = bytes.str();
        }
        return out;
    }
    // Must stay above `data`, which is built from it: members are initialised in the order they
    // are declared.
    TempDir dir;
    fs::path data = dir.path() / "data";
};

// The campaign keeps its runs as ghosts; each replays exactly, and a replay leaves every file
// of the data folder (the saved settings among them) as it was.
TEST_F(ReplayCli, SavedGhostsReplayAndTheReplayWritesNothing) {
    const auto played = run({"--headless", "--autoplay", "--levels", "2", "--save-ghosts", "--data-dir", data.string()});
    ASSERT_EQ(played.code, 0) << played.err;
    EXPECT_NE(played.out.find("ghosts: 2 runs kept in " + (data / "ghosts").string()), std::string::npos) << played.out;
    const fs::path ghost = data / "ghosts" / "arena-1-1.run";
    ASSERT_TRUE(fs::exists(ghost));
    ASSERT_TRUE(fs::exists(data / "ghosts" / "arena-1-2.run"));
    // Taken after the campaign has written its files and before the replay, so a difference can
    // only come from the replay.
    const auto before = contents();
    const auto replayed = run({"--data-dir", data.string(), "--replay", ghost.string(), "--headless", "--verify"});
    EXPECT_EQ(replayed.code, 0) << replayed.err;
    const game::RunRecord r = game::readRunFile(ghost);
    // There are 50 ticks a second and the division drops the rest: 1234 ticks are reported as 24 s
    // and 24 checks, one for each whole second.
    const int seconds = static_cast<int>(r.ticks / 50);
    EXPECT_EQ(replayed.out, "replay verified: " + std::to_string(seconds) + " s, " + std::to_string(seconds) + " checks\n");
    EXPECT_EQ(contents(), before);
    // Without --save-ghosts the campaign keeps nothing.
    TempDir other;
    // A folder of its own, as the ghosts of the first campaign are still in `data`.
    const auto plain = run({"--headless", "--autoplay", "--levels", "1", "--data-dir", other.path().string()});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_FALSE(fs::exists(other.path() / "ghosts"));
    EXPECT_EQ(plain.out.find("ghosts:"), std::string::npos);
}

TEST_F(ReplayCli, ARunThatDiffersNamesTheFirstSecondAndExitsOne) {
    ASSERT_EQ(run({"--headless", "--autoplay", "--levels", "1", "--save-ghosts", "--data-dir", data.string()}).code, 0);
    const fs::path ghost = data / "ghosts" / "arena-1-1.run";
    game::RunRecord r = game::readRunFile(ghost);
    // Full throttle from tick 300 on (second 7): still a sound file, but not what was played.
    r.inputs.erase(std::remove_if(r.inputs.begin(), r.inputs.end(), [](const auto& in) { return in.tick >= 300; }),
                   r.inputs.end());
    // Goes in last, which keeps the inputs in tick order, since those left are all below 300. Tick
    // 300 is the end of second 6 at 50 ticks a second, so second 7 is the first whose state can
    // differ.
    r.inputs.push_back({300, 1, 0, 0, 1});
    // Written by the program's own writer, so the file still reads well and the replay gets as far
    // as comparing states.
    game::writeRunFile(ghost, r);
    const auto replayed = run({"--replay", ghost.string(), "--headless", "--verify"});
    // 1 means that the replay ran and differed; a file that cannot be replayed gives 2.
    EXPECT_EQ(replayed.code, 1);
    EXPECT_EQ(replayed.err, "stuntcar: replay differs: the world's state after second 7 is not the recorded one\n");
}

TEST_F(ReplayCli, AFileItCannotReadExitsTwoNamingTheFault) {
    // An output stream does not create folders, and no program has run in this test to make this
    // one.
    fs::create_directories(data);
    const fs::path damaged = data / "damaged.run";
    // Six bytes, as the stream stops before the literal's closing zero.
    std::ofstream(damaged, std::ios::binary) << "SCRUN\x01";
    const fs::path empty = data / "empty.run";
    std::ofstream{empty};
    struct Case {
        fs::path file;
        std::string says;
    };
    // Not files at all: a folder, a pipe nobody writes to (never waited on), an endless link.
    const fs::path folder = data / "folder.run", pipe = data / "pipe.run", link = data / "zero.run";
    fs::create_directories(folder);
    // Opening a pipe to read normally waits for a writer. A program that did so before looking at
    // the file's type would hang here instead of failing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", link);
    for (const Case& c : {Case{damaged, "cut short"}, Case{empty, "the file is empty"},
                          Case{data / "missing.run", "cannot be opened: No such file or directory"},
                          Case{folder, "is a folder"}, Case{data, "is a folder"}, Case{pipe, "not a regular file"},
                          Case{link, "symbolic link"}}) {
        const auto r = run({"--replay", c.file.string(), "--verify"});
        EXPECT_EQ(r.code, 2) << c.file;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the program's name and the file's path.
        EXPECT_EQ(r.err.rfind("stuntcar: cannot replay: " + c.file.string() + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Standard output stays empty, so a script reading it never takes a fault for a result.
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(ReplayCli, OptionsThatDoNotGoWithAReplayAreRefused) {
    // No x.run exists, yet the message expected is about the options, so they have to be checked
    // before the file is opened.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{"--verify"}, "--verify goes with --replay FILE"},
        {{"--save-ghosts", "--frames", "1"}, "--save-ghosts goes with --autoplay"},
        {{"--replay", "x.run", "--seed", "3"}, "--replay takes its level, car, seed and clock from the run file"},
        {{"--replay", "x.run", "--autoplay"}, "cannot be used together"},
        {{"--replay", "x.run", "--verify", "--window", "800x600"}, "do not go with --verify"},
        {{"--replay", ""}, "--replay needs a run file"},
    };
    for (const auto& [args, says] : cases) {
        const auto r = run(args);
        // An unreadable file exits with 2 as well, so the text checked next is what tells the two
        // apart.
        EXPECT_EQ(r.code, 2) << args[0];
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }
}

}  // namespace
