// Level files: what the editor writes reads back equal, and files that cannot be used are
// refused naming the file, the line and the field; the player's level folder lets no name
// lead out of it and keeps the version a save replaces.
#include "editor/user_level.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json_locate.hpp"
#include "editor/level_edits.hpp"
#include "editor/level_store.hpp"
#include "prefs/temp_dir.hpp"

namespace {

using game::LevelFileError;
using sc::test::TempDir;

// Every piece type and every prop type, odd numbers included.
game::UserLevel everything() {
    game::UserLevel l;
    // The en dash and the accented letters take several bytes each in UTF-8, so the round trip
    // also covers names that are not plain ASCII.
    l.name = "Everything – ünïcode";
    l.kind = game::LevelKind::Timed;
    l.car = 2;
    l.sky = "Dusk";
    l.levelTime = 47.25f;
    l.spawnAt = 9.5f;
    l.spawnOffset = -1.25f;
    // 24.3 and 6.1 have no exact binary form, unlike 47.25 or -1.25 above: they come back equal
    // just when the text carries enough digits to restore the same float.
    l.cruiseSpeed = 24.3f;
    l.cornerGrip = 6.1f;
    // One piece for each palette type, so a type added to the palette is covered here without a
    // change to this test. The lines below need the palette to have at least one type, as they
    // write to pieces[0].
    for (const std::string& type : game::palettePieceTypes()) l.pieces.push_back(*game::makePiece(type));
    l.pieces[0].width = 14.2f;
    l.pieces[0].speed = 19.7f;
    l.pieces[0].lane = -2.3f;
    // All props go on the first piece, at 1, 4.3, 7.6 and so on, with offsets of a tenth of that
    // (0.1, 0.43, 0.76), so no two share a place and a mixed-up order would show.
    float at = 1;
    for (const std::string& type : game::palettePropTypes()) {
        game::PropDef p = *game::makeProp(type, at);
        p.offset = 0.1f * at;
        l.pieces[0].props.push_back(p);
        at += 3.3f;
    }
    game::AuthorRun a;
    a.time = 31.42f;
    a.medals = game::standInMedalTimes(a.time);
    a.car = 2;
    a.path = {{0, 0.75f, 8}, {0.013f, 0.8f, 21.7f}, {-1.5f, 3.2f, 90.123f}};
    l.author = a;
    return l;
}

TEST(LevelFile, ALevelWrittenAndReadAgainIsEqual) {
    const game::UserLevel levels[] = {everything(), game::starterLevel()};
    for (const game::UserLevel& level : levels) {
        const std::string text = game::userLevelText(level);
        const game::UserLevel back = game::parseUserLevel(text, "level.json", 6);
        EXPECT_EQ(back, level) << text;
        // Comparing the text as well catches a second write that differs in number format or field
        // order although the values are equal.
        EXPECT_EQ(game::userLevelText(back), text) << "written again, the text is the same";
    }
}

TEST(LevelFile, ALevelSavedAndLoadedFromTheFolderIsEqualAndTheOldOneIsKept) {
    TempDir dir;
    game::LevelStore store(game::LevelStore::folderIn(dir.path()));
    game::UserLevel first = everything();
    // Saved under a name that differs from the one inside the level, so that the load shows which
    // of the two wins.
    store.save("Mine", first);
    first.name = "Mine";  // a level in the folder is called what its file is called
    EXPECT_EQ(store.load("Mine", 6), first);
    EXPECT_EQ(store.names(), std::vector<std::string>{"Mine"});

    game::UserLevel second = game::starterLevel();
    store.save("Mine", second);
    second.name = "Mine";
    EXPECT_EQ(store.load("Mine", 6), second);
    // The backup is parsed directly, since load() takes names of levels and a .bak has none. The
    // parser gets "bak" as its file name and the level still comes back called "Mine", so save()
    // writes the folder's name into the file itself.
    const auto bak = game::parseUserLevel(sc::test::readFile(store.fileOf("Mine").string() + ".bak"), "bak", 6);
    EXPECT_EQ(bak, first) << "saving keeps the version it replaces as NAME.json.bak";
    EXPECT_EQ(store.names(), std::vector<std::string>{"Mine"}) << "a .bak is no level of the list";
}

TEST(LevelFolder, RenameDuplicateAndDeleteLoseNothing) {
    TempDir dir;
    game::LevelStore store(game::LevelStore::folderIn(dir.path()));
    store.save("Alpha", game::starterLevel());
    store.save("Beta", game::starterLevel());
    // The refused rename must leave both levels in place: the next line renames Alpha again and
    // would fail if it had gone.
    EXPECT_THROW(store.rename("Alpha", "Beta"), game::LevelStoreError) << "never over another level";
    store.rename("Alpha", "Gamma");
    EXPECT_EQ(store.names(), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_EQ(store.load("Gamma", 6).name, "Gamma");
    // A copy takes the first free name: "Gamma copy", then "Gamma copy 2" once that one exists.
    // The original stays as it is.
    EXPECT_EQ(store.duplicate("Gamma", 6), "Gamma copy");
    EXPECT_EQ(store.duplicate("Gamma", 6), "Gamma copy 2");
    store.remove("Beta");
    EXPECT_EQ(store.names(), (std::vector<std::string>{"Gamma", "Gamma copy", "Gamma copy 2"}));
    EXPECT_TRUE(std::filesystem::exists(store.folder() / "Beta.json.bak")) << "a deleted level is kept as .bak";
    // "Gamma" is taken, so the number 2 is added. The copies do not count, as "Gamma 2" is still
    // free beside "Gamma copy 2".
    EXPECT_EQ(store.freshName("Gamma"), "Gamma 2");
}

TEST(LevelFolder, NoNameLeadsOutOfTheFolder) {
    TempDir dir;
    game::LevelStore store(game::LevelStore::folderIn(dir.path()));
    // Each entry breaks one rule: empty, climbing or absolute paths, either kind of slash, a dot,
    // a blank at either end, a leading dash, control characters, letters outside ASCII. The 41
    // characters are one more than the longest name accepted below.
    const std::string refused[] = {"",      "../escape", "..",       ".hidden",  "a/b",
                                   "/etc/passwd", "a\\b", "name.json", " lead", "trail ",
                                   "-option", "tab\there", std::string(41, 'x'), "nul\x01", "ünï"};
    for (const std::string& name : refused) {
        // The reason given by nameProblem() and the throws of fileOf() and save() are checked
        // apart, so that no entry point can skip the rule.
        EXPECT_FALSE(game::LevelStore::nameProblem(name).empty()) << name;
        EXPECT_THROW(store.fileOf(name), game::LevelStoreError) << name;
        EXPECT_THROW(store.save(name, game::starterLevel()), game::LevelStoreError) << name;
    }
    // A throw alone would not show that nothing had been written before it.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.json"));
    for (const std::string& name : {std::string("My Level"), std::string("a"), std::string("Hop-2_final"),
                                    std::string(40, 'x')}) {
        EXPECT_EQ(game::LevelStore::nameProblem(name), "") << name;
        // The parent must be the folder itself, not merely some path that begins with it.
        EXPECT_EQ(store.fileOf(name).parent_path(), store.folder()) << name;
    }
}

TEST(LevelFolder, ALinkInPlaceOfALevelIsNeverWrittenThrough) {
    TempDir dir;
    game::LevelStore store(game::LevelStore::folderIn(dir.path()));
    // Nothing has been saved yet, so the folder has to be made before a link can be put in it.
    std::filesystem::create_directories(store.folder());
    sc::test::writeFile(dir / "outside.txt", "precious");
    std::filesystem::create_symlink(dir / "outside.txt", store.folder() / "Link.json");
    // "Link" is a valid name, so this refusal comes from what stands at the path and not from the
    // name check.
    EXPECT_THROW(store.save("Link", game::starterLevel()), game::LevelStoreError);
    EXPECT_EQ(sc::test::readFile(dir / "outside.txt"), "precious");
}

struct BadFile {
    // Also the last part of the test's name in GoogleTest, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    std::string text;
    int line;           // 0: the file as a whole
    const char* field;  // as the error names it
    const char* says;
};

class BadLevelFiles : public testing::TestWithParam<BadFile> {};

TEST_P(BadLevelFiles, AreRefusedNamingTheFileTheLineAndTheField) {
    const BadFile& c = GetParam();
    // EXPECT_THROW would show just the type; the catch is needed to look at the file, line and
    // field the error carries.
    try {
        game::parseUserLevel(c.text, "levels/bad.json", 6);
        FAIL() << "read";
    } catch (const LevelFileError& e) {
        EXPECT_EQ(e.file(), "levels/bad.json");
        EXPECT_EQ(e.line(), c.line) << e.what();
        EXPECT_EQ(e.field(), c.field) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        // rfind() with position 0 can match only at the start, so this asks whether the message
        // begins with the file name.
        EXPECT_EQ(std::string(e.what()).rfind("levels/bad.json", 0), 0u) << e.what();
    }
}

const std::string kHead = "{\n  \"name\": \"Bad\",\n  \"pieces\": [\n";
const std::string kStart = "    {\"type\": \"straight\", \"length\": 60},\n";
const std::string kTail = "    {\"type\": \"finish\"}\n  ]\n}\n";

// Gives n straights and the finish, so n + 1 pieces in all: pieces(2) has three.
std::string pieces(int n) {
    std::string s = kHead;
    for (int i = 0; i < n; ++i) s += kStart;
    return s + kTail;
}

std::string tooManyProps() {
    std::string props;
    for (size_t i = 0; i <= game::kMaxPropsPerPiece; ++i) props += std::string(i ? "," : "") + "{\"type\":\"star\",\"at\":1}";
    return kHead + "    {\"type\": \"straight\", \"length\": 60, \"props\": [" + props + "]},\n" + kTail;
}

std::string longPath() {
    std::string path;
    // One point past the limit, again by <=. The author block is the fourth line of the text, path
    // included.
    for (size_t i = 0; i <= game::kMaxAuthorPathPoints; ++i) path += std::string(i ? "," : "") + "[0,0,0]";
    return "{\n  \"name\": \"x\",\n  \"pieces\": [],\n  \"author\": {\"time\": 5, \"car\": 0, \"medals\": "
           "{\"gold\": 6, \"silver\": 7, \"bronze\": 8}, \"path\": [" + path + "]}\n}";
}

std::vector<BadFile> badFiles() {
    return {
        BadFile{"NotJson", "{\n  \"name\": \"x\",\n  oops\n}", 3, "", "not valid JSON"},
        BadFile{"Empty", "", 1, "", "not valid JSON"},
        BadFile{"TooDeep", std::string(100, '[') + std::string(100, ']'), 0, "", "deep"},
        BadFile{"TooBig", std::string(game::kMaxLevelFileBytes + 1, ' '), 0, "", "bytes"},
        BadFile{"HugeNumber", kHead + "    {\"type\": \"straight\", \"length\": 1e300},\n" + kTail, 4, "pieces[0].length",
                "between"},
        BadFile{"NumberPastDouble", kHead + "    {\"type\": \"straight\", \"length\": 1e400},\n" + kTail, 0, "", "JSON"},
        BadFile{"TooManyPieces", pieces(int(game::kMaxLevelPieces) + 1), 3, "pieces", "at most"},
        BadFile{"TooManyProps", tooManyProps(), 4, "pieces[0].props", "at most"},
        BadFile{"UnknownField", kHead + kStart + kTail.substr(0, 4) + "{\"type\": \"finish\", \"colour\": 1}\n  ]\n}\n", 5,
                "pieces[1].colour", "unknown field"},
        BadFile{"UnknownPiece", kHead + "    {\"type\": \"loop\"},\n" + kTail, 4, "pieces[0].type", "expected one of"},
        BadFile{"WrongKind", "{\n  \"name\": \"x\",\n  \"kind\": \"race\",\n  \"pieces\": []\n}", 3, "kind", "arena"},
        BadFile{"UnknownSky", "{\n  \"name\": \"x\",\n  \"sky\": \"Mars\",\n  \"pieces\": []\n}", 3, "sky", "Day"},
        BadFile{"CarNotInRoster", "{\n  \"name\": \"x\",\n  \"car\": 99,\n  \"pieces\": []\n}", 3, "car", ""},
        BadFile{"NameTooLong", "{\n  \"name\": \"" + std::string(41, 'n') + "\",\n  \"pieces\": []\n}", 2, "name",
                "at most"},
        BadFile{"NameWithControls", "{\n  \"name\": \"a\\u001bb\",\n  \"pieces\": []\n}", 2, "name", "control"},
        BadFile{"NoPieces", "{\n  \"name\": \"x\"\n}", 0, "pieces", "missing"},
        BadFile{"PathTooLong", longPath(), 4, "author.path", "at most"},
        BadFile{"MedalsOutOfOrder",
                "{\n  \"name\": \"x\",\n  \"pieces\": [],\n  \"author\": {\"time\": 5, \"car\": 0,\n    \"medals\": "
                "{\"gold\": 9, \"silver\": 7, \"bronze\": 8}}\n}",
                5, "author.medals.silver", ""}};
}

INSTANTIATE_TEST_SUITE_P(LevelFile, BadLevelFiles, testing::ValuesIn(badFiles()),
                         [](const testing::TestParamInfo<BadFile>& c) { return c.param.name; });

TEST(JsonLocate, FindsTheLineOfAFieldOrOfTheNearestOneThere) {
    const std::string text = "{\n  \"a\": 1,\n  \"list\": [\n    {\"x\": 1},\n    {\"x\": 2,\n     \"y\": [1, 2]}\n  ]\n}";
    EXPECT_EQ(game::lineOfField(text, "a"), 2);
    EXPECT_EQ(game::lineOfField(text, "list"), 3);
    EXPECT_EQ(game::lineOfField(text, "list[0]"), 4);
    EXPECT_EQ(game::lineOfField(text, "list[1].x"), 5);
    EXPECT_EQ(game::lineOfField(text, "list[1].y"), 6);
    EXPECT_EQ(game::lineOfField(text, "list[1].missing"), 5) << "a missing field: its object's line";
    // At the top level a missing field gives 0 and not the line of the outer brace, the same 0
    // that the NoPieces case expects.
    EXPECT_EQ(game::lineOfField(text, "nothing"), 0);
    EXPECT_EQ(game::lineOfField("{\"a\": \"}\\\"\n\", \"b\": 2}", "b"), 2) << "strings may hold brackets and escapes";
    EXPECT_EQ(game::lineOfOffset("a\nb\nc", 4), 3);
}

}  // namespace
