// GRIDPATH: the BASIC command that finds a path through a grid of cell costs.
#pragma once

#include "core/number_array.h"
#include "pathfinding/planner.h"

// Finds a cheapest path of orthogonal steps from the start cell to the goal
// cell of `map` (width = its dimension 0 size, height = its dimension 1 size;
// a cell ≤ 0 is blocked). `weight` runs from 0 (order by path cost) to 1
// (order by distance to the goal). On success `result` holds the n points as
// (n, 2): x in (i, 0), y in (i, 1), the start first; returns n. Returns 0
// with `result` emptied when no path exists, and 0 with `result` untouched
// when the input is refused (coordinates outside the map, start = goal, a
// map without two dimensions or without a cell above 0).
double GRIDPATH(NumberArray& map, NumberArray& result, double weight, double startX,
                double startY, double goalX, double goalY);

// The request GRIDPATH makes of the planner for these arguments: 4 neighbours,
// a node pool and an open list of one entry per cell, the weight limited to
// 0..1 and the coordinates truncated toward zero.
PathRequest GridPathRequest(const NumberArray& map, double weight, double startX,
                            double startY, double goalX, double goalY);
