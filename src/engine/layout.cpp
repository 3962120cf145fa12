/*
 * Lays out an object's active children in equal cells, filling each row from the left before
 * starting the next.
 */
#include "platform/layout.hpp"

#include <algorithm>

namespace sc {

UiRect GridLayout::cellRect(int index) const {
    const int perRow = std::max(columns, 1);
    const int column = index % perRow;
    const int row = index / perRow;
    return UiRect{paddingLeft + static_cast<float>(column) * (cellWidth + spacingX),
                  paddingTop + static_cast<float>(row) * (cellHeight + spacingY), cellWidth, cellHeight, 0, 0};
}

void GridLayout::arrange() {
    int index = 0;
    for (Object* child : object().children()) {
        // Skipped children use up no index, so the cells after them close up without a gap.
        if (!child->activeSelf() || !child->rect || child->destroyed()) continue;
        child->rect = cellRect(index++);
    }
}

}  // namespace sc
