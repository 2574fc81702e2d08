// Micro-benchmarks of the multiplier, whose rows run side by side, and of the factorial builder.
#include <string>

#include <benchmark/benchmark.h>

#include "bigfact.h"

namespace {

// A 5000-digit number times one of 1 to 4 digits, the shapes of the steps of 1776!: the rows
// of a short multiplier run side by side, so a call costs about the same for each length.
void spmul_5000_by(benchmark::State &state) {
    const int lb = static_cast<int>(state.range(0));
    std::string a(5000, '7'), b = std::string("1776").substr(0, lb);
    for (auto _ : state) benchmark::DoNotOptimize(spmul(a.data(), b.data()));
    state.SetItemsProcessed(state.iterations() * 5000 * lb);
}
BENCHMARK(spmul_5000_by)->DenseRange(1, 4);

// Two operands of 2502 digits: 626 groups of rows, one after the other.
void spmul_2502_by_2502(benchmark::State &state) {
    std::string a(2502, '7'), b(2502, '3');
    for (auto _ : state) benchmark::DoNotOptimize(spmul(a.data(), b.data()));
    state.SetItemsProcessed(state.iterations() * 2502 * 2502);
}
BENCHMARK(spmul_2502_by_2502)->Unit(benchmark::kMillisecond);

// The largest factorial, built afresh from 2.
void fact_1776(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(fact(maxn));
}
BENCHMARK(fact_1776)->Unit(benchmark::kMillisecond);

} // namespace
