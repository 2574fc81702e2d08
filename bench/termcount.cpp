// Micro-benchmarks of termcount's loops: the walk with its runs of halvings, the number reader
// beside stream extraction, and the case loop with its reports.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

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

constexpr int pairs = 100000;

// Returns pairs lines of A up to 10^6 and a limit from 10^6 to 10^9, drawn with a fixed seed.
std::string input() {
    std::mt19937 rng(1);
    std::uniform_int_distribution<long long> A(1, 1000000), limit(1000000, 1000000000);
    std::string text;
    for (int i = 0; i < pairs; ++i)
        text += std::to_string(A(rng)) + ' ' + std::to_string(limit(rng)) + '\n';
    return text;
}

// Reads every number of the input with the reader.
void reader(benchmark::State &state) {
    const std::string text = input();
    for (auto _ : state) {
        std::istringstream in(text);
        source s(in);
        long long v = 0, sum = 0;
        while (read_number(s, v) == got::number) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * pairs);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(reader);

// Reads every number of the input by stream extraction, as the reader must read them.
void extraction(benchmark::State &state) {
    const std::string text = input();
    for (auto _ : state) {
        std::istringstream in(text);
        long long v = 0, sum = 0;
        while (in >> v) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2 * pairs);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
}
BENCHMARK(extraction);

// Runs the case loop on the input into a string: reading, walking and building the reports.
void loop(benchmark::State &state) {
    const std::string text = input();
    for (auto _ : state) {
        std::istringstream in(text);
        std::ostringstream out, err;
        benchmark::DoNotOptimize(run(in, out, err));
    }
    state.SetItemsProcessed(state.iterations() * pairs);
}
BENCHMARK(loop);

} // namespace
