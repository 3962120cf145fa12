// `stuntcar prefs ...`: the tool that inspects and edits the saved settings.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/sqlite_prefs.hpp"
#include "prefs_command.hpp"
#include "temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using sc::PrefEntry;
using namespace std::string_literals;

// What one run of the command produced. The tests expect code 0 for success, 1 for an absent key
// or an unusable store, and 2 for a usage error.
struct Result {
    int code;
    std::string out;
    std::string err;
};

class PrefsCommand : public testing::Test {
protected:
    Result run(const Args& args) { return runIn(dataDir_, args); }
    // Calls the command inside the test process with string streams, so normal output and error
    // text can be checked apart. The directory is a parameter because some tests need one that is
    // missing or is really a file.
    static Result runIn(const fs::path& dataDir, const Args& args) {
        std::ostringstream out;
        std::ostringstream err;
        const int code = runPrefsCommand(args, dataDir, out, err);
        return {code, out.str(), err.str()};
    }
    // Reads the file through a separate, short-lived store and not through the command, so a
    // mistake shared by the tool's writing and reading would still show.
    std::vector<PrefEntry> stored() { return sc::SqlitePrefs(file_).entries(); }

    // Declared first because the two paths below are built from it, in order of declaration.
    sc::test::TempDir dir_;
    fs::path dataDir_ = dir_ / "data";
    fs::path file_ = dataDir_ / "prefs.sqlite3";
};

TEST_F(PrefsCommand, EachSubcommandDoesWhatItSays) {
    EXPECT_EQ(run({"set", "TotalEarning", "1800"}).code, 0);
    EXPECT_EQ(run({"set-text", "GameOver", "LevelComplete"}).code, 0);
    EXPECT_EQ(run({"set", "sound", "1"}).code, 0);
    // Entries come in key order with capitals before small letters, not in the order written:
    // TotalEarning was set first but stands second. The s suffix makes the value a std::string.
    EXPECT_EQ(stored(), (std::vector<PrefEntry>{{"GameOver", "LevelComplete"s}, {"TotalEarning", 1800}, {"sound", 1}}))
        << "the game's own store reads what the tool wrote";

    Result get = run({"get", "TotalEarning"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "1800\n");
    EXPECT_EQ(run({"get", "GameOver"}).out, "LevelComplete\n");

    Result list = run({"list"});
    EXPECT_EQ(list.code, 0);
    // Each line holds the key, the kind and the value, separated by tabs.
    EXPECT_EQ(list.out, "GameOver\ttext\tLevelComplete\nTotalEarning\tint\t1800\nsound\tint\t1\n");
    EXPECT_EQ(list.err, "");

    // Writing a text under a key that held an integer replaces both value and kind; the earlier
    // 1800 must not survive beside it.
    EXPECT_EQ(run({"set-text", "TotalEarning", "lots"}).code, 0);
    EXPECT_EQ(run({"get", "TotalEarning"}).out, "lots\n") << "a key holds one value of one kind";

    EXPECT_EQ(run({"delete", "sound"}).code, 0);
    EXPECT_EQ(run({"delete", "sound"}).code, 0) << "deleting an absent key is not an error";
    Result absent = run({"get", "sound"});
    // An absent key is told apart by the exit code and a message on the error stream. Standard
    // output stays empty, so a script cannot take the message for a value.
    EXPECT_EQ(absent.code, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_NE(absent.err.find("'sound'"), std::string::npos) << absent.err;

    EXPECT_EQ(run({"reset"}).code, 0);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(run({"list"}).out, "");
}

TEST_F(PrefsCommand, SetTakesEvery32BitIntegerExactly) {
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit int,
    // and the minus sign is not part of the literal. Leading zeros are still decimal: "007" is 7.
    const std::pair<const char*, int32_t> cases[] = {
        {"0", 0}, {"-1", -1}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"007", 7}, {"-0", 0},
    };
    for (const auto& [word, value] : cases) {
        SCOPED_TRACE(word);
        ASSERT_EQ(run({"set", "n", word}).code, 0);
        EXPECT_EQ(sc::SqlitePrefs(file_).getInt("n"), value);
    }
}

TEST_F(PrefsCommand, BadCommandsAreUsageErrorsThatTouchNothing) {
    // The number cases cover empty text, trailing characters, spaces, a plus sign and hexadecimal.
    // 2147483648 and -2147483649 lie one step outside the 32-bit range, and the twenty-digit
    // number does not fit 64 bits either.
    const Args cases[] = {
        {},
        {"bogus"},
        {"LIST"},
        {"list", "extra"},
        {"get"},
        {"get", "a", "b"},
        {"set", "n"},
        {"set", "n", ""},
        {"set", "n", "12x"},
        {"set", "n", "1.5"},
        {"set", "n", " 5"},
        {"set", "n", "5 "},
        {"set", "n", "+5"},
        {"set", "n", "0x10"},
        {"set", "n", "2147483648"},
        {"set", "n", "-2147483649"},
        {"set", "n", "99999999999999999999"},
        {"set", "n", "5", "6"},
        {"set-text", "t"},
        {"set-text", "t", "a", "b"},
        {"delete"},
        {"delete", "a", "b"},
        {"reset", "now"},
    };
    // Seeds the very keys that the bad commands name, one of each kind, so a command that wrote
    // something before failing would change the stored entries.
    ASSERT_EQ(run({"set", "n", "42"}).code, 0);
    ASSERT_EQ(run({"set-text", "t", "kept"}).code, 0);
    const std::vector<PrefEntry> before = stored();
    const fs::path emptyDir = dir_ / "never-created";

    for (const Args& args : cases) {
        std::string line;
        for (const std::string& word : args) line += "[" + word + "]";
        SCOPED_TRACE(line);
        Result result = run(args);
        EXPECT_EQ(result.code, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("usage:"), std::string::npos) << result.err;
        EXPECT_EQ(stored(), before);

        // The same arguments against a directory that does not exist show that they are checked
        // before any store is opened or created.
        EXPECT_EQ(runIn(emptyDir, args).code, 2);
        EXPECT_FALSE(fs::exists(emptyDir)) << "a usage error must not create the store";
    }
}

// With no store, a listing is empty and succeeds, while get reports an absent key with code 1.
// Neither may create even the data directory.
TEST_F(PrefsCommand, LookingAtAMissingStoreCreatesNothing) {
    Result list = run({"list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "");
    Result get = run({"get", "sound"});
    EXPECT_EQ(get.code, 1);
    EXPECT_FALSE(fs::exists(dataDir_));
}

TEST_F(PrefsCommand, ListKeepsOneEntryPerLineWhateverTheText) {
    // The stored key and text contain a real tab, newline, carriage return and backslash. In the
    // listing these become two-character escapes, and the backslash itself is doubled, so a stored
    // backslash followed by n cannot be mistaken for a newline.
    ASSERT_EQ(run({"set-text", "tab\tkey", "line1\nline2\r\\end"}).code, 0);
    EXPECT_EQ(run({"list"}).out, "tab\\tkey\ttext\tline1\\nline2\\r\\\\end\n");
    EXPECT_EQ(run({"get", "tab\tkey"}).out, "line1\nline2\r\\end\n") << "get prints the text as stored";
}

TEST_F(PrefsCommand, HelpGoesToStandardOutput) {
    Result help = run({"help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("set-text KEY TEXT"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

TEST_F(PrefsCommand, ReportsAStoreThatCannotBeOpened) {
    sc::test::writeFile(dir_ / "a-file", "");
    // The data directory named here is a regular file, so no store can be opened beneath it.
    Result result = runIn(dir_ / "a-file", {"set", "sound", "1"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.err.find((dir_ / "a-file").string()), std::string::npos) << result.err;
}

TEST_F(PrefsCommand, LookingAtADamagedStoreReportsItAndChangesNothing) {
    fs::create_directories(dataDir_);
    sc::test::writeFile(file_, std::string(3000, '#'));
    // Both commands only read, so they must report the damage and leave the file alone, unlike
    // set, which moves it aside.
    for (const Args& args : {Args{"list"}, Args{"get", "sound"}}) {
        SCOPED_TRACE(args[0]);
        Result result = run(args);
        EXPECT_EQ(result.code, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(file_.string()), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("not a database"), std::string::npos) << result.err;
        EXPECT_EQ(sc::test::readFile(file_), std::string(3000, '#'));
        // Counts the directory's entries: exactly one, the damaged file, so neither a side file
        // nor a renamed copy was left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dataDir_), fs::directory_iterator()), 1)
            << "nothing renamed or created beside it";
    }
}

TEST_F(PrefsCommand, ChangingADamagedStoreMovesItAsideWithAWarning) {
    fs::create_directories(dataDir_);
    sc::test::writeFile(file_, std::string(3000, '#'));
    Result result = run({"set", "sound", "1"});
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.err.find("warning"), std::string::npos) << result.err;
    // Only the start of the name is compared, because runIn passes no time and the rest of the
    // name cannot be known here.
    EXPECT_NE(result.err.find("prefs.sqlite3.corrupt-"), std::string::npos) << result.err;
    EXPECT_EQ(stored(), (std::vector<PrefEntry>{{"sound", 1}}));
}

TEST_F(PrefsCommand, ADataDirThatIsAFileIsAnErrorForEveryCommand) {
    sc::test::writeFile(dir_ / "a-file", "mine");
    // Reading and writing commands are both tried, and the file standing in the directory's place
    // must keep its content after each one.
    for (const Args& args : {Args{"list"}, Args{"get", "sound"}, Args{"set", "sound", "1"}, Args{"reset"}}) {
        SCOPED_TRACE(args[0]);
        Result result = runIn(dir_ / "a-file", args);
        EXPECT_EQ(result.code, 1);
        EXPECT_NE(result.err.find((dir_ / "a-file").string()), std::string::npos) << result.err;
        EXPECT_EQ(sc::test::readFile(dir_ / "a-file"), "mine");
    }
}

}  // namespace
