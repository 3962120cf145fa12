/*
 * Renders scenes to an in-memory picture and checks the result. The first two tests build tiny
 * scenes in flat, pure colours, so single pixels tell whether panels, sky, camera and scroll
 * clipping land where they should. The last one drives the real game host through its scenes and
 * then through the menu by pressing buttons, checking picture sizes and that each press works. It
 * writes PNG files along the way if a directory is given.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/snapshot/snapshot.hpp"
#include "engine/prefs/memory_prefs.hpp"
#include "platform/ui.hpp"
#include "host/game_host.hpp"
#include "support/test_engine.hpp"

namespace {

std::array<int, 3> pixel(const sc::Snapshot& s, int x, int y) {
    // The bytes run row by row, four to a pixel: at 1280 wide, pixel (150, 150) starts at (150 *
    // 1280 + 150) * 4 = 768600. Alpha is dropped, and x and y must lie inside the picture.
    const uint8_t* p = &s.rgba[(size_t(y) * size_t(s.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

TEST(Snapshot, DrawsPanelsWhereTheirRectanglesAreAndTheWorldThroughTheCamera) {
    sc::test::TestEngine t;
    t.loadScene("s", [](sc::Engine& e) {
        // With zenith and horizon the same blue, a sky pixel has one expected value wherever it is
        // sampled.
        e.sky.zenith = sc::Color{0, 0, 1, 1};
        e.sky.horizon = sc::Color{0, 0, 1, 1};
        sc::Object& cam = e.create("Camera");
        cam.add<sc::Camera>();
        cam.setPosition({0, 0, -10});
        sc::Object& box = e.create("Box");
        box.visual = sc::Visual{sc::Shape::Box, {4, 4, 4}, sc::Color{1, 0, 0, 1}};
        sc::Object& canvas = e.create("Canvas");
        canvas.rect = sc::UiRect{0, 0, 1280, 720};
        sc::Object& panel = e.create("Panel", &canvas);
        // The panel spans x 100 to 300 and y 100 to 200, which takes in the sample at (150, 150)
        // and leaves the picture's centre free for the box.
        panel.rect = sc::UiRect{100, 100, 200, 100};
        panel.add<sc::Image>().color = sc::Color{0, 1, 0, 1};
    });
    sc::Snapshot s = sc::Snapshot::take(t.engine);
    EXPECT_EQ(pixel(s, 150, 150), (std::array<int, 3>{0, 255, 0})) << "the panel";
    EXPECT_EQ(pixel(s, 1200, 50), (std::array<int, 3>{0, 0, 255})) << "the sky";
    auto centre = pixel(s, 640, 360);
    // Red is held to a threshold rather than to 255, which leaves room for shading; zero blue
    // shows that the sky does not come through the box.
    EXPECT_GT(centre[0], 100) << "the box in front of the camera";
    EXPECT_EQ(centre[2], 0);
}

// A list scrolled along draws its content moved, and only inside its viewport.
TEST(Snapshot, ScrollViewsDrawTheirContentWhereItIsScrolledTo) {
    sc::test::TestEngine t;
    // The scene builder fills this in through its reference capture, so it can be used only once
    // loadScene has run the builder.
    sc::ScrollView* view = nullptr;
    t.loadScene("s", [&](sc::Engine& e) {
        e.sky.zenith = sc::Color{0, 0, 1, 1};
        e.sky.horizon = sc::Color{0, 0, 1, 1};
        sc::Object& canvas = e.create("Canvas");
        canvas.rect = sc::UiRect{0, 0, 1280, 720};
        sc::Object& list = e.create("List", &canvas);
        list.rect = sc::UiRect{100, 100, 400, 100};
        view = &list.add<sc::ScrollView>();
        sc::Object& content = e.create("Content", &list);
        content.rect = sc::UiRect{0, 0, 1000, 100};
        view->content = &content;
        const sc::Color colours[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
        // Ten items of 100 px fill the 1000 px content, and the viewport shows 400 px, leaving 600
        // px to scroll. Even items are red and odd ones green, so neighbours can be told apart.
        for (int i = 0; i < 10; ++i) {
            sc::Object& item = e.create("Item" + std::to_string(i), &content);
            item.rect = sc::UiRect{i * 100.0f, 0, 100, 100};
            item.add<sc::Image>().color = colours[i % 2];
        }
    });
    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0};
    view->horizontalPosition = 0;
    sc::Snapshot rest = sc::Snapshot::take(t.engine);
    const std::array<int, 3> none{0, 0, 255};  // the sky
    EXPECT_EQ(pixel(rest, 150, 150), red) << "item 0";
    EXPECT_EQ(pixel(rest, 250, 150), green) << "item 1";
    // Item 4 would cover x 500 to 600, but the viewport ends at 500; unclipped, this pixel would
    // be red.
    EXPECT_EQ(pixel(rest, 550, 150), none) << "item 4 lies beyond the viewport";
    view->horizontalPosition = 0.5f;  // 300 px along: item 3 at the left edge
    sc::Snapshot along = sc::Snapshot::take(t.engine);
    EXPECT_EQ(pixel(along, 150, 150), green) << "item 3";
    // Screen x 450 is 350 px into the viewport, and 300 px of scroll makes that 650 in the
    // content, which is item 6.
    EXPECT_EQ(pixel(along, 450, 150), red) << "item 6";
    EXPECT_EQ(pixel(along, 50, 150), none) << "item 2 is scrolled out to the left of the viewport";
}

// Writes pictures of the game's screens when STUNTCAR_SNAPSHOT_DIR is set, for a person to
// look at; otherwise only checks that every screen renders.
TEST(Snapshot, EveryScreenOfTheGameRenders) {
    sc::MemoryPrefs prefs;
    game::GameOptions options;
    options.prefsOverride = &prefs;
    options.fakeClockStart = sc::SystemTime{std::chrono::seconds{1750000000}};
    game::GameHost host(options);
    const char* dir = std::getenv("STUNTCAR_SNAPSHOT_DIR");
    for (const char* scene : {"Boot", "Splash", "MainMenu", "mode1", "mode2", "mode5"}) {
        host.engine().scenes().load(scene);
        host.engine().advance(1.5);
        sc::Snapshot s = sc::Snapshot::take(host.engine());
        EXPECT_EQ(s.rgba.size(), 1280u * 720u * 4u);
        if (dir) {
            EXPECT_TRUE(s.writePng(std::string(dir) + "/" + scene + ".png"));
        }
    }
    // The menu's inner screens, reached as a player reaches them.
    host.engine().scenes().load("MainMenu");
    host.engine().advance(1.0);
    // The order matters, as each press needs the screen the one before left open. The left arrow
    // undoes the right one, so that Next is pressed on the car first shown; a null picture means
    // none is written for that step.
    struct Step {
        const char* press;
        const char* picture;
    } steps[] = {{"Canvas/MainMenuPanel/PlayButton", "CarSelection"},
                 {"Canvas/CarSelectionPanel/RightArrow", "CarSelectionLocked"},
                 {"Canvas/CarSelectionPanel/LeftArrow", nullptr},
                 {"Canvas/CarSelectionPanel/NextButton", "LevelSelection"}};
    for (const Step& step : steps) {
        sc::Object* o = host.engine().find(step.press);
        ASSERT_NE(o, nullptr) << step.press;
        auto* b = o->get<sc::Button>();
        ASSERT_NE(b, nullptr) << step.press;
        // The reason is asked for only if the click fails, since the streamed message is not
        // evaluated on success.
        EXPECT_TRUE(b->click()) << b->whyNotClickable();
        host.engine().advance(4.0);
        if (dir && step.picture) {
            EXPECT_TRUE(sc::Snapshot::take(host.engine()).writePng(std::string(dir) + "/" + step.picture + ".png"));
        }
    }
}

}  // namespace
