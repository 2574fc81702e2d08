// termcount's functions: the walk that counts terms, the reader of numbers and the case loop
// that reads pairs and writes one report for each.
#include "termcount.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace {

// Terms of a walk from 0 or below are kept in a type wider than the input, so that the
// successor of every 64-bit odd term can be formed exactly.
__extension__ using wide = __int128;
__extension__ using uwide = unsigned __int128;

constexpr wide wide_max = static_cast<wide>(~static_cast<uwide>(0) >> 1);
constexpr wide wide_min = -wide_max - 1;

// Odd terms of 0 or below from this bound up, and no others, have a successor 3t + 1 inside
// the wide type: it is the exact (wide_min - 1) / 3, whose successor is wide_min itself.
constexpr wide min_odd = wide_min / 3 - 1;
static_assert(min_odd % 2 != 0 && (min_odd + 1) + 2 * min_odd == wide_min);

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
    const auto u0 = static_cast<unsigned long long>(v);
    unsigned long long u = v < 0 ? 0 - u0 : u0;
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

// Returns the term after t, for t of 0 or below and odd t from min_odd up. 3t + 1 is formed
// in unsigned arithmetic, modulo 2^128, where 3t alone cannot overflow as it would at min_odd;
// the result lies inside the wide type, so it converts back to its exact value.
wide next(wide t) {
    return t % 2 != 0 ? static_cast<wide>(3 * static_cast<uwide>(t) + 1) : t / 2;
}

// Counts the terms of a walk from a start of 0 or below. Such a walk stays at 0 or below, so
// it never meets the term 1: it ends before a term above the limit or before the first term
// it has already visited. Brent's method finds the cycle without remembering terms.
long long cycle(long long A, long long limit) {
    wide t = A, saved = A;
    long long count = 1, power = 1, lam = 0;
    for (;;) {
        // Every term here is exact, but a successor below the wide range cannot be formed:
        // the walk ends there, as it would before a term above the limit, and returns the
        // terms visited so far. No 64-bit start is known to get there.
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
    // two walkers lam terms apart take to meet. Both walk terms already seen above.
    wide slow = A, fast = A;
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

// Tells whether c is white space in the C locale, which stream extraction skips.
bool space(char c) {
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

long long alg(long long A, long long limit) {
    if (A <= 0) return cycle(A, limit);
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

got read(source &s, long long &v) {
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
        while (space(*p)) ++p;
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
    long long n = 0;
    while (live) {
        const char *const first = p;
        while (digit(*p)) u = u * 10 + static_cast<unsigned long long>(*p++ - '0');
        n += p - first;
        if (p < e || !(live = more())) break;
    }
    // The end of the input right after a number ends only the number, unlike a read error.
    if (!live && s.in->bad()) return done(got::error);
    const unsigned long long top = minus ? magnitude_max : magnitude_max - 1;
    if (n > max_digits || (n == max_digits && u > top)) return done(got::end);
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
    while ((g = read(s, A)) == got::number && (g = read(s, limit)) == got::number &&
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
