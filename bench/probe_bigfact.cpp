// bigfact's probe: 1776! built by one of the multiplier's kernels, as fact builds it.
//   probe_bigfact clock        the clock in GHz
//   probe_bigfact K RUNS       1776! built RUNS times by kernel K: the median nanoseconds of
//                              one, and its digit steps, the products of the operands' lengths
#include <cstring>

#include "bigfact.h"
#include "probe.h"

namespace {

constexpr int text_cap = 10000; // factorial text and its terminator, as fact keeps it
constexpr int multiplier_cap = 16;

// Builds maxn! by kernel k as fact does; returns its digit steps.
long long factorial(int k) {
    static char result[text_cap];
    char multiplier[multiplier_cap];
    long long steps = 0;
    std::strcpy(result, "2");
    for (int i = 3; i <= maxn; ++i) {
        std::snprintf(multiplier, sizeof multiplier, "%d", i);
        steps += static_cast<long long>(std::strlen(result)) *
                 static_cast<long long>(std::strlen(multiplier));
        std::strcpy(result, spmul_by(k, result, multiplier));
    }
    return steps;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "clock") == 0) {
        std::printf("%.4f\n", probe::ghz());
        return 0;
    }
    const char *usage = "probe_bigfact clock | probe_bigfact KERNEL RUNS";
    const long k = probe::number(argc, argv, 1, usage), runs = probe::number(argc, argv, 2, usage);
    if (k >= kernels() || runs < 1) {
        std::fprintf(stderr, "probe: no kernel %ld here, or no runs\n", k);
        return 2;
    }
    std::vector<double> ns;
    long long steps = 0;
    for (long r = 0; r < runs; ++r) {
        const auto t = probe::clock_type::now();
        steps = factorial(static_cast<int>(k));
        ns.push_back(probe::since(t));
    }
    std::printf("%.0f %lld\n", probe::median(ns), steps);
    return 0;
}
