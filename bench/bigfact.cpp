#include <string>

#include <benchmark/benchmark.h>

#include "bigfact.h"

namespace {

// A 5000-digit number times a 4-digit one, the shape of the last steps of 1776!.
void spmul_5000_by_4(benchmark::State &state) {
    std::string a(5000, '7'), b = "1776";
    for (auto _ : state) benchmark::DoNotOptimize(spmul(a.data(), b.data()));
    state.SetItemsProcessed(state.iterations() * 5000 * 4);
}
BENCHMARK(spmul_5000_by_4);

// The largest factorial, built afresh from 2.
void fact_1776(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(fact(maxn));
}
BENCHMARK(fact_1776)->Unit(benchmark::kMillisecond);

} // namespace
