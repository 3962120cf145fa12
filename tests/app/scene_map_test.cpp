// docs/scene_map.md and the table it is made of.
#include "scene_map.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/vehicle.hpp"
#include "test_scene.hpp"

namespace {

TEST(SceneMap, DescribesEveryUiObjectOfTheLoadedScene) {
    sc::test::TestGame game;
    // Rows follow the object tree, parents before children. Canvas is a root and gets no row of
    // its own. The active column is about the object and its parents: Off says yes although its
    // button component is disabled, and Secret says no only because Hidden is inactive.
    const std::string expected =
        "| path | kind | active | listeners |\n"
        "|---|---|---|---|\n"
        "| Canvas/Menu | panel, image | yes |  |\n"
        "| Canvas/Menu/Play | button, text | yes | Test.Play |\n"
        "| Canvas/Menu/Link | button | yes | Test.OpenStore |\n"
        "| Canvas/Menu/Locked | button | yes | Test.Locked |\n"
        "| Canvas/Menu/Off | button | yes | Test.Off |\n"
        "| Canvas/Menu/Volume | slider | yes |  |\n"
        "| Canvas/Menu/Title | text | yes |  |\n"
        "| Canvas/Menu/Footer | image | yes |  |\n"
        "| Canvas/Hidden | panel | no |  |\n"
        "| Canvas/Hidden/Secret | button | no | Test.Secret |\n"
        "| Canvas/Blocked | panel | yes |  |\n"
        "| Canvas/Blocked/Behind | button | yes | Test.Behind |\n";
    EXPECT_EQ(app::describeSceneUi(game.engine()), expected);

    // A second listener on the same button, so the cell also shows how names are joined.
    game.engine().find("Canvas/Menu/Play")->get<sc::Button>()->addListener("A | B", [] {});
    const std::string table = app::describeSceneUi(game.engine());
    EXPECT_NE(table.find("| Test.Play; A \\| B |"), std::string::npos) << "a '|' cannot split a cell:\n" << table;
}

TEST(SceneMap, ListsTheCarsTheDrivingCommandsTake) {
    sc::test::TestGame game;
    // The test scene has an object named Car that was never given to makeCar, so the name alone
    // does not make a car.
    EXPECT_EQ(app::describeSceneCars(game.engine()), "") << "a scene without cars has no car table";
    game.engine().scenes().add("Garage", [](sc::Engine& e) {
        sc::Object& cars = e.create("Cars");
        sc::Object& red = e.create("Red", &cars);
        red.setTag("Player");
        sc::makeCar(red, sc::CarTuning{});
        sc::Object& blue = e.create("Blue", &cars);
        // An inactive car without a tag must still be listed.
        blue.setActive(false);
        sc::makeCar(blue, sc::CarTuning{});
    });
    game.engine().scenes().load("Garage");
    game.engine().frame();
    EXPECT_EQ(app::describeSceneCars(game.engine()),
              "| car | tag | active |\n|---|---|---|\n| Cars/Red | Player | yes |\n| Cars/Blue | Untagged | no |\n");
}

TEST(SceneMap, ASceneWithoutUiSaysSo) {
    sc::test::TestGame game;
    // The scene does hold an object with a behaviour, so the message depends on UI and not on an
    // empty scene.
    game.engine().scenes().add("Empty", [](sc::Engine& e) { e.create("World").add<sc::Behaviour>(); });
    game.engine().scenes().load("Empty");
    game.engine().frame();
    EXPECT_EQ(app::describeSceneUi(game.engine()), "No UI objects.\n");
}

TEST(SceneMap, DocsSceneMapIsCurrent) {
    const std::string path = std::string(STUNTCAR_SOURCE_DIR) + "/docs/scene_map.md";
    // Binary mode leaves line endings alone, so the comparison is exact to the byte.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing: run scripts/update-scene-map";
    std::stringstream file;
    file << in.rdbuf();
    const std::string current = app::buildSceneMap(STUNTCAR_DATA_DIR);
    // The rest only finds the first differing line for the message.
    if (file.str() == current) return;

    std::istringstream a(file.str()), b(current);
    std::string lineA, lineB;
    int number = 1;
    for (;; ++number) {
        // Both texts are read on every turn, so the lines stay paired. With 10 lines in the file
        // and 12 in the map, the loop stops at number 11 with the end marker on the file's side.
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA) lineA = "(end of file)";
        if (!moreB) lineB = "(end of map)";
        // The two end markers differ, so the loop also ends when the texts differ only in a final
        // newline, which getline does not show.
        if (lineA != lineB || (!moreA && !moreB)) break;
    }
    FAIL() << "docs/scene_map.md is out of date with the scene builders: run scripts/update-scene-map and commit "
              "the result.\nFirst difference at line "
           << number << ":\n  docs/scene_map.md: " << lineA << "\n  scenes now:        " << lineB;
}

}  // namespace
