// `stuntcar --play-level FILE --headless` through the real binary: the autopilot drives the
// file and the exit status says how it went; `--edit` and `--play-level` refuse what they
// cannot go with before anything is opened.
#include <gtest/gtest.h>

#include <string>

#include "app/run_process.hpp"
#include "editor/level_edits.hpp"
#include "editor/user_level.hpp"
#include "prefs/temp_dir.hpp"

namespace {

using sc::test::TempDir;

// Empty display variables leave the program no screen to open a window on. HOME is the test's own
// directory and XDG_DATA_HOME is empty, which by the XDG convention means the default under HOME,
// so player data would show up as .local in that directory.
std::map<std::string, std::string> headlessEnv(const TempDir& home) {
    return {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"HOME", home.path().string()}, {"XDG_DATA_HOME", ""},
            {"STUNTCAR_CONTENT_DIR", STUNTCAR_DATA_DIR}};
}

game::UserLevel finishable() {
    game::UserLevel l = game::starterLevel();
    const auto jump = game::makeJump();
    l.pieces.insert(l.pieces.begin() + 1, jump.begin(), jump.end());
    return l;
}

TEST(PlayLevelCommand, SaysWhetherAndInWhatTimeTheAutopilotFinishedInItsExitStatus) {
    TempDir dir;
    // Exit status 0 means finished, 1 driven but not finished, 2 not played at all. An empty out
    // or err matches whatever was printed.
    struct Case {
        const char* name;
        std::string text;
        int code;
        const char* out;  // the start of standard output
        const char* err;  // in standard error
    };
    game::UserLevel tooShort = finishable();
    tooShort.kind = game::LevelKind::Timed;
    tooShort.levelTime = 10;
    tooShort.pieces.insert(tooShort.pieces.begin() + 1, *game::makePiece("straight"));
    // The new piece lies between the start and the ramp. With 400 of road to cover in a levelTime
    // of 10, the level is valid but time runs out, which gives status 1 and not 2.
    tooShort.pieces[1].shape = game::StraightDef{400};
    game::UserLevel noFinish = finishable();
    noFinish.pieces.pop_back();
    std::string badNumber = game::userLevelText(finishable());
    // The 11 characters replaced are the text "length":60 with its quotes. The first match belongs
    // to the first piece, hence pieces[0].length in the message. If the writer's spacing or the
    // starter's length changed, find would return npos and replace would throw.
    badNumber.replace(badNumber.find("\"length\":60"), 11, "\"length\":\"far\"");
    const Case cases[] = {
        {"finished", game::userLevelText(finishable()), 0, "finished in ", ""},
        {"time up", game::userLevelText(tooShort), 1, "not finished: time up", ""},
        {"no finish", game::userLevelText(noFinish), 2, "", ":9: pieces: the level has no finish"},
        {"a bad number", badNumber, 2, "", ":10: pieces[0].length: expected a number"},
        {"not JSON", "{ \"name\": \"x\",\n  \"pieces\": [\n", 2, "", ":3: is not valid JSON"},
    };
    for (const Case& c : cases) {
        const auto file = dir / "level.json";
        sc::test::writeFile(file, c.text);
        const auto r = sc::test::runProcess(STUNTCAR_EXE, {"--play-level", file.string(), "--headless"}, "",
                                            headlessEnv(dir));
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.out << r.err;
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix.
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << c.name << ": " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        if (c.code == 2) {
            EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.name << ": the file is named";
        }
    }
    const auto missing = sc::test::runProcess(STUNTCAR_EXE, {"--play-level", (dir / "nope.json").string(), "--headless"},
                                              "", headlessEnv(dir));
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("does not exist"), std::string::npos) << missing.err;
    // All the runs above shared this home directory, so the check covers finished, unfinished and
    // refused plays alike.
    EXPECT_FALSE(std::filesystem::exists(dir / ".local")) << "a headless play writes nothing of the player's";
}

TEST(PlayLevelCommand, OptionsThatDoNotGoWithItAreUsageErrors) {
    TempDir dir;
    // No a.json is ever written here. The answer must still be the usage text and not a missing
    // file, which shows that the options are judged before the file is opened.
    const std::vector<std::vector<std::string>> refused = {
        {"--play-level"},
        {"--play-level", ""},
        {"--play-level", "a.json", "--scene", "MainMenu"},
        {"--play-level", "a.json", "--autoplay"},
        {"--edit", "--play-level", "a.json"},
        {"--edit", "--headless"},
        {"--edit=", "x"},
    };
    for (const auto& args : refused) {
        const auto r = sc::test::runProcess(STUNTCAR_EXE, args, "", headlessEnv(dir));
        std::string words;
        // The quotes make an empty argument visible in a failure message.
        for (const auto& a : args) words += "'" + a + "' ";
        EXPECT_EQ(r.code, 2) << words << r.err;
        EXPECT_NE(r.err.find("usage"), std::string::npos) << words << r.err;
    }
    const auto help = sc::test::runProcess(STUNTCAR_EXE, {"--help"}, "", headlessEnv(dir));
    EXPECT_NE(help.out.find("--play-level FILE"), std::string::npos);
    EXPECT_NE(help.out.find("--edit [FILE]"), std::string::npos);
}

}  // namespace
