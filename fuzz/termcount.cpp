// Drives termcount's input loop with arbitrary bytes, once to the end of the input and once to
// a read error after it, and checks every report against a plain model: the pairs as stream
// extraction of long long reads them, and a walk taken one step at a time.
#include <cstdlib>
#include <istream>
#include <set>
#include <sstream>
#include <string>

#include "pieces.h"
#include "termcount.h"

namespace {

__extension__ using wide = __int128;
__extension__ using uwide = unsigned __int128;

constexpr wide wide_max = static_cast<wide>(~static_cast<uwide>(0) >> 1);
constexpr wide wide_min = -wide_max - 1;

// Steps the model takes before it leaves a walk undecided. No walk from a 64-bit start is
// known to take more than a few thousand, into its cycle or down to 1.
constexpr long long step_cap = 100000;

// Adds b to a; returns false, leaving a as it was, when the sum would leave the wide type.
bool add(wide &a, wide b) {
    if (b < 0 ? a < wide_min - b : a > wide_max - b) return false;
    a += b;
    return true;
}

// Returns the number of terms of the walk from A under limit, taken by the rules one step at
// a time, or -1 when the walk takes more than step_cap steps.
long long model(long long A, long long limit) {
    wide t = A;
    long long count = 1;
    std::set<wide> seen{t}; // the terms of a walk from 0 or below
    for (long long step = 0; step < step_cap; ++step) {
        if (t % 2 != 0) {
            // 3t + 1 as 1 + t + t + t: the partial sums lie between 1 and 3t + 1, so one
            // of them leaves the wide type only when 3t + 1 does, and the walk ends there.
            wide n = 1;
            for (int k = 0; k < 3; ++k)
                if (!add(n, t)) return count;
            t = n;
        } else {
            t /= 2;
        }
        if (t > limit) return count;
        if (A <= 0 && !seen.insert(t).second) return count;
        ++count;
        if (t == 1) return count;
    }
    return -1;
}

// Runs the case loop on in, and aborts unless every report and the ending are what the model
// gives for ref, a stream of the same input.
void check(std::istream &in, std::istream &ref) {
    std::ostringstream out, err;
    const int status = run(in, out, err);

    const std::string got = out.str();
    std::size_t at = 0;
    long long cases = 0, A = 0, limit = 0;
    while (ref >> A >> limit && !(A < 0 && limit < 0)) {
        const std::string head = "Case " + std::to_string(++cases) + ": A = " + std::to_string(A) +
                                 ", limit = " + std::to_string(limit) + ", number \nof terms = ";
        if (got.compare(at, head.size(), head) != 0) std::abort();
        at += head.size();
        const std::size_t end = got.find('\n', at);
        if (end == std::string::npos || end == at) std::abort();
        const std::string terms = got.substr(at, end - at);
        at = end + 1;
        const long long want = model(A, limit);
        // A walk that the model leaves undecided is checked only for a count of digits.
        if (want >= 0 ? terms != std::to_string(want)
                      : terms.find_first_not_of("0123456789") != std::string::npos)
            std::abort();
    }
    if (at != got.size()) std::abort();
    // The reference stream is bad exactly when its reads ended at the read error.
    const bool unreadable = ref.bad();
    if (status != (unreadable ? 1 : 0)) std::abort();
    if (err.str() != (unreadable ? "termcount: cannot read standard input\n" : "")) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::istringstream whole(text), whole_ref(text);
    check(whole, whole_ref);
    // Small pieces put the borders between reads inside numbers and white space.
    pieces small(text, 1 + size % 7, ending::error), small_ref(text, 1 + size % 7, ending::error);
    std::istream in(&small), ref(&small_ref);
    check(in, ref);
    return 0;
}
