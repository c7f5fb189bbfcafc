// Frame rate of the software renderer at 320×240 on one core, over the
// scenes of swr_scenes.h: every frame clears colour and depth, draws, and
// copies the frame out. Each scene runs in the pipelines 0000, 0001, 1001 and
// 1101 (texture, colour, light, depth); the flat-colour rows draw every
// polygon in one colour, which the textured-coloured pipelines table.
#include <benchmark/benchmark.h>

#include "bench/swr_scenes.h"

namespace {

using swr_scenes::Scene;

void RunScene(benchmark::State& state, Scene scene)
{
    swr_scenes::SceneRun run(scene, static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        run.frame(frame++);
        benchmark::DoNotOptimize(run.screen.display.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SceneA(benchmark::State& state) { RunScene(state, Scene::A); }
void BM_SceneA_FlatColour(benchmark::State& state) { RunScene(state, Scene::AFlatColour); }
void BM_SceneB_Recorded(benchmark::State& state) { RunScene(state, Scene::BRecorded); }
void BM_SceneB_Streamed(benchmark::State& state) { RunScene(state, Scene::BStreamed); }
void BM_SceneC(benchmark::State& state) { RunScene(state, Scene::C); }
void BM_SceneC_FlatColour(benchmark::State& state) { RunScene(state, Scene::CFlatColour); }

} // namespace

#define SWR_PIPELINES(b) b->ArgName("pipeline")->Arg(0)->Arg(1)->Arg(1001)->Arg(1101)->Unit(benchmark::kMicrosecond)
SWR_PIPELINES(BENCHMARK(BM_SceneA));
BENCHMARK(BM_SceneA_FlatColour)->ArgName("pipeline")->Arg(1101)->Unit(benchmark::kMicrosecond);
SWR_PIPELINES(BENCHMARK(BM_SceneB_Recorded));
SWR_PIPELINES(BENCHMARK(BM_SceneB_Streamed));
SWR_PIPELINES(BENCHMARK(BM_SceneC));
BENCHMARK(BM_SceneC_FlatColour)->ArgName("pipeline")->Arg(1101)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
