// Which node, open or closed, each cell of a grid has in a path search: one
// slot per cell, x + y × width, holding the node's pool index + 1 or 0. The
// table owns no node.
#pragma once

#include <cstdint>

class CellNodeTable {
public:
    uint32_t* slots = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    CellNodeTable() = default;
    CellNodeTable(const CellNodeTable&) = delete;
    CellNodeTable& operator=(const CellNodeTable&) = delete;
    ~CellNodeTable();

    // A table of width × height cells without nodes. False when the memory
    // cannot be had: the table then has no cell.
    bool reset(int32_t newWidth, int32_t newHeight);

    // The pool index of the node of cell i, -1 when it has none.
    int32_t nodeAt(int32_t i) const { return static_cast<int32_t>(slots[i]) - 1; }
    void assign(int32_t i, int32_t node) { slots[i] = static_cast<uint32_t>(node) + 1; }
    // Cell (x, y) has no node any more; nothing for a cell outside the table.
    void forget(int32_t x, int32_t y);
};
