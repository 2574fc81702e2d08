// The bigfact program: factorials of the whole numbers on standard input.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <cstdio>

#include "bigfact.h"

int main(int argc, char ** /*argv*/) {
#ifdef _WIN32
    // Windows opens the standard streams in text mode, which writes CR LF for a line feed,
    // reads a CR LF as a line feed and ends the input at a 0x1A byte: the bytes must pass
    // as they are, the diagnostics' included.
    for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
#endif
    // The input is the only way in: any argument is a mistake, answered before reading.
    if (argc > 1) {
        std::fputs("usage: bigfact < input (whole numbers from 0 to 1776)\n", stderr);
        return 2;
    }
    return run(stdin, stdout, stderr);
}
