#pragma once
#include "platform/object.hpp"

namespace sc {

// Lays the children of its object out in a grid, row by row in child order, starting at
// the top-left corner. Only active children with a rect take a cell; each gets the
// cell's place and size (reference pixels, relative to this object's rect).
class GridLayout : public Component {
public:
    float cellWidth = 100, cellHeight = 100;
    float spacingX = 0, spacingY = 0;
    float paddingLeft = 0, paddingTop = 0;
    int columns = 1;  // cells per row; less than 1 acts as 1

    // The rect of the cell at `index` (0 is the top-left cell).
    UiRect cellRect(int index) const;
    // Moves every active child with a rect into its cell.
    void arrange();
};

}  // namespace sc
