/*
 * Draws small interface scenes with UiLayer and reads the pixels back, to see that panels, text,
 * partial fills, clipping and sprites land where the 1280x720 reference layout puts them. A
 * fixture test first builds its objects through scene(), then makes a UiLayer on the same engine,
 * then calls render() for a window size. Checks look at single pixels or count them with ink().
 * The arithmetic from reference to window coordinates is tested on its own first, because the
 * panel test relies on it to find its sample points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "backends/adsim/ad_sim.hpp"
#include "backends/gl/ui_layer.hpp"
#include "gl/gl_context.hpp"
#include "gl/ui_scene.hpp"
#include "support/test_engine.hpp"

namespace {

using sc::Color;
using sc::UiRect;
using sc::test::GlContext;

const std::filesystem::path kContent = STUNTCAR_DATA_DIR;

// Ink: how many pixels in a box differ clearly from the background colour.
int ink(const GlContext::Image& img, int x0, int y0, int x1, int y1, std::array<int, 3> background) {
    int n = 0;
    // The box is half open: column x1 and row y1 are not counted, so two boxes that share an edge
    // count no pixel twice.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto p = img.at(x, y);
            // The differences of the three channels are summed, so faint edge pixels drop out. On
            // black, a grey of 20 sums to 60 and does not count, while a grey of 21 sums to 63 and
            // does.
            if (std::abs(p[0] - background[0]) + std::abs(p[1] - background[1]) + std::abs(p[2] - background[2]) > 60) ++n;
        }
    return n;
}

bool near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 6) {
    // Each channel has to be within the tolerance by itself, unlike ink(), which adds the three
    // differences up.
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

class UiLayerTest : public ::testing::Test {
protected:
    GlContext& gl = GlContext::shared();
    sc::test::TestEngine t;
    // Refers into t, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    sc::Engine& e = t.engine;

    template <class F>
    void scene(F build) {
        // The builder is copied into the loader, which therefore does not depend on this call's
        // argument staying alive.
        t.loadScene("ui", [build](sc::Engine& engine) {
            sc::Object& canvas = engine.create("Canvas");
            // The canvas has the size of the reference layout, so the rectangles of its children
            // read directly as reference coordinates.
            canvas.rect = UiRect{0, 0, 1280, 720};
            build(engine, canvas);
        });
    }
    GlContext::Image render(sc::gl::UiLayer& ui, int w, int h, std::array<float, 3> clear = {0, 0, 0}) {
        // The order matters: the target is set up with its clear colour, drawn on, then read.
        // Where the layer draws nothing the clear colour remains, and the checks for empty places
        // compare against that.
        gl.target(w, h, clear);
        ui.draw(w, h);
        return gl.read();
    }
    void save(const GlContext::Image& img, const std::string& name) {
        if (const char* dir = std::getenv("STUNTCAR_UI_PICTURES")) img.writePng(std::string(dir) + "/" + name + ".png");
    }
};

TEST(FitReference, ScalesUniformlyAndCentresTheReferenceLayout) {
    // The scale is the smaller of width / 1280 and height / 720, and what is left over is split
    // evenly between both sides. For 1920x720 the ratios are 1.5 and 1, so the scale is 1 and x
    // starts at (1920 - 1280) / 2 = 320. For 640x720 the scale is 0.5, the layout is 360 high and
    // y starts at (720 - 360) / 2 = 180. A window of size zero gets scale 1 and no offset.
    struct Case {
        int w, h;
        float scale, x, y;
    } cases[] = {
        {1280, 720, 1, 0, 0},   {2560, 1440, 2, 0, 0},  {1920, 1080, 1.5f, 0, 0},
        {1920, 720, 1, 320, 0}, {1280, 1024, 1, 0, 152}, {640, 720, 0.5f, 0, 180},
        {0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        sc::gl::UiViewport v = sc::gl::fitReference(c.w, c.h);
        EXPECT_FLOAT_EQ(v.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetX, c.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(v.offsetY, c.y) << c.w << "x" << c.h;
    }
}

TEST_F(UiLayerTest, PanelsAreDrawnWhereTheirRectanglesAreAtEveryWindowSize) {
    scene([](sc::Engine& engine, sc::Object& canvas) {
        sc::test::uiPanel(engine, &canvas, "Red", UiRect{100, 100, 200, 100}, Color{1, 0, 0, 1});
        sc::Object& box = sc::test::uiPanel(engine, &canvas, "Box", UiRect{800, 400, 300, 200}, Color{0, 0, 1, 1});
        // An anchor of 0.5, 0.5 starts from the parent's centre, at 800 + 150 = 950 and 400 + 100
        // = 500. The child reaches from there to (1000, 550), and the sample at (975, 525) is its
        // middle.
        sc::test::uiPanel(engine, &box, "Inner", UiRect{0, 0, 50, 50, 0.5f, 0.5f}, Color{0, 1, 0, 1});
    });
    // One layer serves the whole loop, so the test also shows that it follows a change of window
    // size.
    sc::gl::UiLayer ui(e, kContent);
    struct Size {
        int w, h;
    } sizes[] = {{1280, 720}, {2560, 1440}, {1920, 720}, {1280, 1024}};
    for (Size s : sizes) {
        auto img = render(ui, s.w, s.h);
        sc::gl::UiViewport v = sc::gl::fitReference(s.w, s.h);
        // Maps a reference point to a pixel of the current window. (200, 150) is pixel (520, 150)
        // at 1920x720, shifted by the margin, and pixel (400, 300) at 2560x1440.
        auto at = [&](float rx, float ry) { return img.at(int(v.toPixelX(rx)), int(v.toPixelY(ry))); };
        EXPECT_EQ(at(200, 150), (std::array<int, 3>{255, 0, 0})) << s.w << "x" << s.h;
        EXPECT_EQ(at(90, 150), (std::array<int, 3>{0, 0, 0})) << "outside the panel";
        EXPECT_EQ(at(850, 450), (std::array<int, 3>{0, 0, 255})) << "the parent";
        EXPECT_EQ(at(975, 525), (std::array<int, 3>{0, 255, 0})) << "a child anchored at its parent's centre";
        save(img, "panels_" + std::to_string(s.w) + "x" + std::to_string(s.h));
    }
}

TEST_F(UiLayerTest, AFullScreenPanelCoversTheLetterboxMarginsToo) {
    scene([](sc::Engine& engine, sc::Object& canvas) {
        sc::test::uiPanel(engine, &canvas, "Backdrop", UiRect{0, 0, 1280, 720}, Color{0, 0, 1, 1});
        // Shares its place with the backdrop, so the check at (330, 10) also needs the later
        // sibling to be drawn over the earlier one.
        sc::test::uiPanel(engine, &canvas, "Corner", UiRect{0, 0, 100, 100}, Color{1, 0, 0, 1});
    });
    sc::gl::UiLayer ui(e, kContent);
    // At this size the layout covers x 320 to 1600. The corner panel lands on 320 to 420, so x =
    // 330 is red, while x = 10 and x = 200 lie in the left margin and show the backdrop.
    auto img = render(ui, 1920, 720);
    EXPECT_EQ(img.at(10, 360), (std::array<int, 3>{0, 0, 255})) << "the margin";
    EXPECT_EQ(img.at(330, 10), (std::array<int, 3>{255, 0, 0})) << "the corner panel stays in the layout";
    EXPECT_EQ(img.at(200, 10), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(UiLayerTest, TextIsDrawnInsideItsRectangleAndStaysCrispWhenScaled) {
    scene([](sc::Engine& engine, sc::Object& canvas) {
        sc::test::uiText(engine, &canvas, "Label", UiRect{100, 100, 600, 100}, "STUNT CAR", 60);
    });
    sc::gl::UiLayer ui(e, kContent);
    auto small = render(ui, 1280, 720);
    auto large = render(ui, 2560, 1440);
    // The label's box is 100 to 700 by 100 to 200 in reference units. The larger window doubles
    // each bound, and without that the two counts would not cover the same part of the layout.
    const int inkSmall = ink(small, 100, 100, 700, 200, {0, 0, 0});
    const int inkLarge = ink(large, 200, 200, 1400, 400, {0, 0, 0});
    EXPECT_GT(inkSmall, 3000) << "text present";
    EXPECT_EQ(ink(small, 0, 0, 100, 720, {0, 0, 0}), 0) << "nothing outside the rectangle";
    // Doubling both directions multiplies the area by 2 x 2 = 4. The slack accepts 3.4 to 4.6,
    // since edge pixels make up a different share of the ink at each size.
    EXPECT_NEAR(double(inkLarge) / inkSmall, 4.0, 0.6) << "twice the size on screen, four times the ink";
    // Glyphs rasterised at the size on screen: the edges stay one pixel wide, so the share
    // of fully covered pixels does not drop as it would for a magnified bitmap.
    auto solid = [](const GlContext::Image& img) {
        // White text on black has equal channels, so reading red alone, every fourth byte, is
        // enough. Above 30 a pixel counts as touched, above 225 as fully covered. If nothing was
        // drawn the result is 0.0 / 0, which is not a number, and the comparison below fails.
        int full = 0, any = 0;
        for (size_t i = 0; i < img.rgba.size(); i += 4)
            if (img.rgba[i] > 30) ++any, full += img.rgba[i] > 225;
        return double(full) / any;
    };
    EXPECT_GE(solid(large), solid(small) * 0.98);
    save(large, "text_2560x1440");
}

TEST_F(UiLayerTest, FillBarsGroupsAndScrollViews) {
    scene([](sc::Engine& engine, sc::Object& canvas) {
        sc::Object& bar = sc::test::uiPanel(engine, &canvas, "Bar", UiRect{100, 100, 400, 40}, Color{1, 1, 1, 1});
        // Half of the 400 wide bar is filled, x 100 to 300. The checks take one point on each side
        // of that limit, 150 and 450.
        bar.get<sc::Image>()->fillAmount = 0.5f;
        sc::Object& faded = engine.create("Faded", &canvas);
        faded.rect = UiRect{0, 0, 1280, 720};
        // White at half opacity over black gives 127.5 a channel, which is why the check takes 128
        // with a tolerance instead of an exact value.
        faded.add<sc::Group>().alpha = 0.5f;
        sc::test::uiPanel(engine, &faded, "Half", UiRect{100, 300, 100, 100}, Color{1, 1, 1, 1});

        sc::Object& view = engine.create("Scroll", &canvas);
        view.rect = UiRect{600, 300, 400, 200};
        auto& scroll = view.add<sc::ScrollView>();
        sc::Object& content = engine.create("Content", &view);
        // The content is 1200 wide in a view of 400, so 800 units are hidden and can be scrolled
        // through. At position 0 the last panel would start at 600 + 1100 = 1700, far to the right
        // of the view.
        content.rect = UiRect{0, 0, 1200, 200};
        scroll.content = &content;
        sc::test::uiPanel(engine, &content, "First", UiRect{0, 0, 100, 200}, Color{1, 0, 0, 1});
        sc::test::uiPanel(engine, &content, "Last", UiRect{1100, 0, 100, 200}, Color{0, 1, 0, 1});
    });
    sc::gl::UiLayer ui(e, kContent);
    auto img = render(ui, 1280, 720);
    EXPECT_EQ(img.at(150, 120), (std::array<int, 3>{255, 255, 255})) << "filled half";
    EXPECT_EQ(img.at(450, 120), (std::array<int, 3>{0, 0, 0})) << "empty half";
    EXPECT_TRUE(near(img.at(150, 350), {128, 128, 128}, 3)) << "group alpha 0.5";
    EXPECT_EQ(img.at(650, 400), (std::array<int, 3>{255, 0, 0})) << "the first item in view";
    EXPECT_EQ(img.at(1150, 400), (std::array<int, 3>{0, 0, 0})) << "the last one is clipped away";

    // Position 1 shifts the content left by the full 800 units. The last panel then covers 600 +
    // 1100 - 800 = 900 to 1000, so x = 950 turns green, and x = 650 shows the empty stretch
    // between the panels. The same layer draws again, so the new position has to be picked up at
    // draw time.
    e.find("Canvas/Scroll")->get<sc::ScrollView>()->horizontalPosition = 1;
    img = render(ui, 1280, 720);
    EXPECT_EQ(img.at(950, 400), (std::array<int, 3>{0, 255, 0})) << "scrolled to the end: the last item at the right";
    EXPECT_EQ(img.at(650, 400), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(UiLayerTest, NamedSpritesAreDrawnInTheirRectangleAndAnUnknownNameIsAPlainPanel) {
    const char* names[] = {"coin", "lock", "selection_frame", "arrow_left", "arrow_right", "arrow_up",
                           "arrow_down", "car", "star", "pause", "nitro", "no_such_sprite"};
    scene([&](sc::Engine& engine, sc::Object& canvas) {
        for (int i = 0; i < 12; ++i) {
            // Two rows of six, 210 apart across and 250 down. Item 7 is in column 1, row 1, at x =
            // 230, y = 350. The division i / 6 has to stay in whole numbers, which is why it is
            // bracketed before the float factor.
            sc::Object& o = sc::test::uiPanel(engine, &canvas, names[i], UiRect{20 + (i % 6) * 210.0f, 100 + (i / 6) * 250.0f, 180, 180},
                                              Color{1, 0.8f, 0.1f, 1});
            o.get<sc::Image>()->sprite = names[i];
        }
    });
    sc::gl::UiLayer ui(e, kContent);
    auto img = render(ui, 1280, 720);
    save(img, "sprites");
    for (int i = 0; i < 12; ++i) {
        const int x0 = 20 + (i % 6) * 210, y0 = 100 + (i / 6) * 250;
        const int drawn = ink(img, x0, y0, x0 + 180, y0 + 180, {0, 0, 0});
        EXPECT_GT(drawn, 800) << names[i];
        // Counts a strip 12 pixels wide in the 30 pixel gap to the left. It ends 2 pixels short of
        // the rectangle, so a soft edge there is not held against the sprite.
        EXPECT_EQ(ink(img, x0 - 14, y0, x0 - 2, y0 + 180, {0, 0, 0}), 0) << names[i] << " stays in its rectangle";
        // The eleven names before the last must leave at least a twentieth of their 180 x 180 box
        // empty, that is, draw fewer than 30780 of 32400 pixels. The last name matches no sprite
        // and has to fill more than that.
        if (i < 11) {
            EXPECT_LT(drawn, 180 * 180 * 95 / 100) << names[i] << " is a shape, not a filled panel";
        } else {
            EXPECT_GT(drawn, 180 * 180 * 95 / 100) << "the plain panel";
        }
    }
    // A second frame, so a message written on each draw would be counted twice below.
    render(ui, 1280, 720);
    EXPECT_EQ(e.log().count("no sprite named 'no_such_sprite' (image Canvas/no_such_sprite)"), 1u)
        << "told once, not every frame";
}

}  // namespace
