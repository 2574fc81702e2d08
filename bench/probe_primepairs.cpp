// primepairs' probe: the pair loop of 16-byte vectors, which every processor runs, at the
// largest n.
//   probe_primepairs RUNS      pairs_base(32770) RUNS times: the median nanoseconds of one
#include "primepairs.h"
#include "probe.h"

int main(int argc, char **argv) {
    const long runs = probe::number(argc, argv, 1, "probe_primepairs RUNS");
    gen();
    std::vector<double> ns;
    int count = 0;
    for (long r = 0; r < runs; ++r) {
        const auto t = probe::clock_type::now();
        count = pairs_base(maxn);
        ns.push_back(probe::since(t));
    }
    std::printf("%.0f %d\n", probe::median(ns), count);
    return 0;
}
