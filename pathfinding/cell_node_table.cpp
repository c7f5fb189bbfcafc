#include "pathfinding/cell_node_table.h"

#include <cstdlib>

CellNodeTable::~CellNodeTable() { std::free(slots); }

bool CellNodeTable::reset(int32_t newWidth, int32_t newHeight) {
    std::free(slots);
    width = height = 0;
    const int64_t cells = int64_t{newWidth} * newHeight;
    // A large zeroed block comes from the system untouched: a search touches
    // only the pages of the cells it reaches.
    slots = cells > 0 ? static_cast<uint32_t*>(std::calloc(static_cast<size_t>(cells), sizeof *slots))
                      : nullptr;
    if (slots == nullptr) return false;
    width = newWidth;
    height = newHeight;
    return true;
}

void CellNodeTable::forget(int32_t x, int32_t y) {
    if (x >= 0 && x < width && y >= 0 && y < height) slots[x + y * width] = 0;
}
