#include "termcount.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <istream>
#include <ostream>

namespace {

// Terms of a walk that may not end are kept in a type wider than the input, so that the
// successor of every 64-bit odd term can be formed exactly.
__extension__ using wide = __int128;
__extension__ using uwide = unsigned __int128;

constexpr wide wide_max = static_cast<wide>(~static_cast<uwide>(0) >> 1);
constexpr wide wide_min = -wide_max - 1;

// Odd terms from this bound up have a successor 3t + 1 inside the wide type.
constexpr wide min_odd = wide_min / 3;

constexpr int number_cap = 20;  // characters of the longest long long, -9223372036854775808
constexpr int report_cap = 128; // the report's 47 characters of text and four numbers

// Copies text to p; returns the end of the copy.
template <size_t N> char *put(char *p, const char (&text)[N]) {
    return std::copy(text, text + N - 1, p);
}

// Writes v to p as stream insertion writes a long long by default; returns the end.
char *put(char *p, long long v) {
    return std::to_chars(p, p + number_cap, v).ptr;
}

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
    // A positive walk stays positive and is known to reach 1 from every 64-bit start. An odd
    // term t goes on only when 3t + 1 <= limit, that is when t <= (limit - 1) / 3; under that
    // bound 3t + 1 also stays inside the 64-bit range.
    const long long odd_cap = limit > 0 ? (limit - 1) / 3 : 0;
    long long t = A, count = 1;
    for (;;) {
        if (t % 2 == 0) {
            t >>= 1; // the exact half, as t > 0
            if (t > limit) return count;
        } else {
            if (t > odd_cap) return count;
            t = 3 * t + 1;
        }
        ++count;
        if (t == 1) return count;
    }
}

int run(std::istream &in, std::ostream &out, std::ostream &err) {
    long long cases = 0, A = 0, limit = 0;
    while (in >> A >> limit && !(A < 0 && limit < 0)) {
        ++cases;
        const long long terms = alg(A, limit);
        // The report is built in fixed storage and handed to the stream in one piece, which
        // costs a fraction of eight separate insertions.
        char text[report_cap];
        char *p = put(text, "Case ");
        p = put(put(p, cases), ": A = ");
        p = put(put(p, A), ", limit = ");
        p = put(put(p, limit), ", number \nof terms = ");
        p = put(p, terms);
        out.write(text, p - text) << std::endl;
    }
    if (!out) {
        err << "termcount: cannot write standard output\n";
        return 1;
    }
    return 0;
}
