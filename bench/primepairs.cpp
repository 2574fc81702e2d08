#include <benchmark/benchmark.h>

#include "primepairs.h"

namespace {

// The sieve; run again on a filled table it does the same work.
void sieve(benchmark::State &state) {
    for (auto _ : state) {
        gen();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(sieve)->Unit(benchmark::kMicrosecond);

// The pair loop for one n: 32770, the largest supported, and 30030, the most pairs.
void pair_loop(benchmark::State &state) {
    gen();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(pairs(n));
    state.SetItemsProcessed(state.iterations() * (n / 2 - 1));
}
BENCHMARK(pair_loop)->Arg(32770)->Arg(30030)->Unit(benchmark::kMicrosecond);

} // namespace
