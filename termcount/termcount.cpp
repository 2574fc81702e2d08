// termcount's functions: the walk that counts terms, the reader of numbers and the case loop
// that reads pairs and writes one report for each.
#include "termcount.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <ostream>

namespace {

// Terms of a walk from 0 or below stay at 0 or below. They are kept as their magnitudes -t,
// in 128 bits of two 64-bit pieces, so that the successor of every 64-bit odd term can be
// formed exactly; they reach down to -2^127, the lowest value of a 128-bit two's complement
// type, and no further.
struct depth {
    std::uint64_t hi, lo; // the magnitude is hi * 2^64 + lo

    constexpr bool operator==(const depth &d) const { return hi == d.hi && lo == d.lo; }
    constexpr bool operator!=(const depth &d) const { return !(*this == d); }
};

constexpr int top_bit = 63; // of a piece

// Returns the magnitude of the term after the term of magnitude m, for even m and odd m up to
// odd_max: an even term halves, and 3t + 1 of an odd term t = -m is -(3m - 1).
constexpr depth next(depth m) {
    if ((m.lo & 1) == 0) return {m.hi >> 1, (m.lo >> 1) | (m.hi << top_bit)};
    // 3m - 1 is 2m + (m - 1), where m - 1 only clears the lowest bit of the odd m; the sum's
    // carry out of the low piece goes to the high one. Up to odd_max, 2m and the sum are
    // below 2^128, so no bit is lost.
    const depth twice{(m.hi << 1) | (m.lo >> top_bit), m.lo << 1};
    const std::uint64_t lo = twice.lo + (m.lo - 1);
    return {twice.hi + m.hi + (lo < twice.lo ? 1 : 0), lo};
}

// The largest odd magnitude whose successor is at most 2^127: (2^127 + 1) / 3, whose successor
// is 2^127 itself. The successor of a larger odd magnitude is at least 2^127 + 6.
constexpr depth odd_max{0x2aaaaaaaaaaaaaaa, 0xaaaaaaaaaaaaaaab};
constexpr depth deepest{1ULL << top_bit, 0}; // 2^127
static_assert((odd_max.lo & 1) != 0 && next(odd_max) == deepest);

// Tells whether the magnitude m is odd and above odd_max, so that its successor would pass
// 2^127.
constexpr bool past(depth m) {
    return (m.lo & 1) != 0 && (m.hi > odd_max.hi || (m.hi == odd_max.hi && m.lo > odd_max.lo));
}

constexpr char sentinel = '\0'; // after a piece of input: neither white space nor a digit
constexpr unsigned long long magnitude_max = 1ULL << 63; // of the lowest long long
constexpr int max_digits = 19;  // of a 64-bit magnitude, leading zeros aside
constexpr int number_cap = 20;  // characters of the longest long long, -9223372036854775808
constexpr int report_cap = 128; // the report's 42 characters of text, four numbers, a line feed
static_assert(report_cap >= 42 + 4 * number_cap + 1);

using traits = std::istream::traits_type;

// Copies text to the characters just before p; returns the start of the copy.
template <size_t N> char *put_back(char *p, const char (&text)[N]) {
    return std::copy_backward(text, text + N - 1, p);
}

// Writes v to the characters just before p as stream insertion writes a long long by default;
// returns the start. Written from its last digit back, a number needs no count of its digits
// first; the digits go two at a time, from a table of the hundred pairs.
char *put_back(char *p, long long v) {
    static constexpr char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
    // The magnitude as unsigned: 0 - u is exact there for the lowest value as well.
    const auto bits = static_cast<unsigned long long>(v);
    unsigned long long u = v < 0 ? 0 - bits : bits;
    while (u >= 100) {
        const unsigned long long r = u % 100;
        u /= 100;
        p -= 2;
        p[0] = pairs[2 * r];
        p[1] = pairs[2 * r + 1];
    }
    if (u >= 10) {
        p -= 2;
        p[0] = pairs[2 * u];
        p[1] = pairs[2 * u + 1];
    } else {
        *--p = static_cast<char>('0' + u);
    }
    if (v < 0) *--p = '-';
    return p;
}

// Counts the terms of a walk from the term of magnitude start, at 0 or below. Such a walk
// stays at 0 or below, so it never meets the term 1: it ends before a term above the limit or
// before the first term it has already visited. Brent's method finds the cycle without
// remembering terms.
long long cycle(depth start, long long limit) {
    // A term is above a negative limit when its magnitude is below the limit's, and above no
    // limit of 0 or more; 0 - limit is exact in unsigned arithmetic for the lowest limit too.
    const std::uint64_t least = limit < 0 ? 0 - static_cast<std::uint64_t>(limit) : 0;
    depth t = start, saved = start;
    long long count = 1, power = 1, lam = 0;
    for (;;) {
        // Every term here is exact, but a successor below -2^127 is not formed: the walk ends
        // there, as it would before a term above the limit, and returns the terms visited so
        // far. No 64-bit start is known to get there.
        if (past(t)) return count;
        t = next(t);
        if (t.hi == 0 && t.lo < least) return count;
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
    // two walkers lam terms apart take to meet. Both walk terms already seen above.
    depth slow = start, fast = start;
    for (long long i = 0; i < lam; ++i) fast = next(fast);
    long long tail = 0;
    for (; slow != fast; ++tail) {
        slow = next(slow);
        fast = next(fast);
    }
    return tail + lam;
}

// Returns the number of trailing zero bits of t, which is not 0.
int zeros(unsigned long long t) {
    return __builtin_ctzll(t);
}

// Counts the terms of a walk from a positive start. It is kept out of alg so that its loop has
// the registers to itself: inlined beside the call of cycle, the loop took one more move per
// odd term.
[[gnu::noinline]] long long climb(long long A, long long limit) {
    // A positive walk stays positive and is known to reach 1 from every 64-bit start. An odd
    // term t goes on only when 3t + 1 <= limit, that is when t <= (limit - 1) / 3, so every
    // term that is formed lies within the limit and the 64-bit range and is exact; a term
    // that would pass the limit is never formed.
    const auto odd_cap = static_cast<unsigned long long>(limit > 0 ? (limit - 1) / 3 : 0);
    auto t = static_cast<unsigned long long>(A);
    long long count = 1;
    // A run of halvings is taken in one step: its terms fall, so when the first, t / 2, is
    // within the limit all of them are, and only the last of them, which is odd, may be 1.
    if (t % 2 == 0) {
        if (static_cast<long long>(t / 2) > limit) return count;
        const int k = zeros(t);
        count += k;
        t >>= k;
        if (t == 1) return count;
    }
    for (;;) { // t is odd; 3t + 1 is even, and it and its halves are within the limit
        if (t > odd_cap) return count;
        t = 3 * t + 1;
        const int k = zeros(t);
        count += 1 + k;
        t >>= k;
        if (t == 1) return count;
    }
}

// Tells whether c is white space in the C locale, which stream extraction skips.
bool blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Tells whether c is a decimal digit.
bool digit(char c) {
    return c >= '0' && c <= '9';
}

// Takes the next piece of input into s and marks its end; returns false at the end of the
// input or at a read error, which leaves the stream bad.
bool fill(source &s) {
    std::istream &in = *s.in;
    // peek waits for input as a read by stream extraction would, and stores a read error in
    // the stream; readsome then takes what the stream buffer holds without waiting again.
    if (traits::eq_int_type(in.peek(), traits::eof())) return false;
    std::streamsize n = in.readsome(s.buf, chunk_cap);
    if (n <= 0) {
        // A stream buffer that keeps no characters of its own hands them over one at a time.
        const traits::int_type c = in.get();
        if (traits::eq_int_type(c, traits::eof())) return false;
        s.buf[0] = traits::to_char_type(c);
        n = 1;
    }
    s.at = 0;
    s.size = static_cast<std::size_t>(n);
    s.buf[s.size] = sentinel;
    return true;
}

} // namespace

long long alg_below(std::uint64_t hi, std::uint64_t lo, long long limit) {
    return cycle({hi, lo}, limit);
}

long long alg(long long A, long long limit) {
    // The magnitude of A of 0 or below is exact in unsigned arithmetic for the lowest A too.
    return A > 0 ? climb(A, limit) : cycle({0, 0 - static_cast<std::uint64_t>(A)}, limit);
}

got read_number(source &s, long long &v) {
    // The characters of the piece at hand are walked through local pointers, which stay in
    // registers, and each loop over white space or digits stops at the sentinel after the
    // piece without a test of its own; s.at is brought up to date on the way out.
    const char *p = s.buf + s.at, *e = s.buf + s.size;
    // Takes the next piece once p has reached e; returns false when there is none.
    auto more = [&] {
        if (!fill(s)) return false;
        p = s.buf;
        e = s.buf + s.size;
        return true;
    };
    // Returns r, with s told how far the read went.
    auto done = [&](got r) {
        s.at = static_cast<std::size_t>(p - s.buf);
        return r;
    };
    // Returns what a read that found no character to go on with ends in.
    auto ended = [&] { return done(s.in->bad() ? got::error : got::end); };

    for (;;) {
        while (blank(*p)) ++p;
        if (p < e) break;
        if (!more()) return ended();
    }
    const bool minus = *p == '-';
    if (minus || *p == '+') {
        ++p;
        if (p == e && !more()) return ended();
    }
    if (!digit(*p)) return done(got::end);
    // Digits are taken to the end of the run even past the range, as stream extraction takes
    // them, so that a read error straight after them is seen as one. Leading zeros add
    // nothing; of the digits after them, 19 fit in 64 unsigned bits and 20 pass the range.
    bool live = true; // the input goes on at p
    for (;;) {
        while (*p == '0') ++p;
        if (p < e || !(live = more())) break;
    }
    unsigned long long u = 0;
    long long significant = 0; // digits after the leading zeros
    while (live) {
        const char *const first = p;
        while (digit(*p)) u = u * 10 + static_cast<unsigned long long>(*p++ - '0');
        significant += p - first;
        if (p < e || !(live = more())) break;
    }
    // The end of the input right after a number ends only the number, unlike a read error.
    if (!live && s.in->bad()) return done(got::error);
    const unsigned long long top = minus ? magnitude_max : magnitude_max - 1;
    if (significant > max_digits || (significant == max_digits && u > top)) return done(got::end);
    // The magnitude 2^63 of the lowest value has no positive long long; it is formed from
    // u - 1, which has.
    v = minus && u != 0 ? -static_cast<long long>(u - 1) - 1 : static_cast<long long>(u);
    return done(got::number);
}

// Hands text to out and flushes it, as a write and a flush through the stream do, without
// their checks on every call: a stream that has failed takes nothing more, and a failure
// leaves it bad.
void emit(std::ostream &out, const char *text, std::streamsize n) {
    if (!out) return;
    std::streambuf *b = out.rdbuf();
    if (b == nullptr || b->sputn(text, n) != n || b->pubsync() == -1)
        out.setstate(std::ios::badbit);
}

int run(std::istream &in, std::ostream &out, std::ostream &err) {
    source s(in);
    long long cases = 0, A = 0, limit = 0;
    got g = got::end;
    while ((g = read_number(s, A)) == got::number && (g = read_number(s, limit)) == got::number &&
           !(A < 0 && limit < 0)) {
        ++cases;
        const long long terms = alg(A, limit);
        // The report is built in fixed storage from its end back, so that no number needs a
        // count of its digits first, and handed to the stream in one piece, then flushed, so
        // that it is out before the next pair is read.
        char text[report_cap];
        char *const end = text + report_cap;
        char *p = put_back(put_back(end, "\n"), terms);
        p = put_back(put_back(p, ", number \nof terms = "), limit);
        p = put_back(put_back(p, ", limit = "), A);
        p = put_back(put_back(put_back(p, ": A = "), cases), "Case ");
        emit(out, p, end - p);
    }
    int status = 0;
    if (g == got::error) {
        err << "termcount: cannot read standard input\n";
        status = 1;
    }
    if (!out) {
        err << "termcount: cannot write standard output\n";
        status = 1;
    }
    return status;
}
