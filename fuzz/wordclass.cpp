// Drives wordclass's input loop with arbitrary bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "wordclass.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    static FILE *sink = std::fopen("/dev/null", "w");
    FILE *in = fmemopen(const_cast<unsigned char *>(data), size, "r");
    char *text = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&text, &len);
    if (sink == nullptr || in == nullptr || out == nullptr) std::abort();
    int status = run(in, out, sink);
    std::fclose(in);
    std::fclose(out);
    // Marks at the even places, line feeds between them, none at the end.
    bool ok = len == 0 || len % 2 == 1;
    for (size_t i = 0; ok && i < len; ++i)
        ok = i % 2 == 1 ? text[i] == '\n' : std::strchr("+-*?", text[i]) != nullptr;
    std::free(text);
    if (!ok || (status != 0 && status != 1)) std::abort();
    return 0;
}
