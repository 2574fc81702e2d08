// The bigfact program: factorials of the whole numbers on standard input.
#include <cstdio>

#include "bigfact.h"

int main(int argc, char ** /*argv*/) {
    // The input is the only way in: any argument is a mistake, answered before reading.
    if (argc > 1) {
        std::fputs("usage: bigfact < input (whole numbers from 0 to 1776)\n", stderr);
        return 2;
    }
    return run(stdin, stdout, stderr);
}
