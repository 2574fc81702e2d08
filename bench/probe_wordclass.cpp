// wordclass's probe: the whole run, the reader and the marks, on a file of words.
//   probe_wordclass FILE RUNS  run on FILE RUNS times, the marks to /dev/null: the median
//                              nanoseconds of one
#include <fcntl.h>
#include <unistd.h>

#include "probe.h"
#include "wordclass.h"

int main(int argc, char **argv) {
    const char *usage = "probe_wordclass FILE RUNS";
    const long runs = probe::number(argc, argv, 2, usage);
    FILE *out = std::fopen("/dev/null", "w");
    if (out == nullptr) {
        std::fputs("probe: cannot open /dev/null\n", stderr);
        return 1;
    }
    std::vector<double> ns;
    for (long r = 0; r < runs; ++r) {
        const int fd = ::open(argv[1], O_RDONLY);
        if (fd < 0) {
            std::fprintf(stderr, "probe: cannot open %s\n", argv[1]);
            return 1;
        }
        const auto t = probe::clock_type::now();
        const int status = run(fd, out, stderr);
        ns.push_back(probe::since(t));
        ::close(fd);
        if (status != 0) return status;
    }
    std::printf("%.0f\n", probe::median(ns));
    return 0;
}
