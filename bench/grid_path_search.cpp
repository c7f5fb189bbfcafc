// Path search at the scale of real maps: GRIDPATH's request (4 neighbours,
// weight 0.5, cell costs 1..9) from (0, 0) to the far corner of grids made
// from a fixed seed:
//   random 512², 1024² and 2048² with 30 % of the cells blocked;
//   a 1024² maze (one corridor between any two rooms);
//   a 2048² open grid with 2 % of the cells blocked.
// The time is start and search (search_cpu_s: the processor time it took, for
// a loaded machine); setup (the cost map and every buffer) is the counter
// setup_s. `expanded` counts the nodes in the closed set at the end,
// `cost` is the path cost (-1 without a path), ns_per_node the search time
// per expanded node.
// For the median of five runs on one core:
//   taskset -c 3 grid_path_search --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// and --benchmark_filter=grid:3 for the maze alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "core/number_array.h"
#include "pathfinding/astar_planner.h"
#include "pathfinding/grid_path.h"

namespace {

constexpr uint32_t kSeed = 19;

// True when the far corner of the map can be reached from (0, 0).
bool CornersJoin(const NumberArray& map) {
    const int width = map.dim0, height = map.dim1;
    std::vector<uint8_t> seen(static_cast<size_t>(width) * height, 0);
    std::vector<int> todo = {0};
    seen[0] = 1;
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        const int x = i % width, y = i / width;
        const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[0] >= width || n[1] < 0 || n[1] >= height) continue;
            const int j = n[0] + n[1] * width;
            if (seen[j] || map.data[j] <= 0) continue;
            seen[j] = 1;
            todo.push_back(j);
        }
    }
    return seen[static_cast<size_t>(width) * height - 1] != 0;
}

// A side × side map of random costs 1..9 with the given share of cells
// blocked, from the first seed on from kSeed whose corners are joined.
void RandomGrid(NumberArray& map, int side, double blockedShare) {
    for (uint32_t seed = kSeed;; ++seed) {
        std::mt19937 random(seed);
        std::bernoulli_distribution blocked(blockedShare);
        std::uniform_int_distribution<int> cost(1, 9);
        map.dim(side, side);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) *map.at(x, y) = blocked(random) ? 0.0 : cost(random);
        }
        *map.at(0, 0) = 1.0;
        *map.at(side - 1, side - 1) = 1.0;
        if (CornersJoin(map)) return;
    }
}

// A side × side maze: rooms on even coordinates joined by a random
// depth-first walk, walls elsewhere; the far corner is opened onto the last
// room of the diagonal.
void Maze(NumberArray& map, int side) {
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> cost(1, 9);
    map.dim(side, side);
    const int rooms = (side + 1) / 2;
    std::vector<uint8_t> visited(static_cast<size_t>(rooms) * rooms, 0);
    std::vector<std::pair<int, int>> stack = {{0, 0}};
    visited[0] = 1;
    *map.at(0, 0) = cost(random);
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        const auto [rx, ry] = stack.back();
        int open[4];
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            const int nx = rx + steps[i][0], ny = ry + steps[i][1];
            if (nx >= 0 && nx < rooms && ny >= 0 && ny < rooms && !visited[nx + ny * rooms]) {
                open[count++] = i;
            }
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int* step = steps[open[random() % count]];
        const int nx = rx + step[0], ny = ry + step[1];
        visited[nx + ny * rooms] = 1;
        *map.at(2 * rx + step[0], 2 * ry + step[1]) = cost(random);
        *map.at(2 * nx, 2 * ny) = cost(random);
        stack.emplace_back(nx, ny);
    }
    for (int c = 2 * (rooms - 1) + 1; c < side; ++c) {
        *map.at(c, side - 2) = 1.0;
        *map.at(side - 1, c) = 1.0;
    }
}

enum GridKind { kRandom512, kRandom1024, kRandom2048, kMaze1024, kOpen2048 };

const NumberArray& Grid(GridKind kind) {
    static NumberArray grids[5];
    NumberArray& map = grids[kind];
    if (map.dim0 != 0) return map;
    switch (kind) {
        case kRandom512: RandomGrid(map, 512, 0.3); break;
        case kRandom1024: RandomGrid(map, 1024, 0.3); break;
        case kRandom2048: RandomGrid(map, 2048, 0.3); break;
        case kMaze1024: Maze(map, 1024); break;
        case kOpen2048: RandomGrid(map, 2048, 0.02); break;
    }
    return map;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this thread: on a loaded machine, the time the search
// itself took.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_GridPathSearch(benchmark::State& state) {
    const NumberArray& map = Grid(static_cast<GridKind>(state.range(0)));
    const PathRequest request =
        GridPathRequest(map, 0.5, 0, 0, map.dim0 - 1, map.dim1 - 1);
    double setupSeconds = 0;
    double searchSeconds = 0;
    double searchCpuSeconds = 0;
    int expanded = 0;
    float cost = -1;
    for (auto _ : state) {
        AStarPlanner planner;
        auto clock = std::chrono::steady_clock::now();
        if (!planner.setup(request)) {
            state.SkipWithError("setup refused the request");
            return;
        }
        setupSeconds += SecondsSince(clock);
        clock = std::chrono::steady_clock::now();
        const double cpuStart = ThreadSeconds();
        planner.start();
        planner.search();
        searchCpuSeconds += ThreadSeconds() - cpuStart;
        const double seconds = SecondsSince(clock);
        state.SetIterationTime(seconds);
        searchSeconds += seconds;
        expanded = planner.closedCount();
        cost = planner.pathCost();
    }
    const char* const names[] = {"random512", "random1024", "random2048", "maze1024", "open2048"};
    state.SetLabel(names[state.range(0)]);
    state.counters["setup_s"] = benchmark::Counter(setupSeconds, benchmark::Counter::kAvgIterations);
    state.counters["search_cpu_s"] =
        benchmark::Counter(searchCpuSeconds, benchmark::Counter::kAvgIterations);
    state.counters["expanded"] = expanded;
    state.counters["cost"] = cost;
    state.counters["ns_per_node"] =
        searchSeconds * 1e9 / (static_cast<double>(expanded) * state.iterations());
}

}  // namespace

// Grids 0..4: random512, random1024, random2048, maze1024, open2048.
BENCHMARK(BM_GridPathSearch)->ArgName("grid")->DenseRange(kRandom512, kOpen2048)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
