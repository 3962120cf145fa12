// The stuntcar executable as a player or a script runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "prefs/temp_dir.hpp"
#include "run_process.hpp"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using sc::test::ProcessResult;

// googletest builds a new fixture object for each test, so each starts with its own temp
// directory. The runs within one test share it, which is how one process can find what an earlier
// one saved.
class Cli : public testing::Test {
protected:
    // Runs the real binary with no display and XDG_DATA_HOME inside the temp directory, so a
    // run that forgets --data-dir cannot touch the home directory.
    ProcessResult run(const Args& args, const std::string& input = {}, std::map<std::string, std::string> env = {}) {
        // emplace does not replace a key that is already there, so what a test passes in `env`
        // wins over these defaults: {"DISPLAY", ":42"} stays ":42". With operator[] the tests that
        // need a display would lose it.
        env.emplace("XDG_DATA_HOME", xdg_.string());
        env.emplace("DISPLAY", "");
        env.emplace("WAYLAND_DISPLAY", "");
        return sc::test::runProcess(STUNTCAR_EXE, args, input, env);
    }
    // Puts the option in front, since it has to come before a command such as prefs. The list is
    // taken by value, so the caller's own is left as it was.
    Args withData(Args args) {
        args.insert(args.begin(), {"--data-dir", data_.string()});
        return args;
    }

    // Must stay the first member: data_ and xdg_ are built from it, and members are initialised in
    // the order they are declared. Those two are only paths, with no folder made for them, so a
    // test can tell from their existence whether the program created one.
    sc::test::TempDir dir_;
    fs::path data_ = dir_ / "data";
    fs::path xdg_ = dir_ / "xdg";
};

TEST_F(Cli, VersionAndHelp) {
    ProcessResult version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    // The second line names the content folder the build tree's binary finds: the source data/.
    EXPECT_EQ(version.out, "stuntcar 0.1.0\ncontent: " + std::string(STUNTCAR_DATA_DIR) + "\n");

    ProcessResult help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.err, "");
    // Looks for the option names alone, so the help text around them can be reworded freely. A new
    // option is covered only once it is added to this list.
    for (const char* word : {"--version", "--help", "--data-dir DIR", "--headless", "--automation", "--scene NAME",
                             "--seed S", "--culture NAME", "--clock TIME", "--frames N", "--seconds S", "--scene-map",
                             "--autoplay", "--levels N", "--window WxH", "--fullscreen", "--frame-stats", "--no-touch-controls",
                             "prefs list", "prefs get KEY", "prefs set KEY INT", "prefs set-text KEY TEXT",
                             "prefs delete KEY", "prefs reset", "STUNTCAR_CONTENT_DIR"})
        EXPECT_NE(help.out.find(word), std::string::npos) << "--help does not mention " << word;
    EXPECT_EQ(run({"-h"}).out, help.out);
    EXPECT_FALSE(fs::exists(xdg_)) << "--help and --version open no store";
}

TEST_F(Cli, AMissingContentFolderIsAClearErrorThatWritesNothing) {
    const std::string nowhere = (dir_ / "no-content").string();
    // The data folder is still passed, so that the check below can show that the content is looked
    // for before any store is made.
    ProcessResult r = run(withData({"--headless", "--frames", "1"}), {}, {{"STUNTCAR_CONTENT_DIR", nowhere}});
    EXPECT_EQ(r.code, 1);
    // The message gives the folder and then the variable it came from, so that the user knows
    // which setting to change.
    EXPECT_NE(r.err.find(nowhere + " (STUNTCAR_CONTENT_DIR): no such folder"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(data_)) << "no saved settings are made without content";

    // Asking for the version succeeds even here and reports the missing content on its second
    // line, while starting the game ends with code 1.
    ProcessResult version = run({"--version"}, {}, {{"STUNTCAR_CONTENT_DIR", nowhere}});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "stuntcar 0.1.0\ncontent: not found\n");
}

TEST_F(Cli, BadOptionsAreUsageErrorsThatWriteNothing) {
    // Unknown options, missing or malformed values, and options that do not go together.
    // 18446744073709551616 is 2 to the power of 64, one more than a 64-bit unsigned seed can hold.
    // --frames and --seconds exclude each other because both set the length of the run.
    const Args cases[] = {
        withData({"--bogus"}),
        withData({"--seed"}),
        withData({"--seed", "abc"}),
        withData({"--seed", "-1"}),
        withData({"--seed", "18446744073709551616"}),
        withData({"--frames", "0"}),
        withData({"--frames", "1.5"}),
        withData({"--frames", "5x"}),
        withData({"--seconds", "nan"}),
        withData({"--seconds", "inf"}),
        withData({"--seconds", "-2"}),
        withData({"--seconds", ""}),
        // One number parser for every option: decimal only.
        withData({"--seconds", "0x10"}),
        withData({"--seconds", " 5"}),
        withData({"--seconds", "+5"}),
        withData({"--seed", "0x10"}),
        withData({"--frames", "0x10"}),
        withData({"--culture", "xx-YY"}),
        withData({"--scene", "Nowhere"}),
        withData({"--clock", "yesterday"}),
        withData({"--clock", "2024-13-01T00:00:00Z"}),
        withData({"--frames", "10", "--seconds", "1"}),
        withData({"--automation", "--frames", "5"}),
        withData({"--headless=yes"}),
        withData({"frobnicate"}),
        withData({"--seed", "5", "prefs", "list"}),
        withData({"--scene-map"}),
        withData({"prefs"}),
        withData({"prefs", "set", "TotalEarning", "12x"}),
        withData({"prefs", "get"}),
        withData({"--autoplay", "--levels", "0"}),
        withData({"--autoplay", "--levels", "two"}),
        withData({"--autoplay", "--levels"}),
        withData({"--autoplay", "--scene", "MainMenu"}),
        withData({"--autoplay", "--frames", "5"}),
        withData({"--autoplay", "--automation"}),
        withData({"--levels", "3", "--frames", "5"}),
        withData({"--levels", "3", "--automation"}),
        withData({"--levels", "3", "prefs", "list"}),
        withData({"--window", "800"}),
        withData({"--window", "100x100"}),
        withData({"--window", "1280x720x3"}),
        withData({"--window", "x720"}),
        withData({"--window"}),
        withData({"--headless", "--window", "1280x720"}),
        withData({"--headless", "--frame-stats"}),
        withData({"--headless", "--no-touch-controls"}),
        withData({"--frames", "5", "--fullscreen"}),
        withData({"--fullscreen=yes"}),
        withData({"--scene-map", "--frame-stats"}),
        withData({"--headless", "prefs", "set", "TotalEarning", "1"}),
        withData({"--developer", "prefs", "list"}),
        {"--headless", "prefs", "list"},
        {"--data-dir", ""},
        {"--data-dir"},
    };
    for (const Args& args : cases) {
        std::string shown;
        // Each argument is quoted, so that an empty one still shows up, as '', in the failure
        // message.
        for (const std::string& a : args) shown += " '" + a + "'";
        ProcessResult r = run(args);
        // Code 2 stands for a wrong command line; code 1, in the other tests, for a correct one
        // that could not be carried out.
        EXPECT_EQ(r.code, 2) << shown << "\n" << r.err;
        // Nothing may go to standard output, or a script reading it would take the error for a
        // result.
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err.find("stuntcar"), std::string::npos) << shown << ": the reason goes to stderr";
        // The folders are shared by all cases of the loop: once one case creates them, the cases
        // after it fail here too, so the first failure reported is the one to look at.
        EXPECT_FALSE(fs::exists(data_)) << shown << " created the data directory";
        EXPECT_FALSE(fs::exists(xdg_)) << shown << " created the default data directory";
    }
    EXPECT_NE(run({"--levels", "3", "--seconds", "1"}).err.find("--levels goes with --autoplay"), std::string::npos);
    EXPECT_NE(run({"--scene", "Nowhere"}).err.find("MainMenu"), std::string::npos) << "names the scenes there are";
    EXPECT_NE(run(withData({"--headless", "prefs", "list"})).err.find("prefs takes only --data-dir before it, not '--headless'"),
              std::string::npos);
}

TEST_F(Cli, ControlCharactersOfABadValueAreShownEscaped) {
    // A \x escape takes in all the hex digits that follow it, so the character after each \x1b
    // must not be one; here it is a bracket each time.
    for (const Args& args : {withData({"--seed", "1\x1b]0;owned\x07"}), withData({"--scene", "\x1b[2J"}),
                             withData({"prefs", "set", "k", "9\x1b[31m"})}) {
        const ProcessResult r = run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        // Four visible characters, a backslash and x1b, stand in for the one escape byte, which a
        // terminal would obey instead of showing.
        EXPECT_NE(r.err.find("\\x1b"), std::string::npos) << r.err;
    }
}

TEST_F(Cli, PrefsOnADataDirThatIsAFileFailsWithTheReason) {
    // A plain file stands where the data folder should be, so no store can be opened in it.
    std::ofstream(dir_ / "a-file") << "mine";
    for (const char* command : {"list", "reset"}) {
        const ProcessResult r = run({"--data-dir", (dir_ / "a-file").string(), "prefs", command});
        // Code 1 and not 2: the command line is correct, and it is the store that cannot be
        // opened. Listing and resetting are both tried, as neither may pass this over as an empty
        // store.
        EXPECT_EQ(r.code, 1) << command << ": " << r.out << r.err;
        EXPECT_NE(r.err.find((dir_ / "a-file").string()), std::string::npos) << r.err;
    }
}

TEST_F(Cli, PrefsWrittenByOneProcessAreReadByTheNext) {
    // Each run() is a process of its own, so a value can reach the next one only through the store
    // on disk.
    EXPECT_EQ(run(withData({"prefs", "set", "TotalEarning", "5000"})).code, 0);
    EXPECT_EQ(run(withData({"prefs", "set-text", "GameOver", "Level Complete"})).code, 0);

    ProcessResult get = run(withData({"prefs", "get", "TotalEarning"}));
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "5000\n");
    // One setting a line: key, type and value with tabs between. GameOver comes first although it
    // was stored second, so the list does not follow the order of writing.
    EXPECT_EQ(run(withData({"prefs", "list"})).out, "GameOver\ttext\tLevel Complete\nTotalEarning\tint\t5000\n");

    EXPECT_EQ(run(withData({"prefs", "delete", "TotalEarning"})).code, 0);
    ProcessResult absent = run(withData({"prefs", "get", "TotalEarning"}));
    // A key that is not there gives code 1 and no output, so a script can tell it from a stored 0
    // or an empty text.
    EXPECT_EQ(absent.code, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_EQ(run(withData({"prefs", "reset"})).code, 0);
    EXPECT_EQ(run(withData({"prefs", "list"})).out, "");

    // Run without withData(), so the store goes to its default place, which run() has moved into
    // the temp directory.
    EXPECT_EQ(run({"prefs", "set", "sound", "1"}).code, 0);
    EXPECT_TRUE(fs::exists(xdg_ / "stuntcar" / "prefs.sqlite3")) << "without --data-dir: $XDG_DATA_HOME/stuntcar";
}

// The options are saved settings like the others: listed, and one stored out of range is
// told once as the game starts and replaced by its default.
TEST_F(Cli, AnOptionStoredOutOfRangeIsToldOnceAndReplacedByItsDefault) {
    // The prefs command stores the 250 without complaint; the range is checked when the game
    // starts.
    EXPECT_EQ(run(withData({"prefs", "set", "Options.Sound.Master", "250"})).code, 0);
    const Args start = withData({"--headless", "--frames", "2", "--scene", "MainMenu"});
    ProcessResult first = run(start);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.err.find("stuntcar: warning: options: Options.Sound.Master holds 250, expected 0 to 100: the default "
                             "100 is used\n"),
              std::string::npos)
        << first.err;
    // The same command again: the first run wrote the default back to the store, so there is
    // nothing left to warn about. The list below shows the 100 as a saved value, not just one used
    // in memory.
    ProcessResult second = run(start);
    EXPECT_EQ(second.err.find("Options.Sound.Master"), std::string::npos) << "told once: " << second.err;
    EXPECT_NE(run(withData({"prefs", "list"})).out.find("Options.Sound.Master\tint\t100\n"), std::string::npos);
}

TEST_F(Cli, AHeadlessRunSaysWhatItDid) {
    struct Case {
        Args args;
        std::map<std::string, std::string> env;
        std::vector<std::string> out;
        // Text expected on standard error; when empty, the run must not say that it is running
        // headless, because the caller asked for that.
        std::string note;
    };
    // The game steps 60 frames a second: 30 frames make 0.500 s, and 1 second makes 60 frames. The
    // number after a scene is its index, and the line break after "Boot (0)" shows that no other
    // scene was reached. The last two cases leave out --headless, first without a display and then
    // with one, and get different notes.
    const Case cases[] = {
        {withData({"--headless", "--frames", "30"}), {}, {"frames: 30\n", "scenes visited: Boot (0)\n", "0.500 s real"}, ""},
        {withData({"--headless", "--seconds", "1"}), {}, {"frames: 60\n", "1.000 s real"}, ""},
        {withData({"--headless", "--frames", "2", "--scene", "MainMenu", "--seed", "9", "--culture", "de-DE"}),
         {},
         {"scenes visited: MainMenu (2)\n", "frames: 2\n"},
         ""},
        {withData({"--frames", "1"}), {}, {"frames: 1\n"}, "no display: running headless"},
        {withData({"--frames", "1"}), {{"DISPLAY", ":42"}}, {"frames: 1\n"}, "--frames and --seconds run headless"},
    };
    for (const Case& c : cases) {
        ProcessResult r = run(c.args, {}, c.env);
        EXPECT_EQ(r.code, 0) << r.err;
        for (const std::string& text : c.out) EXPECT_NE(r.out.find(text), std::string::npos) << text << " in\n" << r.out;
        // These lines are looked for in each case by their label, as the wall time changes from
        // run to run.
        for (const char* line : {"wall time: ", "simulated time: ", "log: "})
            EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        if (c.note.empty())
            EXPECT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
        else
            EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    }
    EXPECT_TRUE(fs::exists(data_ / "prefs.sqlite3")) << "the game opens its store in --data-dir";
}

TEST_F(Cli, AutomationSessionOverStandardInput) {
    // Ten lines for eight replies: the blank one is skipped, and the request after quit is not
    // answered. The line that is not JSON and the tap on a missing path come in the middle, to
    // show that an error does not end the session.
    const std::string requests =
        "{\"cmd\":\"scene\",\"id\":1}\n"
        "{\"cmd\":\"clock\",\"id\":2}\n"
        "{\"cmd\":\"prefs.set\",\"key\":\"TotalEarning\",\"value\":1800,\"id\":3}\n"
        "not json\n"
        "\n"
        "{\"cmd\":\"advance\",\"seconds\":0.5,\"id\":4}\n"
        "{\"cmd\":\"tap\",\"path\":\"Nope/Button\",\"id\":5}\n"
        "{\"cmd\":\"load\",\"scene\":\"MainMenu\",\"id\":6}\n"
        "{\"cmd\":\"quit\",\"id\":7}\n"
        "{\"cmd\":\"scene\",\"id\":8}\n";
    // The fixed clock makes the reply to the clock request exact; on the machine's time it could
    // not be compared.
    ProcessResult r = run(withData({"--headless", "--automation", "--clock", "2024-06-15T15:04:05Z"}), requests);
    ASSERT_EQ(r.code, 0) << r.err;

    std::vector<nlohmann::json> replies;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // With the last argument false a bad line yields a discarded value instead of an
        // exception, so the assertion below can print the line that caused it.
        nlohmann::json reply = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(reply.is_discarded()) << "not JSON on stdout: " << line;
        replies.push_back(reply);
    }
    // Must hold before the replies are read by index; it is an ASSERT so that a short list ends
    // the test here.
    ASSERT_EQ(replies.size(), 8u) << "one reply per request, none for the blank line, none after quit:\n" << r.out;
    EXPECT_EQ(replies[0]["scene"], "Boot");
    EXPECT_EQ(replies[0]["index"], 0) << "a session starts on the boot scene";
    EXPECT_EQ(replies[1]["utc"], "2024-06-15T15:04:05Z");
    EXPECT_EQ(replies[1]["fake"], true);
    EXPECT_EQ(replies[2]["ok"], true);
    EXPECT_EQ(replies[3]["ok"], false);
    // A line that cannot be read has no id to send back. A request that was read but failed, such
    // as the tap, does return its own.
    EXPECT_FALSE(replies[3].contains("id"));
    // Half a second at 60 frames a second.
    EXPECT_EQ(replies[4]["frames"], 30);
    EXPECT_EQ(replies[5]["ok"], false);
    EXPECT_EQ(replies[5]["id"], 5);
    EXPECT_EQ(replies[6]["scene"], "MainMenu");
    EXPECT_EQ(replies[7]["id"], 7);
    EXPECT_EQ(replies[7]["ok"], true);

    // Read back by another process after the session has ended, so the value must have reached the
    // disk.
    EXPECT_EQ(run(withData({"prefs", "get", "TotalEarning"})).out, "1800\n") << "the session wrote the real store";

    ProcessResult onMenu = run(withData({"--headless", "--automation", "--scene", "MainMenu"}), "{\"cmd\":\"scene\"}\n");
    // This parse throws on text left over after the first JSON value, so it also requires that the
    // one request got exactly one reply.
    EXPECT_EQ(nlohmann::json::parse(onMenu.out)["scene"], "MainMenu") << onMenu.err;
}

TEST_F(Cli, AutoplayPlaysACampaignAndSummarisesIt) {
    ProcessResult r = run(withData({"--autoplay", "--levels", "1", "--seed", "3"}));
    ASSERT_EQ(r.code, 0) << r.err;
    // 700 coins are the daily 100 and the 600 of one win; nothing is spent, as the cheapest next
    // car costs 3000.
    for (const char* line : {"autoplay: 1 level run, 1 of 65 levels won\n", "mode 1: 1 won, 0 lost\n",
                             "coins: 700 earned, 0 spent, 700 now (from 0)\n",
                             "daily rewards: 1 claimed (Got 100 Gold)\n", "wall time: ", "peak memory: "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    // Progress and notices go to standard error and the summary to standard output, so a script
    // can read the result without them.
    EXPECT_NE(r.err.find("autoplay: 1/1 played, mode 1 level 1 won in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no display: the game plays itself"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << "standard error is a pipe here: no bar drawn in place";
    // The win is in the store: the highest open level of mode 1 has gone from 1 to 2.
    EXPECT_EQ(run(withData({"prefs", "get", "UnlockedLevel1"})).out, "2\n") << "it played on the store of --data-dir";

    // Without a display and without a length or a session, the game plays itself, on fresh
    // in-memory settings: the player's own store is not touched.
    ProcessResult byDefault = run({"--levels", "1"});
    // Here --levels is accepted without --autoplay, since having no display already makes the game
    // play itself.
    EXPECT_EQ(byDefault.code, 0) << byDefault.err;
    EXPECT_NE(byDefault.out.find("autoplay: 1 level run"), std::string::npos) << byDefault.out;
    EXPECT_FALSE(fs::exists(xdg_)) << "no store was opened";

    // With a display it is a plain run in a window, where --levels has no place.
    ProcessResult onDisplay = run({"--levels", "1"}, {}, {{"DISPLAY", ":42"}});
    // The same arguments as just above; only DISPLAY differs, and that alone turns them into a
    // usage error.
    EXPECT_EQ(onDisplay.code, 2);
    EXPECT_NE(onDisplay.err.find("--levels goes with --autoplay"), std::string::npos) << onDisplay.err;
}

TEST_F(Cli, SceneMapListsEveryScene) {
    ProcessResult r = run({"--scene-map"});
    EXPECT_EQ(r.code, 0) << r.err;
    // rfind with position 0 checks the start of the text, so nothing may be printed ahead of the
    // title.
    EXPECT_EQ(r.out.rfind("# Scene map\n", 0), 0u);
    // The line breaks on both sides make each heading match a whole line. The numbers are the
    // scene indices that a headless run prints after the names, such as MainMenu (2).
    for (const char* heading : {"\n## 0 Boot\n", "\n## 1 Splash\n", "\n## 2 MainMenu\n", "\n## 9 Home\n"})
        EXPECT_NE(r.out.find(heading), std::string::npos) << heading;
    EXPECT_FALSE(fs::exists(xdg_)) << "the map is built on in-memory settings";
}

}  // namespace
