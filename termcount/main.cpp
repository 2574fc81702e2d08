// termcount's entry: refuses arguments, then runs the case loop on the standard streams.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <iostream>

#include "termcount.h"

namespace {

constexpr char usage[] = "usage: termcount < input (pairs of numbers: A limit)\n";
constexpr int usage_status = 2;

} // namespace

int main(int argc, [[maybe_unused]] char **argv) {
#ifdef _WIN32
    // Windows opens the standard streams in text mode, which writes CR LF for a line feed,
    // reads a CR LF as a line feed and ends the input at a 0x1A byte: the bytes must pass
    // as they are, the diagnostics' included.
    for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
#endif
    // The program takes no arguments; it reads nothing when it is given any.
    if (argc > 1) {
        std::cerr << usage;
        return usage_status;
    }
    // Every report is flushed as soon as it is written, so reads need not flush cout first.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    return run(std::cin, std::cout, std::cerr);
}
