// The wordclass program: marks a count of words read from standard input.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <unistd.h>

#include <cstdio>

#include "wordclass.h"

int main(int argc, char ** /*argv*/) {
#ifdef _WIN32
    // Windows opens the standard streams in text mode, which writes CR LF for a line feed,
    // reads a CR LF as a line feed and ends the input at a 0x1A byte: the bytes must pass
    // as they are, the diagnostics' included.
    for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
#endif
    // The program takes no arguments; any at all is a mistake, named before anything is read.
    if (argc > 1) {
        std::fputs("usage: wordclass < input (a count, then that many words)\n", stderr);
        return 2;
    }
    return run(STDIN_FILENO, stdout, stderr);
}
