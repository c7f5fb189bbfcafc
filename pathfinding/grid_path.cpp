/*
 * Builds a planner request from the BASIC arguments, runs one A* search and copies the path it
 * finds into the result array, from the goal back to the start.
 */
#include "pathfinding/grid_path.h"

#include "core/number_conversion.h"
#include "pathfinding/astar_planner.h"

PathRequest GridPathRequest(const NumberArray& map, double weight, double startX,
                            double startY, double goalX, double goalY) {
    PathRequest request;
    request.startX = TruncateToInt(startX);
    request.startY = TruncateToInt(startY);
    request.goalX = TruncateToInt(goalX);
    request.goalY = TruncateToInt(goalY);
    request.diagonalCost = 1;
    request.allowDiagonal = 0;
    request.poolSize = 0;
    request.openCapacity = 0;
    request.hashBits = 8;
    // The weight is clamped to 0..1: 1.5 gives 1 and −0.2 gives 0, while a NaN fails both tests
    // and passes through unchanged.
    if (weight >= 1.0) {
        request.weight = 1.0f;
    } else if (weight < 0.0) {
        request.weight = 0.0f;
    } else {
        request.weight = static_cast<float>(weight);
    }
    request.width = map.dim0;
    request.height = map.dim1;
    request.cells = map.data;
    return request;
}

double GRIDPATH(NumberArray& map, NumberArray& result, double weight, double startX,
                double startY, double goalX, double goalY) {
    AStarPlanner planner;
    const PathRequest request = GridPathRequest(map, weight, startX, startY, goalX, goalY);
    if (!planner.setup(request)) return 0;

    planner.start();
    planner.search();
    if (planner.result == nullptr) {
        result.dim(0, 0, 0, 0);
        return 0;
    }
    const int n = planner.pathLength();
    result.dim(n, 2, 0, 0);
    const Node* node = planner.result;
    // Walking the parent links from the goal fills rows n − 1 down to 0, so the start lands in row
    // 0.
    for (int i = n - 1; i >= 0; --i, node = node->parent) {
        *result.at(i, 0) = node->x;
        *result.at(i, 1) = node->y;
    }
    // The nodes go back to the pool only after the path has been copied out of them.
    planner.release();
    return result.dim0;
}
