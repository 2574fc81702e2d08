// Unit tests of termcount's functions: the walk against its rules and a plain walk, the number
// reader against stream extraction, and the case loop's endings at a read error.
#include "termcount.h"

#include "pieces.h"
#include "table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct walk {
    long long A, limit, terms;
};

void PrintTo(const walk &w, std::ostream *os) {
    *os << w.A << ' ' << w.limit;
}

class Alg : public testkit::table<walk> {};

TEST_P(Alg, CountsTerms) {
    const walk &w = GetParam();
    EXPECT_EQ(alg(w.A, w.limit), w.terms);
}

// Walks that end on the term 1 or before a term above the limit.
TABLE_ROWS(Ending, Alg,
           {{1, 1, 1},  {1, 3, 1},  {1, 4, 4},   {1, 100, 4}, {2, 1, 2},  {2, 0, 1},    {4, 1, 1},
            {4, 2, 3},  {3, 15, 3}, {3, 100, 8}, {6, 3, 2},   {10, 5, 2}, {7, 100, 17}, {7, 52, 17},
            {7, 51, 5}, {0, -3, 1}, {5, -1, 1},  {-6, -3, 4}, {1, 0, 1},  {1, -5, 1}});

// Runs of halvings: the first half decides for the whole run, and a run down to 1 ends there.
TABLE_ROWS(Halving, Alg,
           {{1024, 512, 11},
            {1024, 511, 1},
            {12, 6, 3},
            {12, 5, 1},
            {5, 16, 6},
            {5, 15, 1},
            {1LL << 62, LLONG_MAX, 63},
            {1LL << 62, 1LL << 61, 63},
            {1LL << 62, (1LL << 61) - 1, 1},
            {3LL << 40, 3LL << 39, 48},
            {3LL << 40, (3LL << 39) - 1, 1}});

// Terms past the 64-bit range exceed every limit instead of wrapping around.
TABLE_ROWS(Wide, Alg,
           {{LLONG_MAX, LLONG_MAX, 1},
            {6148914691236517206, LLONG_MAX, 2},
            {LLONG_MAX - 1, LLONG_MAX, 2},
            {27, LLONG_MAX, 112},
            {3074457345618258602, LLONG_MAX, 65},
            {3074457345618258603, LLONG_MAX, 1},
            {LLONG_MAX, LLONG_MIN, 1}});

// Walks from 0 or below that come back to a visited term end before repeating it.
TABLE_ROWS(Cycling, Alg,
           {{0, 5, 1},
            {0, LLONG_MAX, 1},
            {-1, 10, 2},
            {-2, 0, 2},
            {-5, 100, 5},
            {-10, 0, 5},
            {-17, 0, 18},
            {-34, 0, 18},
            {-7, LLONG_MAX, 5},
            {LLONG_MIN, 7, 64},
            {LLONG_MIN, 0, 64},
            {-5, -3, 5},
            {-17, -25, 18},
            {-6, -2, 5},
            {LLONG_MIN, LLONG_MIN, 1}});

// Walks with a tail before their cycle: -3 walks -3, -8, -4 into the cycle of -2 and -1, and
// the odd start -(2^63 - 1) climbs below the 64-bit range before it falls into a cycle.
TABLE_ROWS(Tail, Alg,
           {{-3, 0, 5}, {-3, 5, 5}, {-12, 5, 7}, {-LLONG_MAX, 0, 333}, {-LLONG_MAX, -1, 333}});

// Terms at the borders of the two 64-bit pieces of a magnitude: -(2^64 - 1) / 3 steps to
// -(2^64 - 2), just above -2^64, and the next odd start below it to -(2^64 + 4), just below,
// then halves to -(2^63 + 2); -(2^63 + 1) / 3 steps to -2^63, which the lowest limit lets
// through, and a term below -2^64 is below every limit however low its low piece is.
TABLE_ROWS(Pieces, Alg,
           {{-6148914691236517205, 0, 335},
            {-6148914691236517207, 0, 738},
            {-6148914691236517207, LLONG_MIN, 3},
            {-3074457345618258603, LLONG_MIN, 2}});

// A term of 0 or below as the two 64-bit pieces of its magnitude, under a limit, and the
// count of the walk from it.
struct below {
    std::uint64_t hi, lo;
    long long limit, terms;
};

void PrintTo(const below &b, std::ostream *os) {
    *os << "-(" << b.hi << " * 2^64 + " << b.lo << ") " << b.limit;
}

class AlgBelow : public testkit::table<below> {};

TEST_P(AlgBelow, CountsTerms) {
    const below &b = GetParam();
    EXPECT_EQ(alg_below(b.hi, b.lo, b.limit), b.terms);
}

// Walks at the bottom of the 128-bit range: -2^127 halves down to -1, and -(2^127 + 1) / 3,
// whose high piece is 0x2aaaaaaaaaaaaaaa, steps to it, but the next odd term below, and any
// odd term with a larger high piece, has a successor below -2^127, where the walk ends; one
// with a smaller high piece goes on, however large its low piece. -(2^127 - 5) / 3 steps to
// -(2^127 - 6), whose half -(2^126 - 3) has a successor below -2^127.
TABLE_ROWS(Bottom, AlgBelow,
           {{1ULL << 63, 0, 0, 128},
            {0x2aaaaaaaaaaaaaaa, 0xaaaaaaaaaaaaaaab, 0, 129},
            {0x2aaaaaaaaaaaaaaa, 0xaaaaaaaaaaaaaaab, LLONG_MIN, 66},
            {0x2aaaaaaaaaaaaaaa, 0xaaaaaaaaaaaaaaad, 0, 1},
            {0x2aaaaaaaaaaaaaab, 1, 0, 1},
            {0x2aaaaaaaaaaaaaaa, 0xaaaaaaaaaaaaaaa9, 0, 3},
            {0x2aaaaaaaaaaaaaa9, UINT64_MAX, 0, 801}});

// Walks from the borders of the pieces: a carry out of the low piece, a halving across, and
// the low piece's top bit moving up as a term triples.
TABLE_ROWS(Pieces, AlgBelow,
           {{0, UINT64_MAX, 0, 334},
            {1, 0, 0, 65},
            {1, 1, 0, 804},
            {0, 1ULL << 63, 0, 64},
            {0, (1ULL << 63) + 1, 0, 736}});

// A whole number of 0 or more in base-2^32 digits, the lowest first: room for every successor
// the walk forms, which is below 2^129.
using number = std::array<std::uint32_t, 5>;

constexpr int digit_bits = 32;

// Returns the number 2^64 hi + lo.
number make(std::uint64_t hi, std::uint64_t lo) {
    return {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(lo >> digit_bits),
            static_cast<std::uint32_t>(hi), static_cast<std::uint32_t>(hi >> digit_bits), 0};
}

// Returns 3n + d, for d of 1, or of -1 with n above 0.
number step(const number &n, int d) {
    number r{};
    std::int64_t carry = d; // the digits and 3 times a digit fit, with a carry of -1 to 2
    for (std::size_t i = 0; i < n.size(); ++i) {
        const std::int64_t v = 3 * static_cast<std::int64_t>(n[i]) + carry;
        r[i] = static_cast<std::uint32_t>(v); // v modulo 2^32
        carry = (v - static_cast<std::int64_t>(r[i])) / (std::int64_t{1} << digit_bits);
    }
    return r;
}

// Returns n / 2, rounded down.
number half(const number &n) {
    number r{};
    for (std::size_t i = 0; i < n.size(); ++i) {
        const std::uint32_t up = i + 1 < n.size() ? n[i + 1] : 0;
        r[i] = (n[i] >> 1) | static_cast<std::uint32_t>(up << (digit_bits - 1));
    }
    return r;
}

// Tells whether a is less than b.
bool less(const number &a, const number &b) {
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

// Returns the magnitude of v.
number magnitude(long long v) {
    const auto u = static_cast<std::uint64_t>(v);
    return make(0, v < 0 ? 0 - u : u);
}

// Returns the count under limit of the walk from the term of magnitude n, positive or else 0
// or below. It takes one step at a time on the magnitudes, 3n + 1 or 3n - 1 for an odd term,
// in base-2^32 digits, remembers every term of a walk from 0 or below, and ends such a walk
// before a term below -2^127, the 128-bit range.
long long plain(number n, bool positive, long long limit) {
    const number bound = make(1ULL << 63, 0), unit = make(0, 1), lim = magnitude(limit);
    long long count = 1;
    std::set<number> seen{n};
    for (;;) {
        if (n[0] % 2 != 0) {
            n = step(n, positive ? 1 : -1);
            if (!positive && less(bound, n)) return count;
        } else {
            n = half(n);
        }
        const bool above = positive ? limit < 0 || less(lim, n) : limit < 0 && less(n, lim);
        if (above || (!positive && !seen.insert(n).second)) return count;
        ++count;
        if (positive && n == unit) return count;
    }
}

// Returns the count of the walk from A under limit, by the plain walk.
long long plain(long long A, long long limit) {
    return plain(magnitude(A), A > 0, limit);
}

// Starts from first to last, all under one limit.
struct span {
    long long first, last, limit;
};

void PrintTo(const span &s, std::ostream *os) {
    *os << s.first << " to " << s.last << " under " << s.limit;
}

class AlgSpan : public testkit::table<span> {};

// The fast walk, which takes runs of halvings at once and finds cycles without remembering
// terms, gives the count of the plain walk for every start.
TEST_P(AlgSpan, MatchesThePlainWalk) {
    const span &s = GetParam();
    for (long long A = s.first;; ++A) {
        ASSERT_EQ(alg(A, s.limit), plain(A, s.limit)) << A << ' ' << s.limit;
        if (A == s.last) break; // last may be the largest long long
    }
}

TABLE_ROWS(Starts, AlgSpan,
           {{1, 30000, LLONG_MAX},
            {1, 30000, 1000000},
            {1, 30000, 100},
            {1, 3000, 1},
            {1, 3000, 0},
            {1, 3000, -7},
            {-3000, 0, LLONG_MAX},
            {-3000, 0, 0},
            {-3000, 0, -20},
            {LLONG_MAX - 3000, LLONG_MAX, LLONG_MAX},
            {LLONG_MIN, LLONG_MIN + 300, 0}});

// Random starts across the 64-bit range under random limits, the walk's terms past 2^63
// among them, and the same starts below 0.
TEST(AlgRandom, MatchesThePlainWalk) {
    std::mt19937_64 rng(20261223);
    // Returns a random value from 0 to 2^63 - 1, of a random number of bits.
    auto draw = [&] {
        const unsigned shift = 1 + static_cast<unsigned>(rng() % 63);
        return static_cast<long long>(rng() >> shift);
    };
    for (int i = 0; i < 20000; ++i) {
        const long long A = draw(), B = -A;
        const std::pair<long long, long long> pairs[] = {{A, LLONG_MAX}, {A, A}, {A, draw()},
                                                         {A, -draw()},   {B, 0}, {B, B / 2}};
        for (const auto &[start, limit] : pairs)
            EXPECT_EQ(alg(start, limit), plain(start, limit)) << start << ' ' << limit;
    }
}

// Random starts from 0 down to -2^127, of a random number of bits, under random limits: the
// deeper ones end before a successor below -2^127 as the plain walk does.
TEST(AlgBelowRandom, MatchesThePlainWalk) {
    std::mt19937_64 rng(20261224);
    std::uniform_int_distribution<long long> any(LLONG_MIN, LLONG_MAX);
    for (int i = 0; i < 20000; ++i) {
        // The magnitude has up to 127 bits, or is 2^127 itself.
        const unsigned bits = static_cast<unsigned>(rng() % 129);
        std::uint64_t hi = 0, lo = 0;
        if (bits == 128) {
            hi = 1ULL << 63;
        } else if (bits > 64) {
            hi = rng() >> (128 - bits);
            lo = rng();
        } else if (bits > 0) {
            lo = rng() >> (64 - bits);
        }
        const long long limit = any(rng) / (1LL << (rng() % 63));
        for (const long long l : {0LL, limit})
            EXPECT_EQ(alg_below(hi, lo, l), plain(make(hi, lo), false, l))
                << hi << ' ' << lo << ' ' << l;
    }
}

// What reads of one number after another found, up to the first that found none.
struct numbers_read {
    std::vector<long long> numbers;
    bool error = false; // the last read met a read error

    bool operator==(const numbers_read &o) const {
        return numbers == o.numbers && error == o.error;
    }
};

void PrintTo(const numbers_read &o, std::ostream *os) {
    for (long long v : o.numbers) *os << v << ' ';
    *os << (o.error ? "then a read error" : "then no number");
}

// Returns what stream extraction of long long finds in the buffer.
numbers_read extracted(std::streambuf &b) {
    std::istream in(&b);
    numbers_read o;
    long long v = 0;
    while (in >> v) o.numbers.push_back(v);
    o.error = in.bad();
    return o;
}

// Returns what the reader finds in the buffer.
numbers_read reader(std::streambuf &b) {
    std::istream in(&b);
    source s(in);
    numbers_read o;
    long long v = 0;
    got g = got::number;
    while ((g = read_number(s, v)) == got::number) o.numbers.push_back(v);
    o.error = g == got::error;
    return o;
}

// A way a text reaches the reader: in pieces of a size, ending one way, buffered or not.
struct delivery {
    std::size_t piece;
    ending how;
    bool buffered;
};

const delivery deliveries[] = {
    {1 << 20, ending::eof, true}, {1, ending::eof, true},    {3, ending::error, true},
    {7, ending::eof, true},       {1, ending::error, false}, {chunk_cap + 3, ending::error, true},
};

// Expects the reader to find in text what stream extraction finds, however the text comes.
void expect_as_extraction(const std::string &text) {
    for (const delivery &d : deliveries) {
        pieces a(text, d.piece, d.how, d.buffered), b(text, d.piece, d.how, d.buffered);
        ASSERT_EQ(reader(a), extracted(b))
            << testing::PrintToString(text) << " in pieces of " << d.piece
            << (d.how == ending::error ? ", then a read error" : "");
    }
}

// Tokens at the edges of what stream extraction of a long long takes.
const char *const edges[] = {"0",
                             "-0",
                             "+0",
                             "7",
                             "+7",
                             "-7",
                             "9223372036854775807",
                             "9223372036854775808",
                             "-9223372036854775808",
                             "-9223372036854775809",
                             "+9223372036854775807",
                             "+9223372036854775808",
                             "9999999999999999999",
                             "10000000000000000000",
                             "18446744073709551615",
                             "18446744073709551616",
                             "99999999999999999999",
                             "00000000000000000000000009223372036854775807",
                             "-0000000000000000000000009223372036854775808",
                             "00000000000000000000000009223372036854775808",
                             "000000000000000000000000",
                             "+",
                             "-",
                             "+-1",
                             "-+1",
                             "--1",
                             "++1",
                             "0x10",
                             "1e5",
                             "3.5",
                             "12abc",
                             "1,000",
                             "abc",
                             "\x80",
                             "\xff",
                             "\xa0",
                             "\x85",
                             "\x1c",
                             "\x7f",
                             "\x00",
                             "\xd9\xa3"};

// Separators: every white space of the C locale, none at all, and bytes that other rules
// count as white space but the C locale does not.
const char *const gaps[] = {"", " ", "\t", "\n", "\v", "\f", "\r", " \r\n\t", "\x1c", "\xa0"};

TEST(Reader, TakesWhatStreamExtractionTakesAtTheEdges) {
    for (const char *a : edges) {
        for (const char *gap : gaps) {
            // The one empty C string among the tokens stands for the NUL byte.
            const std::string token = *a != '\0' ? std::string(a) : std::string(1, '\0');
            expect_as_extraction(token);
            std::string text = token;
            expect_as_extraction(text.append(gap).append("5 ").append(token).append("\n-3"));
            text = gap;
            expect_as_extraction(text.append("5").append(gap).append(token).append(gap));
        }
    }
}

// Returns a random text of tokens of every kind: numbers with signs and leading zeros,
// values near the edges, long digit runs, letters and bytes, joined by random separators.
std::string random_text(std::mt19937 &rng) {
    auto roll = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::string text;
    const int tokens = roll(0, 12);
    for (int i = 0; i < tokens; ++i) {
        text += gaps[roll(0, std::size(gaps) - 1)];
        if (roll(0, 3) == 0) text += gaps[roll(1, 7)];
        switch (roll(0, 5)) {
        case 0:
            text += edges[roll(0, std::size(edges) - 1)];
            break;
        case 1: {
            const int digits = roll(1, 60);
            for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + roll(0, 9));
            break;
        }
        case 2: {
            const int n = roll(1, 8);
            static constexpr char chars[] = "0123456789+-ax. \n\x00\xff";
            for (int k = 0; k < n; ++k) text += chars[roll(0, sizeof chars - 2)];
            break;
        }
        default: {
            std::uniform_int_distribution<long long> any(LLONG_MIN, LLONG_MAX);
            const long long v = any(rng) >> roll(0, 63);
            if (v >= 0 && roll(0, 3) == 0) text += "+";
            if (roll(0, 4) == 0) text += std::string(roll(1, 30), '0');
            text += std::to_string(v);
        }
        }
    }
    return text;
}

TEST(Reader, TakesWhatStreamExtractionTakesOnRandomText) {
    std::mt19937 rng(1223);
    for (int i = 0; i < 20000; ++i) expect_as_extraction(random_text(rng));
}

// Texts longer than a source holds, with tokens across the borders of its pieces.
TEST(Reader, TakesWhatStreamExtractionTakesAcrossPieces) {
    std::mt19937 rng(2026);
    for (int i = 0; i < 20; ++i) {
        std::string text;
        while (text.size() < 3 * chunk_cap) text += random_text(rng) + " ";
        expect_as_extraction(text);
    }
}

// A text, how its input ends, and what the reader finds in it.
struct reading {
    const char *name;
    std::string text;
    ending how;
    numbers_read found;
};

class Reading : public testkit::table<reading> {};

// The reader and stream extraction both find the numbers given, and see a read error where
// it comes before the end of a read, even straight after digits.
TEST_P(Reading, FindsTheNumbers) {
    const reading &r = GetParam();
    pieces a(r.text, 2, r.how), b(r.text, 2, r.how);
    EXPECT_EQ(reader(a), r.found);
    EXPECT_EQ(extracted(b), r.found);
}

TABLE_ROWS(Errors, Reading,
           {{"after_white_space", "12 ", ending::error, {{12}, true}},
            {"after_digits", "12", ending::error, {{}, true}},
            {"after_sign", "1 -", ending::error, {{1}, true}},
            {"after_zeros", "000", ending::error, {{}, true}},
            {"after_too_many_digits", "99999999999999999999", ending::error, {{}, true}},
            {"never_met_after_letters", "5 abc", ending::error, {{5}, false}},
            {"never_met_after_range", "99999999999999999999 ", ending::error, {{}, false}},
            {"end_after_digits", "12", ending::eof, {{12}, false}},
            {"end_after_sign", "-", ending::eof, {{}, false}},
            {"empty", "", ending::error, {{}, true}}});

TABLE_ROWS(Values, Reading,
           {{"extremes",
             "9223372036854775807 -9223372036854775808",
             ending::eof,
             {{LLONG_MAX, LLONG_MIN}, false}},
            {"past_the_top", "9223372036854775808", ending::eof, {{}, false}},
            {"past_the_bottom", "-9223372036854775809", ending::eof, {{}, false}},
            {"leading_zeros", "-000000000000000000000042 +007", ending::eof, {{-42, 7}, false}},
            {"number_then_next", "12-5+3", ending::eof, {{12, -5, 3}, false}},
            {"hexadecimal", "0x10", ending::eof, {{0}, false}},
            {"exponent", "1e5", ending::eof, {{1}, false}},
            {"sign_apart", "- 5", ending::eof, {{}, false}}});

// A run of the case loop: its input and how it ends, and what the loop writes and returns.
struct loop_run {
    const char *name;
    std::string input;
    ending how;
    std::string out, err;
    int status;
};

constexpr char one[] = "Case 1: A = 1, limit = 10, number \nof terms = 4\n";
constexpr char two[] = "Case 2: A = 3, limit = 100, number \nof terms = 8\n";
constexpr char unreadable[] = "termcount: cannot read standard input\n";

class Run : public testkit::table<loop_run> {};

// A read error ends the loop after the reports so far with a word and status 1; endings
// that come before the error is met stay quiet.
TEST_P(Run, EndsAtAReadError) {
    const loop_run &r = GetParam();
    pieces b(r.input, 4, r.how);
    std::istream in(&b);
    std::ostringstream out, err;
    EXPECT_EQ(run(in, out, err), r.status);
    EXPECT_EQ(out.str(), r.out);
    EXPECT_EQ(err.str(), r.err);
}

TABLE_ROWS(Endings, Run,
           {{"error_after_pairs", "1 10\n3 100\n", ending::error, std::string(one) + two,
             unreadable, 1},
            {"error_straight_after_limit", "1 10\n3 100", ending::error, one, unreadable, 1},
            {"error_after_A", "1 10\n3 ", ending::error, one, unreadable, 1},
            {"error_at_once", "", ending::error, "", unreadable, 1},
            {"two_negatives_first", "1 10\n-1 -1\n", ending::error, one, "", 0},
            {"letters_first", "1 10\nx", ending::error, one, "", 0},
            {"end_of_input", "1 10\n3 100", ending::eof, std::string(one) + two, "", 0}});

// Output that cannot be written and input that cannot be read are both reported.
TEST(RunFailures, ReportsBothAReadAndAWriteFailure) {
    pieces b("1 10\n3 100\n", 4, ending::error);
    std::istream in(&b);
    std::ostream out(nullptr); // a stream with no buffer fails every write
    std::ostringstream err;
    EXPECT_EQ(run(in, out, err), 1);
    EXPECT_EQ(err.str(), std::string(unreadable) + "termcount: cannot write standard output\n");
}

} // namespace
