// What the probes share: the clock of this machine, from a chain of dependent additions, and
// the median of a few timings. A probe runs one program's hot loop alone, so that an emulator
// can count how often each of its blocks runs, and times it here, for bench/mca.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace probe {

using clock_type = std::chrono::steady_clock;
constexpr int chain_links = 16;        // dependent additions in one turn of the clock's loop
constexpr long chain_turns = 1L << 25; // turns of the clock's loop in one timing
constexpr int clock_timings = 7;       // timings of the clock, of which the fastest counts

// Returns the nanoseconds since t.
inline double since(clock_type::time_point t) {
    return std::chrono::duration<double, std::nano>(clock_type::now() - t).count();
}

// Returns the median of v, which is not empty.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Returns the clock in GHz: the additions of a chain, each waiting for the one before, which
// a processor does at one a cycle, over the nanoseconds they take. The empty statement after
// each addition keeps the compiler from folding the chain.
inline double ghz() {
    double best = 0;
    for (int r = 0; r < clock_timings; ++r) {
        unsigned long x = 1;
        const unsigned long y = 2 * static_cast<unsigned long>(r) + 2;
        const auto t = clock_type::now();
        for (long i = 0; i < chain_turns; ++i) {
#pragma GCC unroll 16
            for (int k = 0; k < chain_links; ++k) {
                x += y;
                asm volatile("" : "+r"(x));
            }
        }
        best = std::max(best, static_cast<double>(chain_turns) * chain_links / since(t));
        if (x % 2 == 0) std::puts("probe: the chain lost its low bit"); // never: x stays odd
    }
    return best;
}

// Returns the number that argument i of argv gives, or stops the probe with its usage line.
inline long number(int argc, char **argv, int i, const char *usage) {
    char *end = nullptr;
    const long v = i < argc ? std::strtol(argv[i], &end, 10) : -1;
    if (i >= argc || *end != '\0' || v < 0) {
        std::fprintf(stderr, "probe: usage: %s\n", usage);
        std::exit(2);
    }
    return v;
}

} // namespace probe
