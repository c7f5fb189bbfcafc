// Weighted A* over the 4 or 8 neighbours of a grid cell, run to its end in
// one search call. Nodes are ordered by f = g + weight × (h − g), with h the
// Manhattan distance to the goal: weight 0 orders by path cost, 1 by distance.
#pragma once

#include "pathfinding/planner.h"

class AStarPlanner : public Planner {
public:
    // Puts the start node alone into the open list.
    void start() override;
    int search() override;
};
