#include <benchmark/benchmark.h>

#include "termcount.h"

namespace {

// Walks every start from 1 up to the argument under a limit that lets each walk reach 1.
void positive(benchmark::State &state) {
    const long long last = state.range(0);
    for (auto _ : state) {
        long long terms = 0;
        for (long long A = 1; A <= last; ++A) terms += alg(A, 1LL << 40);
        benchmark::DoNotOptimize(terms);
    }
    state.SetItemsProcessed(state.iterations() * last);
}
BENCHMARK(positive)->Arg(1000)->Arg(100000);

// Walks every start from -1 down to minus the argument into its cycle.
void negative(benchmark::State &state) {
    const long long last = state.range(0);
    for (auto _ : state) {
        long long terms = 0;
        for (long long A = 1; A <= last; ++A) terms += alg(-A, 0);
        benchmark::DoNotOptimize(terms);
    }
    state.SetItemsProcessed(state.iterations() * last);
}
BENCHMARK(negative)->Arg(1000)->Arg(100000);

} // namespace
