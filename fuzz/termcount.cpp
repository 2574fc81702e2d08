// Drives termcount's input loop with arbitrary bytes, once to the end of the input and once to
// a read error after it, and checks every report against a plain model: the pairs as stream
// extraction of long long reads them, and a walk taken one step at a time.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "pieces.h"
#include "termcount.h"

namespace {

// Steps the model takes before it leaves a walk undecided. No walk from a 64-bit start is
// known to take more than a few thousand, into its cycle or down to 1.
constexpr long long step_cap = 100000;

// A term of 0 or below as its magnitude, hi * 2^64 + lo, which walks from 0 or below keep
// down to 2^127: one step further the term would leave a 128-bit two's complement type, and
// the walk ends there.
using magnitude = std::pair<std::uint64_t, std::uint64_t>;
constexpr std::uint64_t hi_max = 1ULL << 63; // 2^127 = hi_max * 2^64

// Adds b to a; returns false, leaving a as it was, when the sum would pass 2^127.
bool add(magnitude &a, const magnitude &b) {
    const std::uint64_t lo = a.second + b.second;
    const std::uint64_t hi = a.first + b.first + (lo < a.second ? 1 : 0);
    if (hi > hi_max || (hi == hi_max && lo != 0) || hi < a.first) return false;
    a = {hi, lo};
    return true;
}

// Returns the number of terms of the walk from A under limit, taken by the rules one step at
// a time, or -1 when the walk takes more than step_cap steps.
long long model(long long A, long long limit) {
    long long count = 1;
    if (A > 0) {
        // Positive terms stay positive, and one above the limit, which is below 2^63, ends
        // the walk; 3t + 1 beyond 64 bits is beyond every limit.
        constexpr std::uint64_t odd_max = (UINT64_MAX - 1) / 3;
        auto t = static_cast<std::uint64_t>(A);
        for (long long step = 0; step < step_cap; ++step) {
            if (t % 2 != 0 && t > odd_max) return count;
            t = t % 2 != 0 ? 3 * t + 1 : t / 2;
            if (t > static_cast<std::uint64_t>(LLONG_MAX) || static_cast<long long>(t) > limit)
                return count;
            ++count;
            if (t == 1) return count;
        }
        return -1;
    }
    // The term -m is above the limit when m is below -limit, for a negative limit.
    const magnitude least{0, limit < 0 ? 0 - static_cast<std::uint64_t>(limit) : 0};
    magnitude m{0, 0 - static_cast<std::uint64_t>(A)};
    std::set<magnitude> seen{m};
    for (long long step = 0; step < step_cap; ++step) {
        if (m.second % 2 != 0) {
            // 3t + 1 of t = -m is -(3m - 1): (m - 1) + m + m, where m - 1 clears the lowest
            // bit of the odd m, and the partial sums grow up to 3m - 1.
            magnitude n{m.first, m.second - 1};
            for (int k = 0; k < 2; ++k)
                if (!add(n, m)) return count;
            m = n;
        } else {
            m = {m.first >> 1, (m.second >> 1) | (m.first << 63)};
        }
        if (m < least) return count;
        if (!seen.insert(m).second) return count;
        ++count;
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
