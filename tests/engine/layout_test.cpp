/*
 * Checks that a grid layout writes cell positions into its children's rectangles, and that a
 * prefab runs its builder anew for each copy. Both tests start from a fixture scene whose one
 * object has a rectangle, and add the layout to it themselves.
 */
#include <gtest/gtest.h>

#include "platform/prefab.hpp"
#include "platform/ui.hpp"
#include "support/test_engine.hpp"

namespace {

struct LayoutTest : ::testing::Test {
    sc::test::TestEngine t;
    // Set while the scene is built; the engine owns the object.
    sc::Object* grid = nullptr;
    void SetUp() override {
        t.loadScene("layout", [this](sc::Engine& e) {
            grid = &e.create("Grid");
            grid->rect = sc::UiRect{100, 50, 500, 300};
        });
    }
};

TEST_F(LayoutTest, AGridPlacesActiveChildrenRowByRowInChildOrder) {
    auto& layout = grid->add<sc::GridLayout>();
    layout.columns = 3;
    layout.cellWidth = 100;
    layout.cellHeight = 60;
    layout.spacingX = 10;
    layout.spacingY = 5;
    layout.paddingLeft = 2;
    layout.paddingTop = 4;
    std::vector<sc::Object*> cells;
    for (int i = 0; i < 5; ++i) {
        sc::Object& c = t.engine.create("Cell" + std::to_string(i), grid);
        c.rect = sc::UiRect{};
        cells.push_back(&c);
    }
    // Has no rectangle for arrange to write into.
    t.engine.create("NoRect", grid);
    cells[1]->setActive(false);  // takes no cell
    layout.arrange();

    struct Want {
        int cell;
        float x, y;
    };
    // Cells repeat every 110 across and 65 down. Cell1 is inactive, so Cell4 is the fourth one
    // placed: column 0 of row 1, at x 2 and y 4 + 65 = 69.
    for (const Want& want : {Want{0, 2, 4}, Want{2, 112, 4}, Want{3, 222, 4}, Want{4, 2, 69}}) {
        const sc::UiRect& r = *cells[size_t(want.cell)]->rect;
        EXPECT_EQ(r.x, want.x) << want.cell;
        EXPECT_EQ(r.y, want.y) << want.cell;
        EXPECT_EQ(r.width, 100);
        EXPECT_EQ(r.height, 60);
    }
    EXPECT_EQ(sc::screenRect(*cells[4]).x, 102) << "relative to the grid's own rect";
    layout.columns = 0;
    // In a single column, index 2 is the third row.
    EXPECT_EQ(layout.cellRect(2).y, 4 + 2 * 65.0f) << "less than one column acts as one";
}

TEST_F(LayoutTest, APrefabMakesFreshCopiesThatTheParentsGridLaysOut) {
    auto& layout = grid->add<sc::GridLayout>();
    layout.columns = 2;
    layout.cellWidth = 50;
    layout.cellHeight = 50;
    int built = 0;
    const sc::Prefab<sc::Text> label([&built](sc::Engine& e, sc::Object& parent) -> sc::Text& {
        sc::Object& o = e.create("Label", &parent);
        o.rect = sc::UiRect{};
        ++built;
        return o.add<sc::Text>();
    });
    ASSERT_TRUE(label);
    EXPECT_FALSE(sc::Prefab<sc::Text>());
    sc::Text& a = label.instantiate(t.engine, *grid);
    sc::Text& b = label.instantiate(t.engine, *grid);
    sc::Text& c = label.instantiate(t.engine, *grid);
    EXPECT_EQ(built, 3);
    EXPECT_NE(&a, &b);
    a.text = "changed";
    EXPECT_EQ(b.text, "") << "copies share nothing";
    // Nothing here calls arrange: the copies must reach their cells without it. With two columns
    // of 50, the second goes to x 50 and the third wraps to y 50.
    EXPECT_EQ(b.object().rect->x, 50);
    EXPECT_EQ(c.object().rect->y, 50);
    EXPECT_TRUE(c.object().activeInHierarchy());
}

}  // namespace
