// BASIC commands given sizes far beyond a program's usual ones, each of which
// once took more than 20 s:
//   SPLITTEXT of 200,000 'a' on 'a' and of 100,000 commas on ',';
//   REPLACE$ of each of 200,000 'a' by 100 characters;
//   FORMATNUMBER$ with a width and with decimals of 2^31;
//   DIM of 1e9 numbers and of 1e9 strings (storage taken, not used).
// Each should take time in proportion to its text and result, or none.
#include <benchmark/benchmark.h>

#include <string>

#include "core/dyn_string.h"
#include "core/number_array.h"
#include "core/number_text.h"
#include "core/string_functions.h"
#include "core/typed_array.h"

namespace {

void BM_SplitText(benchmark::State& state, char repeated) {
    const DynString text(std::string(state.range(0), repeated).c_str());
    const char delimiters[2] = {repeated, '\0'};
    for (auto _ : state) {
        TypedArray<DynString> parts;
        benchmark::DoNotOptimize(SPLITTEXT(text, parts, delimiters));
    }
}
BENCHMARK_CAPTURE(BM_SplitText, letters, 'a')->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SplitText, commas, ',')->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Replace(benchmark::State& state) {
    const DynString text(std::string(state.range(0), 'a').c_str());
    const DynString rep(std::string(100, 'r').c_str());
    for (auto _ : state) benchmark::DoNotOptimize(REPLACE_S(text, "a", rep).length);
}
BENCHMARK(BM_Replace)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_FormatNumber(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(FORMATNUMBER_S(2147483648.0, 2, 7).length);
        benchmark::DoNotOptimize(FORMATNUMBER_S(0, 2147483648.0, 1e300).length);
    }
}
BENCHMARK(BM_FormatNumber)->Unit(benchmark::kMicrosecond);

void BM_DimNumbers(benchmark::State& state) {
    for (auto _ : state) {
        NumberArray a;
        a.dim(1e9);
        benchmark::DoNotOptimize(a.capacity);
    }
}
BENCHMARK(BM_DimNumbers)->Unit(benchmark::kMicrosecond);

void BM_DimStrings(benchmark::State& state) {
    for (auto _ : state) {
        TypedArray<DynString> a;
        a.dim(1e9);
        benchmark::DoNotOptimize(a.capacity);
    }
}
BENCHMARK(BM_DimStrings)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
