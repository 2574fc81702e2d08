// The entry of primepairs: refuses arguments, builds the prime table, then answers its input.
#include <cstdio>

#include "primepairs.h"

namespace {

constexpr const char *usage = "usage: primepairs < input (whole numbers, ending with 0)\n";
constexpr int misuse = 2; // exit status for a call with arguments

} // namespace

int main(int argc, [[maybe_unused]] char **argv) {
    // The program takes no arguments; given any, it says how to call it and reads nothing.
    if (argc > 1) {
        std::fputs(usage, stderr);
        return misuse;
    }
    gen();
    return run(stdin, stdout, stderr);
}
