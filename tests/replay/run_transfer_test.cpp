// Shared runs: `--export-run` writes the player's best, `--import-run` makes a shared one the
// ghost to race without touching the player's own best, and the ghost shows whose it is.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "../app/run_process.hpp"
#include "prefs/temp_dir.hpp"
#include "replay/run_file.hpp"
#include "replay/run_store.hpp"
#include "replay_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using sc::test::TempDir;

// The tests only read or copy from this folder; whatever they write goes under the temporary
// folder of the fixture.
const fs::path kGhosts = fs::path(STUNTCAR_DATA_DIR) / "ghosts";

// Binary mode keeps the bytes exact on every platform. A file that cannot be opened gives an empty
// string instead of an error, so comparing a missing file with a non-empty one fails.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class RunTransfer : public testing::Test {
protected:
    // Starts the real executable as a child process. XDG_DATA_HOME points into the temporary
    // folder and both display variables are blanked, so neither the user's own data nor a desktop
    // session takes part.
    sc::test::ProcessResult run(const std::vector<std::string>& args) {
        return sc::test::runProcess(STUNTCAR_EXE, args, {},
                                    {{"XDG_DATA_HOME", (dir.path() / "xdg").string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    }
    // Every file under the data folder and its bytes.
    std::map<std::string, std::string> contents() {
        std::map<std::string, std::string> out;
        // The iterator throws when the data folder does not exist, so something has to be kept
        // there before this is called.
        for (const auto& e : fs::recursive_directory_iterator(data))
            if (e.is_regular_file()) out[e.path().string()] = bytesOf(e.path());
        return out;
    }
    // The player's own best of level 1-1: the author run, a little slower.
    void keepOwnBest() {
        game::RunRecord own = game::readRunFile(kGhosts / "arena-1-1.run");
        // One second slower than the author run, so a shared copy of that run beats it: 9.98 s
        // against 10.98 s.
        own.seconds += 1;
        game::writeRunFile(data / "ghosts" / "arena-1-1.run", own);
    }
    // Has to stay declared before data, whose initialiser calls dir.path(); members are
    // initialised in declaration order.
    TempDir dir;
    fs::path data = dir.path() / "data";
};

TEST_F(RunTransfer, AnImportedRunIsTheGhostToRaceAndThePlayersOwnBestIsUntouched) {
    keepOwnBest();
    // The file name without its extension becomes the name shown for the ghost, here with a space
    // and an apostrophe in it.
    const fs::path shared = dir.path() / "friend's lap.run";
    fs::copy_file(kGhosts / "arena-1-1.run", shared);
    const auto before = contents();

    const auto r = run({"--data-dir", data.string(), "--import-run", shared.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "imported " + shared.string() + " as the ghost of level 1-1 (0:09.98, shown as 'friend's lap')\n");
    // Walks only the files that were there before the import, so the newly added imported file
    // does not count as a change.
    for (const auto& [file, bytes] : before) EXPECT_EQ(bytesOf(file), bytes) << file << " changed";
    EXPECT_EQ(bytesOf(data / "ghosts" / "imported" / "arena-1-1.run"), bytesOf(shared));

    sc::Log log;
    game::RunStore store(data / "ghosts", log);
    ASSERT_NE(store.best({false, 1, 1}), nullptr);
    EXPECT_FLOAT_EQ(store.best({false, 1, 1})->seconds, game::readRunFile(shared).seconds + 1) << "the own best stays";
    // Compares addresses: the track to race must be the imported run's own ghost, not merely one
    // with equal contents.
    EXPECT_EQ(store.bestTrack({false, 1, 1}), &store.imported({false, 1, 1})->ghost);
    EXPECT_EQ(store.ghostName({false, 1, 1}), "friend's lap");
    EXPECT_EQ(store.ghostName({false, 1, 2}), "");

    // A won run afterwards goes to the player's own file, never the imported one.
    game::RunRecord faster = game::readRunFile(shared);
    // At about 9.48 s this beats the own best of 10.98 s and the imported 9.98 s alike.
    faster.seconds -= 0.5f;
    EXPECT_TRUE(store.offer(faster));
    EXPECT_EQ(bytesOf(data / "ghosts" / "imported" / "arena-1-1.run"), bytesOf(shared));
}

TEST_F(RunTransfer, TheLevelShowsWhoseGhostItRaces) {
    const fs::path shared = dir.path() / "rival.run";
    fs::copy_file(kGhosts / "arena-1-1.run", shared);
    // No own best is kept in this test, so the imported run is the only one in the data folder.
    ASSERT_EQ(run({"--data-dir", data.string(), "--import-run", shared.string()}).code, 0);
    sc::test::RecordedLevel level({false, 1, 1}, data);
    level.host->start();
    level.engine().frame();
    level.engine().frame();
    ASSERT_TRUE(level.visible("Canvas/HUD/GhostName"));
    EXPECT_EQ(level.engine().find("Canvas/HUD/GhostName")->get<sc::Text>()->text, "GHOST  rival");
    EXPECT_TRUE(level.visible("GhostCar"));
}

TEST_F(RunTransfer, ExportWritesThePlayersBestAndSaysWhenThereIsNone) {
    keepOwnBest();
    const fs::path out = dir.path() / "mine.run";
    const auto r = run({"--data-dir", data.string(), "--export-run", "1-1", out.string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(bytesOf(out), bytesOf(data / "ghosts" / "arena-1-1.run"));
    EXPECT_EQ(r.out, "exported the best run of level 1-1 (0:10.98) to " + out.string() + "\n");

    // A well-formed level with no kept run exits with 1, while the malformed requests in the next
    // test exit with 2.
    const auto none = run({"--data-dir", data.string(), "--export-run", "timed-7", out.string()});
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("no run of timed level 7 is kept in " + (data / "ghosts").string()), std::string::npos)
        << none.err;
}

TEST_F(RunTransfer, BadLevelsAndFilesAreRefusedAndNothingIsWritten) {
    const fs::path damaged = dir.path() / "damaged.run";
    // Just six bytes, so the file ends right after its opening. The temporary stream closes at the
    // end of the statement, which puts the bytes on disk before the child process reads them.
    std::ofstream(damaged, std::ios::binary) << "SCRUN\x03";
    const fs::path old = dir.path() / "old.run";
    std::ofstream(old, std::ios::binary) << game::encodeRun(game::readRunFile(kGhosts / "arena-2-3.run"), 2);
    const fs::path other = dir.path() / "other.run";
    game::RunRecord moved = game::readRunFile(kGhosts / "arena-3-10.run");
    // Dereferencing needs the run to carry a hash; adding one guarantees a mismatch with the level
    // while the rest of the run stays intact.
    moved.contentHash = *moved.contentHash + 1;
    std::ofstream(other, std::ios::binary) << game::encodeRun(moved);
    // The args follow --data-dir on the command line, and says is a fragment expected somewhere in
    // the error output. Each case needs at least two args, because the second labels a failure.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--export-run", "6-1", "x.run"}, 2, "--export-run takes a level like 3-10"},
        {{"--export-run", "1-16", "x.run"}, 2, "not '1-16'"},
        {{"--export-run", "timed-0", "x.run"}, 2, "not 'timed-0'"},
        {{"--export-run", "1-1"}, 2, "needs a file to write after the level"},
        {{"--import-run", damaged.string()}, 2, "cannot import: " + damaged.string() + ": "},
        {{"--import-run", old.string()}, 2, "carries no record of what it was driven on"},
        {{"--import-run", other.string()}, 2, "this run was driven on another version of level 3-10"},
        {{"--import-run", other.string(), "--seed", "3"}, 2, "takes only --data-dir"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data-dir", data.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = run(args);
        EXPECT_EQ(r.code, c.code) << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Checked once after all the cases, so a single refused import that still created the folder
    // would fail here.
    EXPECT_FALSE(fs::exists(data / "ghosts" / "imported"));
}

}  // namespace
