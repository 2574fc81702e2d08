// The entry of primepairs: refuses arguments, builds the prime table, then answers its input.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <cstdio>

#include "primepairs.h"

namespace {

constexpr const char *usage = "usage: primepairs < input (whole numbers, ending with 0)\n";
constexpr int misuse = 2; // exit status for a call with arguments

} // namespace

int main(int argc, [[maybe_unused]] char **argv) {
#ifdef _WIN32
    // Windows opens the standard streams in text mode, which writes CR LF for a line feed,
    // reads a CR LF as a line feed and ends the input at a 0x1A byte: the bytes must pass
    // as they are, the diagnostics' included.
    for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
#endif
    // The program takes no arguments; given any, it says how to call it and reads nothing.
    if (argc > 1) {
        std::fputs(usage, stderr);
        return misuse;
    }
    gen();
    return run(stdin, stdout, stderr);
}
