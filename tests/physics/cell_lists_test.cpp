// The grid's cell lists: found again by their coordinates, negative ones and far ones too,
// through the table's growth, and never made by a lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "backends/bullet/cell_lists.hpp"

namespace {

using sc::bullet::CellLists;

TEST(CellLists, ListsAreFoundByTheirCellThroughGrowthAndLookupsMakeNone) {
    CellLists<int> cells;
    EXPECT_EQ(cells.find(0, 0), nullptr);
    // A strip of track a few kilometres long, both sides of the origin, and a few cells
    // at the far ends of the coordinates.
    std::vector<std::pair<int, int>> filled;
    for (int z = -300; z < 300; ++z)
        for (int x = -2; x <= 2; ++x) filled.emplace_back(x, z);
    for (auto far : {std::pair{INT32_MIN, INT32_MAX}, std::pair{INT32_MAX, INT32_MIN}, std::pair{-1000000, 5}})
        filled.push_back(far);
    int n = 0;
    for (auto [x, z] : filled) cells.at(x, z).push_back(n++);
    n = 0;
    for (auto [x, z] : filled) {
        std::vector<int>* list = cells.find(x, z);
        ASSERT_NE(list, nullptr) << x << "," << z;
        ASSERT_EQ(list->size(), 1u) << x << "," << z;
        EXPECT_EQ(list->front(), n++);
    }
    EXPECT_EQ(cells.find(3, 0), nullptr);
    EXPECT_EQ(cells.find(0, 300), nullptr);
    EXPECT_EQ(cells.find(3, 0), nullptr) << "a lookup made a list";
    cells.at(3, 0);
    EXPECT_NE(cells.find(3, 0), nullptr);
}

}  // namespace
