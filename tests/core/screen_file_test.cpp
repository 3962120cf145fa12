// Screen files: what they build, the errors that name file, line and field, and the patch
// a saved edit makes to a screen on show.
#include "core/screen_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/screen_export.hpp"
#include "core/screen_library.hpp"
#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

// The tests below edit this text by searching for exact pieces of it, such as "[540, 300, 200,
// 80]" and "\"STUNTS\"", and replace a fixed number of characters. Respelling a piece, even its
// spaces, makes the search miss and the replace throw, so change both together.
const char* kMenu = R"({
  "palette": { "panel": [0.1, 0.2, 0.3, 0.9] },
  "screen": {
    "name": "Menu",
    "rect": [0, 0, 1280, 720],
    "image": { "color": "panel" },
    "children": [
      { "name": "Title", "rect": [0, 20, 1280, 80], "text": { "text": "STUNTS", "size": 60, "align": "left" } },
      { "name": "Play", "rect": [540, 300, 200, 80], "anchor": [0.5, 0.5],
        "image": { "color": [0.2, 0.6, 0.2, 1] }, "button": { "listeners": ["Menu.Play"] },
        "children": [ { "name": "Label", "rect": [0, 0, 200, 80], "text": { "text": "PLAY" } } ] },
      { "name": "Dialog", "rect": [0, 0, 1280, 720], "active": false, "modal": { "focus": "Box/No" },
        "children": [ { "name": "Box", "rect": [0, 0, 400, 200],
                        "children": [ { "name": "No", "button": {} } ] } ] },
      { "name": "Left", "rect": [40, 540, 140, 140], "key": { "code": 276, "name": "LeftArrow" } }
    ]
  },
  "templates": { "Card": { "name": "Card", "rect": [0, 0, 100, 150], "image": { "sprite": "card" } } }
})";

// The text comes from memory; the path is passed along because the error cases expect to read it
// in the message.
game::ScreenFile parse(const std::string& text) { return game::ScreenFile::parse("screens/menu.json", text); }

TEST(ScreenFile, BuildsTheTreeWithItsLooksAndBindsListenersByName) {
    sc::test::TestEngine t;
    int plays = 0;
    const auto roots = parse(kMenu).build(t.engine, nullptr, {{"Menu.Play", [&] { ++plays; }}});
    ASSERT_EQ(roots.size(), 1u);
    sc::Object& menu = *roots[0];
    EXPECT_EQ(menu.get<sc::Image>()->color, (sc::Color{0.1f, 0.2f, 0.3f, 0.9f})) << "a palette name is its colour";
    const auto* title = t.engine.find("Menu/Title")->get<sc::Text>();
    EXPECT_EQ(title->text, "STUNTS");
    EXPECT_EQ(title->fontSize, 60);
    EXPECT_EQ(title->align, sc::TextAlign::Left);

    sc::Object& play = *t.engine.find("Menu/Play");
    EXPECT_FLOAT_EQ(play.rect->anchorX, 0.5f);
    ASSERT_EQ(play.get<sc::Button>()->listeners().size(), 1u);
    EXPECT_EQ(play.get<sc::Button>()->listeners()[0].description, "Menu.Play");
    // The description above only shows that the name arrived; the click shows that the function
    // given under that name runs, and runs once.
    play.get<sc::Button>()->click();
    EXPECT_EQ(plays, 1);

    sc::Object& dialog = *t.engine.find("Menu/Dialog");
    EXPECT_FALSE(dialog.activeSelf());
    // The focus path "Box/No" is read from the node holding the modal block, not from the screen's
    // root, and resolves although the dialog is inactive.
    EXPECT_EQ(dialog.get<sc::Modal>()->focusFirst.get(), t.engine.find("Menu/Dialog/Box/No"));

    sc::Object& left = *t.engine.find("Menu/Left");
    EXPECT_EQ(left.get<sc::KeyControl>()->key, 276);
    // Left has a key block and no button block in the file, yet it gets a button too, whose
    // listener text is made from the key's name.
    EXPECT_EQ(left.get<sc::Button>()->listeners()[0].description, "tap key LeftArrow (held while touched)");
}

TEST(ScreenFile, WhatItBuildsExportsBackToTheSameFile) {
    sc::test::TestEngine t;
    const game::ScreenFile file = parse(kMenu);
    const auto roots = file.build(t.engine, nullptr, {{"Menu.Play", [] {}}});
    const nlohmann::json exported = game::exportScreenNode(*roots[0]);
    nlohmann::json original = nlohmann::json::parse(kMenu)["screen"];
    original["image"]["color"] = {0.1, 0.2, 0.3, 0.9};  // the palette name, resolved
    // The exporter returns one bare node, so it is wrapped in "screen" again before parsing. No
    // palette goes with it, so the panel colour has to come out as numbers to be accepted.
    // Comparing parsed nodes instead of text keeps spacing and field order out of the result.
    EXPECT_EQ(game::ScreenFile::parse("again.json", nlohmann::json{{"screen", exported}}.dump()).nodes()[0],
              file.nodes()[0]);
}

// The line in a message is that of the offending field: in the first case "rect" follows three
// line breaks, hence 4. A missing name has no line of its own, so the line of the nameless node is
// given, 5 in the third case. Where the expected text has no line, only the wording is checked.
TEST(ScreenFile, ErrorsNameTheFileTheLineAndTheField) {
    struct Case {
        const char* text;
        const char* expected;  // in the message
    };
    const Case cases[] = {
        {"{\n  \"screen\": {\n    \"name\": \"A\",\n    \"rect\": [1, 2]\n  }\n}", "screens/menu.json:4: screen.rect: expected 4 numbers"},
        {"{\n  \"screen\": {\n    \"name\": \"A\",\n    \"colour\": 1\n  }\n}", "screens/menu.json:4: screen.colour: unknown field"},
        {"{\n  \"screen\": {\n    \"name\": \"A\",\n    \"children\": [\n      { \"rect\": [0, 0, 1, 1] }\n    ]\n  }\n}",
         "screens/menu.json:5: screen.children[0].name: every node needs a name"},
        {"{\n  \"screen\": { \"name\": \"A\",\n    \"image\": { \"color\": \"nope\" } }\n}",
         "screens/menu.json:3: screen.image.color: no colour named \"nope\""},
        {"{\n  \"screen\": { \"name\": \"A\", \"text\": { \"align\": \"middle\" } }\n}", "screen.text.align: expected \"left\""},
        {"{\n  \"screen\": { \"name\": \"A\", \"children\": [ {\"name\": \"B\"}, {\"name\": \"B\"} ] }\n}",
         "a second child named \"B\""},
        {"{\n  \"screen\": { \"name\": \"A\",\n  }\n}", "screens/menu.json:3: not JSON"},
        {"[1]", "expected an object"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            // Does not leave the test, so one wrongly accepted text does not hide the cases after
            // it.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const game::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what() << "\nwanted: " << c.expected;
        }
    }
}

// The same text parses without complaint in the other tests; the names can only be checked in
// build, where the scene hands over its listeners. The message has to give both the node's path
// and the listener's name.
TEST(ScreenFile, AListenerTheSceneDoesNotOfferIsAnError) {
    sc::test::TestEngine t;
    try {
        parse(kMenu).build(t.engine, nullptr, {});
        FAIL() << "built with an unbound listener";
    } catch (const game::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("Menu/Play"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"Menu.Play\" is not one the scene offers"), std::string::npos) << e.what();
    }
}

// The patch is given the old file as well as the new one: a field equal in both was not edited, so
// whatever the game has put there since stays. The title's "SCORE 10" and the shown dialog test
// this, since the file still says "STUNTS" and inactive.
TEST(ScreenFile, APatchChangesWhatTheEditChangedAndKeepsWhatTheGameSet) {
    sc::test::TestEngine t;
    const game::ScreenFile before = parse(kMenu);
    int plays = 0;
    const game::ScreenListeners listeners{{"Menu.Play", [&] { ++plays; }}};
    const auto roots = before.build(t.engine, nullptr, listeners);
    // What the game did since: a score in the title, the dialogue shown.
    t.engine.find("Menu/Title")->get<sc::Text>()->text = "SCORE 10";
    t.engine.find("Menu/Dialog")->setActive(true);

    // 19 is the exact length of the old rect text; a wrong count would leave a stray bracket or
    // eat the next comma and spoil the JSON.
    const std::string valid = std::string(kMenu).replace(std::string(kMenu).find("[540, 300, 200, 80]"), 19,
                                                         "[500, 320, 240, 90]");
    std::string withNew = valid;
    withNew.replace(withNew.find("\"text\": \"PLAY\""), 14, "\"text\": \"GO!\"");
    // Replacing zero characters inserts, so Help lands in front of Left, and its trailing comma
    // keeps the children array valid.
    withNew.replace(withNew.find("{ \"name\": \"Left\""), 0,
                    "{ \"name\": \"Help\", \"rect\": [0, 0, 50, 50], \"text\": { \"text\": \"?\" } },\n      ");
    parse(withNew).patch(t.engine, before, roots, listeners);

    const sc::Object& play = *t.engine.find("Menu/Play");
    EXPECT_FLOAT_EQ(play.rect->x, 500);
    EXPECT_FLOAT_EQ(play.rect->height, 90);
    EXPECT_FLOAT_EQ(play.rect->anchorX, 0.5f) << "the anchor was not edited and stays";
    EXPECT_EQ(t.engine.find("Menu/Play/Label")->get<sc::Text>()->text, "GO!");
    EXPECT_EQ(t.engine.find("Menu/Title")->get<sc::Text>()->text, "SCORE 10") << "an unedited field keeps the game's value";
    EXPECT_TRUE(t.engine.find("Menu/Dialog")->activeSelf()) << "an unedited active flag keeps the game's value";
    ASSERT_NE(t.engine.find("Menu/Help"), nullptr) << "a node new in the file is built";
    // The patch receives the listeners again, and Play was bound already by the build, so this
    // would read 2 if it bound them afresh.
    EXPECT_EQ(play.get<sc::Button>()->listeners().size(), 1u) << "a patch never adds a listener twice";
}

TEST(ScreenLibrary, AReloadOfABadFileKeepsTheScreenAndSaysWhy) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "sc_screen_library_test";
    // Clears what a run that stopped before its last line may have left behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The unnamed stream closes at the end of the statement, so the file is fully written before
    // the library reads it. The rewrites below rely on the same.
    std::ofstream(dir / "menu.json") << kMenu;

    sc::test::TestEngine t;
    game::ScreenLibrary library(dir);
    library.loadAll();
    library.build(t.engine, "menu", nullptr, {{"Menu.Play", [] {}}});
    library.build(t.engine, "menu", nullptr, {{"Menu.Play", [] {}}});  // a second copy on show

    std::string edited = kMenu;
    edited.replace(edited.find("\"STUNTS\""), 8, "\"RAMPS\"");
    std::ofstream(dir / "menu.json", std::ios::trunc) << edited;
    EXPECT_EQ(library.reload(t.engine, "menu"), "");
    // A lookup by path yields one object, while both copies are called Menu, so the roots are
    // walked and counted. Title is the first child with a text, which makes its text the one
    // compared.
    int patched = 0;
    for (sc::Object* root : t.engine.roots())
        if (root->name() == "Menu" && root->getInChildren<sc::Text>(true)->text == "RAMPS") ++patched;
    EXPECT_EQ(patched, 2) << "every copy on show is patched";

    std::ofstream(dir / "menu.json", std::ios::trunc) << "{\n  \"screen\": {\n    \"name\": \"Menu\",\n    \"rect\": 5\n  }\n}";
    // Unlike parse, which throws, reload hands the message back as its result, so the game can go
    // on with the screen it has.
    const std::string error = library.reload(t.engine, "menu");
    EXPECT_NE(error.find("menu.json:4: screen.rect: expected 4 numbers"), std::string::npos) << error;
    // "RAMPS" comes from the good reload before, so the screen keeps its last valid state and does
    // not fall back to the first one.
    EXPECT_EQ(t.engine.find("Menu/Title")->get<sc::Text>()->text, "RAMPS") << "a bad file changes nothing";
    EXPECT_EQ(library.screenOfFile(dir / "menu.json"), "menu");
    EXPECT_EQ(library.screenOfFile(dir / "other.txt"), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
