// Drives primepairs's input loop with arbitrary bytes.
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "primepairs.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    static FILE *sink = std::fopen("/dev/null", "w");
    static const bool table = (gen(), true);
    FILE *in = fmemopen(const_cast<unsigned char *>(data), size, "r");
    char *text = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&text, &len);
    if (!table || sink == nullptr || in == nullptr || out == nullptr) std::abort();
    int status = run(in, out, sink);
    std::fclose(in);
    std::fclose(out);
    // Lines of digits, each ended by a line feed.
    bool ok = len == 0 || text[len - 1] == '\n';
    for (size_t i = 0; ok && i < len; ++i)
        ok = text[i] == '\n' ? i > 0 && text[i - 1] != '\n' : std::isdigit(text[i]) != 0;
    std::free(text);
    if (!ok || (status != 0 && status != 1)) std::abort();
    return 0;
}
