// Micro-benchmarks of primepairs: the sieve, and each pair loop on one n and on a stream of
// numbers in scattered order, as the program meets them.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "primepairs.h"

namespace {

constexpr int fits = 8000; // an n whose entries, 32 KB, all fit in a 32 KB first-level cache
constexpr int step = 7919; // a prime step that visits the numbers up to maxn in scattered order

// The sieve; run again on a filled table it does the same work.
void sieve(benchmark::State &state) {
    for (auto _ : state) {
        gen();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(sieve)->Unit(benchmark::kMicrosecond);

// Skips a benchmark of a loop this machine cannot run; returns whether it may run.
bool runs(benchmark::State &state, int (*loop)(int)) {
#ifdef PRIMEPAIRS_WIDE
    if ((loop == pairs_avx2 && !has_avx2()) || (loop == pairs_avx512 && !has_avx512f())) {
        state.SkipWithError("the machine lacks the loop's instructions");
        return false;
    }
#endif
    static_cast<void>(state);
    static_cast<void>(loop);
    return true;
}

// A pair loop for one n: maxn, the largest supported, 30030, the most pairs, and one whose
// entries stay in the first-level cache.
void one(benchmark::State &state, int (*loop)(int)) {
    gen();
    if (!runs(state, loop)) return;
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(loop(n));
    state.SetItemsProcessed(state.iterations() * (n / 2 - 1));
}
BENCHMARK_CAPTURE(one, pairs, pairs)->Arg(maxn)->Arg(30030)->Arg(fits);
BENCHMARK_CAPTURE(one, base, pairs_base)->Arg(maxn)->Arg(30030)->Arg(fits);
#ifdef PRIMEPAIRS_WIDE
BENCHMARK_CAPTURE(one, avx2, pairs_avx2)->Arg(maxn)->Arg(30030)->Arg(fits);
BENCHMARK_CAPTURE(one, avx512, pairs_avx512)->Arg(maxn)->Arg(30030)->Arg(fits);
#endif

// A pair loop over every n from 1 to maxn in scattered order, so that, as in the program,
// each n finds in the caches what the one before it left there.
void scattered(benchmark::State &state, int (*loop)(int)) {
    gen();
    if (!runs(state, loop)) return;
    long long ks = 0; // values of k that the loops test, 0 for n below 4
    for (int i = 1; i <= maxn; ++i) ks += std::max(0, (i * step % maxn + 1) / 2 - 1);
    for (auto _ : state)
        for (int i = 1; i <= maxn; ++i) benchmark::DoNotOptimize(loop(i * step % maxn + 1));
    state.SetItemsProcessed(state.iterations() * ks);
}
BENCHMARK_CAPTURE(scattered, pairs, pairs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scattered, base, pairs_base)->Unit(benchmark::kMillisecond);
#ifdef PRIMEPAIRS_WIDE
BENCHMARK_CAPTURE(scattered, avx2, pairs_avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scattered, avx512, pairs_avx512)->Unit(benchmark::kMillisecond);
#endif

} // namespace
