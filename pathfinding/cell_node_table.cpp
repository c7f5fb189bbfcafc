/*
 * Allocates and frees the per-cell node slots of a search grid.
 */
#include "pathfinding/cell_node_table.h"

#include "pathfinding/search_block.h"

CellNodeTable::~CellNodeTable() { FreeSearchBlock(slots); }

bool CellNodeTable::reset(int32_t newWidth, int32_t newHeight) {
    FreeSearchBlock(slots);
    // The sizes are zeroed first, so a failed allocation leaves no cells.
    width = height = 0;
    // The product is taken in 64 bits so width × height cannot overflow, and a zero or negative
    // product gives no table.
    const int64_t cells = int64_t{newWidth} * newHeight;
    slots = cells > 0 ? AllocateSearchTable<uint32_t>(static_cast<size_t>(cells)) : nullptr;
    if (slots == nullptr) return false;
    width = newWidth;
    height = newHeight;
    return true;
}

void CellNodeTable::forget(int32_t x, int32_t y) {
    if (x >= 0 && x < width && y >= 0 && y < height) slots[x + y * width] = 0;
}
