// Drives termcount's input loop with arbitrary bytes.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "termcount.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    std::ostringstream out, err;
    if (run(in, out, err) != 0 || !err.str().empty()) std::abort();
    // Every report is two lines.
    std::string text = out.str();
    const auto lines = std::count(text.begin(), text.end(), '\n');
    if (lines % 2 != 0 || (!text.empty() && text.back() != '\n')) std::abort();
    return 0;
}
