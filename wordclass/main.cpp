// The wordclass program: marks a count of words read from standard input.
#include <unistd.h>

#include <cstdio>

#include "wordclass.h"

int main(int argc, char ** /*argv*/) {
    // The program takes no arguments; any at all is a mistake, named before anything is read.
    if (argc > 1) {
        std::fputs("usage: wordclass < input (a count, then that many words)\n", stderr);
        return 2;
    }
    return run(STDIN_FILENO, stdout, stderr);
}
