// Drives bigfact's input loop with arbitrary bytes.
#include <cstdio>
#include <cstdlib>

#include "bigfact.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    // Diagnostics go with the output: only crashes and the exit status count here.
    static FILE *sink = std::fopen("/dev/null", "w");
    FILE *in = fmemopen(const_cast<unsigned char *>(data), size, "r");
    if (in == nullptr || sink == nullptr) std::abort();
    int status = run(in, sink, sink);
    std::fclose(in);
    if (status != 0 && status != 1) std::abort();
    return 0;
}
