// The steps from a grid cell to its neighbours, in the order a search visits
// them, and what a diagonal step costs more when diagonals are dearer.
#pragma once

// A diagonal step's factor when diagonal steps cost more.
constexpr float kDiagonalFactor = 1.4142137f;

struct NeighbourStep {
    int dx;
    int dy;
    bool diagonal;
};

// The neighbours in the order they are visited.
constexpr NeighbourStep kNeighbourSteps[] = {
    {-1, -1, true}, {0, -1, false}, {1, -1, true}, {1, 0, false},
    {-1, 0, false}, {-1, 1, true},  {0, 1, false}, {1, 1, true},
};
