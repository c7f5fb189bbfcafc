// Lines on the back buffer of the simulated display, as DRAWLINE draws them:
// one across the screen, and lines from points far off it into it. A line
// costs about the pixels it has on the screen, however far off its other
// end lies.
//   screen_lines --benchmark_filter=far
#include <benchmark/benchmark.h>

#include "platform/vo2v_screen.h"
#include "sim/harness.h"

namespace {

// Opens the display once (it prints its two lines of set-up).
void OpenDisplay() {
    static bool open = false;
    if (open) return;
    sim::SetClockMode(sim::ClockMode::Virtual);
    ScreenInstance.openHardware(0, 320, 240, 0);
    open = true;
}

void Line(benchmark::State& state, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    OpenDisplay();
    for (auto _ : state) ScreenInstance.drawLine(x1, y1, x2, y2, 0xFFFF);
}

void BM_line_across(benchmark::State& state) { Line(state, 0, 0, 319, 239); }
void BM_line_far_1e9(benchmark::State& state) { Line(state, 1000000000, 0, 100, 100); }
void BM_line_far_2_31(benchmark::State& state) { Line(state, 2147483647, -2147483647, 100, 100); }
void BM_line_far_both_ends(benchmark::State& state) { Line(state, -2147483647, -5, 2147483647, 200); }

}  // namespace

BENCHMARK(BM_line_across);
BENCHMARK(BM_line_far_1e9)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_line_far_2_31)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_line_far_both_ends)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
