#include "termcount.h"

#include <climits>
#include <istream>
#include <ostream>

namespace {

// Terms of a walk that may not end are kept in a type wider than the input, so that the
// successor of every 64-bit odd term can be formed exactly.
__extension__ using wide = __int128;
__extension__ using uwide = unsigned __int128;

constexpr wide wide_max = static_cast<wide>(~static_cast<uwide>(0) >> 1);
constexpr wide wide_min = -wide_max - 1;

// Largest odd term whose successor 3t + 1 still fits in a long long.
constexpr long long max_odd = (LLONG_MAX - 1) / 3;

// Smallest odd term whose successor 3t + 1 still fits in the wide type.
constexpr wide min_odd = wide_min / 3;

// Returns the term after t.
wide next(wide t) {
    return t % 2 != 0 ? 3 * t + 1 : t / 2;
}

// Counts the terms of a walk from a start of 0 or below. Such a walk stays at 0 or below, so
// it never meets the term 1: it ends before a term above the limit or before the first term
// it has already visited. Brent's method finds the cycle without remembering terms.
long long cycle(long long A, long long limit) {
    wide t = A, saved = A;
    long long count = 1, power = 1, lam = 0;
    for (;;) {
        // A successor below the wide range cannot be formed; the walk ends there, as it
        // would before a term above the limit, and returns the terms visited so far.
        if (t % 2 != 0 && t < min_odd) return count;
        t = next(t);
        if (t > limit) return count;
        ++lam;
        if (t == saved) break;
        ++count;
        if (lam == power) {
            saved = t;
            power *= 2;
            lam = 0;
        }
    }
    // lam is the length of the cycle; the tail before it is as long as the number of steps
    // two walkers lam terms apart take to meet.
    wide slow = A, fast = A;
    for (long long i = 0; i < lam; ++i) fast = next(fast);
    long long tail = 0;
    for (; slow != fast; ++tail) {
        slow = next(slow);
        fast = next(fast);
    }
    return tail + lam;
}

} // namespace

long long alg(long long A, long long limit) {
    if (A <= 0) return cycle(A, limit);
    // A positive walk stays positive and is known to reach 1 from every 64-bit start.
    long long t = A, count = 1;
    for (;;) {
        if (t % 2 == 0)
            t /= 2;
        else if (t > max_odd)
            return count; // 3t + 1 passes LLONG_MAX, and so every limit
        else
            t = 3 * t + 1;
        if (t > limit) return count;
        ++count;
        if (t == 1) return count;
    }
}

int run(std::istream &in, std::ostream &out, std::ostream &err) {
    long long cases = 0, A = 0, limit = 0;
    while (in >> A >> limit && !(A < 0 && limit < 0)) {
        ++cases;
        long long terms = alg(A, limit);
        out << "Case " << cases << ": A = " << A << ", limit = " << limit
            << ", number \nof terms = " << terms << std::endl;
    }
    if (!out) {
        err << "termcount: cannot write standard output\n";
        return 1;
    }
    return 0;
}
