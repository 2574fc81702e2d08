// Unit tests of the multiplier and the factorial builder, the multiplier also against a plain
// one-row-at-a-time long multiplication written here, and its kernels against the processor's
// features.
#include "bigfact.h"

#include "cpu.h"
#include "table.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Returns the product text of a and b; spmul takes mutable texts, so it gets copies.
std::string mul(const std::string &a, const std::string &b) {
    std::string x = a, y = b;
    return spmul(x.data(), y.data());
}

// Returns the product of the digit texts a and b as the plain method builds it: one row per
// digit of b, least significant first, each passing its carry on digit by digit, and as many
// digits as the last row reaches.
std::string schoolbook(const std::string &a, const std::string &b) {
    const size_t la = a.size(), lb = b.size();
    std::vector<int> acc(la + lb + 1, 0);
    size_t k = 0;
    for (size_t j = 0; j < lb; ++j) {
        int carry = 0;
        const int d = b[lb - 1 - j] - '0';
        for (size_t i = 0; i < la; ++i) {
            const int v = (a[la - 1 - i] - '0') * d + carry + acc[i + j];
            carry = v / 10;
            acc[i + j] = v % 10;
        }
        acc[j + la] += carry;
        k = j + la + (carry != 0 ? 1 : 0);
    }
    std::string text;
    for (size_t p = k; p-- > 0;) text += static_cast<char>('0' + acc[p]);
    return text;
}

struct product {
    const char *a, *b, *text;
};

void PrintTo(const product &p, std::ostream *os) {
    *os << p.a << " x " << p.b;
}

class Spmul : public testkit::table<product> {};

TEST_P(Spmul, MultipliesDigitByDigit) {
    EXPECT_EQ(mul(GetParam().a, GetParam().b), GetParam().text);
}

TABLE_ROWS(Small, Spmul,
           {{"2", "3", "6"},
            {"5", "5", "25"},
            {"99", "99", "9801"},
            {"10", "10", "100"},
            {"120", "6", "720"},
            {"6", "120", "720"},
            {"1", "1", "1"},
            {"123456789", "987654321", "121932631112635269"}});

// The product is as long as the operands allow, not trimmed of leading zeros.
TABLE_ROWS(Untrimmed, Spmul,
           {{"0", "123", "000"}, {"123", "0", "000"}, {"0", "0", "0"}, {"05", "1", "05"}});

// (10^n - 1) * (10^m - 1) = 10^(n+m) - 10^n - 10^m + 1, written out without multiplying.
TEST(SpmulCapacity, FiveThousandNinesTimes99999) {
    std::string expected = "99998" + std::string(4995, '9') + "00001";
    EXPECT_EQ(mul(std::string(5000, '9'), "99999"), expected);
}

TEST(SpmulCapacity, TwoOperandsOf2502Nines) {
    std::string nines(2502, '9');
    EXPECT_EQ(mul(nines, nines), std::string(2501, '9') + "8" + std::string(2501, '0') + "1");
}

// A pair of operand lengths.
struct lengths {
    int la, lb;
};

// A pair of lengths just beyond the capacity rule, and the pair next to it within.
struct edge {
    lengths beyond, within;
};

void PrintTo(const edge &e, std::ostream *os) {
    *os << e.beyond.la << " x " << e.beyond.lb << " digits";
}

class Beyond : public testkit::table<edge> {};

// A call beyond capacity yields an empty text, also right after a call that filled the
// product buffer; the pair next to it within capacity is multiplied.
TEST_P(Beyond, YieldsAnEmptyText) {
    const auto [beyond, within] = GetParam();
    EXPECT_EQ(mul("12", "12"), "144");
    EXPECT_EQ(mul(std::string(beyond.la, '9'), std::string(beyond.lb, '9')), "");
    const std::string a(within.la, '9'), b(within.lb, '9');
    EXPECT_EQ(mul(a, b), schoolbook(a, b));
}

TABLE_ROWS(SpmulCapacity, Beyond,
           {{{5001, 1}, {5000, 1}},
            {{5000, 6}, {5000, 5}},
            {{4999, 7}, {4999, 6}},
            {{3000, 2006}, {3000, 2005}},
            {{2503, 2503}, {2503, 2502}},
            {{2502, 2503}, {2502, 2502}},
            {{1, 2503}, {1, 2502}},
            {{1, 5001}, {2, 2502}}});

// Fills the stack below the caller with byte as far as spmul's working storage reaches, so
// that anything spmul read without having set it first would change its product.
[[gnu::noinline]] void scribble(unsigned char byte) {
    volatile unsigned char junk[1 << 18];
    std::fill(std::begin(junk), std::end(junk), byte);
}

struct operands {
    const char *name;
    std::string a, b;
};

class Spoilt : public testkit::table<operands> {};

// Operands that are not runs of digits give the same product whatever the stack held before
// the call, and it is the empty text, as the header says.
TEST_P(Spoilt, GiveAProductOfTheOperandsAlone) {
    std::vector<std::string> products;
    for (const unsigned char byte : {0x00, 0xff, 0x39, 0xa5, 0x7f}) {
        scribble(byte);
        std::string a = GetParam().a, b = GetParam().b;
        products.emplace_back(spmul(a.data(), b.data()));
    }
    for (size_t i = 1; i < products.size(); ++i)
        EXPECT_EQ(products[i], products[0]) << "with the stack filled in turn " << i;
    EXPECT_EQ(products[0], "");
}

TABLE_ROWS(SpmulOperands, Spoilt,
           {{"letters", "z", "z"},
            {"signs", "-5", "+5"},
            {"long_signs", std::string(5000, '-'), "~~~~~"},
            {"long_tildes", std::string(5000, '~'), "-----"},
            {"letter_last", "12a", "3"},
            {"blank_first", "12", " 3"},
            {"high_byte", "12", "3\xff"},
            {"empty_first", "", "5"},
            {"empty_second", "5", ""},
            {"empty_first_long_second", "", "123456"},
            {"empty_second_long_first", "123456", ""},
            {"colon", "1:", "2"},
            {"colon_second", "2", "1:"},
            {"slash", "1/", "2"},
            {"slash_second", "2", "/1"},
            {"colon_among_digits", std::string(40, '1') + ":" + std::string(20, '2'), "3"},
            {"slash_among_digits", "3", std::string(33, '4') + "/" + "5"}});

// Operand lengths that fall in one part of the digit readers, which read 16 or 64
// characters at a time from the end, then one at a time; `cap` stands for the capacity of the
// operand, 5000 digits for the first and 2502 for the second.
struct reach {
    const char *name;
    bool second;              // the operand that gets the non-digit
    std::vector<int> lengths; // cap among them for the capacity
};

constexpr int cap = -1; // stands for the operand's capacity in a reach

// Returns the lengths from first to last.
std::vector<int> span(int first, int last) {
    std::vector<int> v;
    for (int n = first; n <= last; ++n) v.push_back(n);
    return v;
}

// Returns the positions of a text of len characters that a non-digit is tried at: every one
// up to 200 characters, and beyond, the first, the last, the middle and those on both sides
// of where the 16- and 64-character steps from the end stop.
std::vector<int> positions(int len) {
    if (len <= 200) return span(0, len - 1);
    const int r16 = len % 16, r64 = len % 64; // characters before the whole steps
    return {0, len / 2, len - 1, std::max(r16 - 1, 0), r16, std::max(r64 - 1, 0), r64};
}

class Readers : public testkit::table<reach> {};

// Every kernel refuses an operand with any byte but a digit anywhere in it: '/' and ':', the
// bytes on both sides of the digits, at every position; each other byte at the classes of
// positions. The same operand with a digit there is multiplied, so the refusal is the check's.
TEST_P(Readers, RefuseEveryNonDigitInEveryKernel) {
    const bool second = GetParam().second;
    const int capacity = second ? 2502 : 5000;
    for (int k = 0; k < kernels(); ++k) {
        for (int len : GetParam().lengths) {
            if (len == cap) len = capacity;
            std::string digits(len, '0');
            for (int i = 0; i < len; ++i) digits[i] = static_cast<char>('0' + (7 * i + 3) % 10);
            const std::string other = "7";
            const auto product = [&](const std::string &text) {
                std::string x = second ? other : text, y = second ? text : other;
                return std::string(spmul_by(k, x.data(), y.data()));
            };
            const std::string expected =
                second ? schoolbook(other, digits) : schoolbook(digits, other);
            ASSERT_EQ(product(digits), expected) << "kernel " << k << ", " << len << " digits";
            for (int byte = 1; byte < 256; ++byte) {
                if (byte >= '0' && byte <= '9') continue;
                const bool beside = byte == '/' || byte == ':';
                const std::vector<int> tried =
                    beside ? positions(len) : std::vector<int>{0, len / 2, len - 1};
                for (const int p : tried) {
                    std::string text = digits;
                    text[p] = static_cast<char>(byte);
                    ASSERT_EQ(product(text), "") << "kernel " << k << ", " << len
                                                 << " characters, byte " << byte << " at " << p;
                }
            }
        }
    }
}

TABLE_ROWS(SpmulOperands, Readers,
           {{"first_short", false, span(1, 15)},
            {"first_medium", false, span(16, 63)},
            {"first_long", false, {64, 65, 79, 80, 127, 128, 129, 143, 200, 1001, cap}},
            {"second_short", true, span(1, 15)},
            {"second_medium", true, span(16, 63)},
            {"second_long", true, {64, 65, 79, 80, 127, 128, 129, 143, 200, 1001, cap}}});

TEST(SpmulOperands, MayBeOverwrittenByTheProduct) {
    char result[16] = "12345";
    char six[] = "6";
    std::strcpy(result, spmul(result, six));
    EXPECT_STREQ(result, "74070");
    char twelve[] = "12";
    char *p = spmul(twelve, twelve);
    EXPECT_STREQ(spmul(p, p), "20736");
}

// A family of operand lengths for the differential test, and how digits are drawn.
struct shape {
    const char *name;
    std::vector<lengths> pairs;
    int nines; // percent of digits that are 9, the rest drawn evenly from 0 to 9
};

// Returns the pairs of lengths la x (1 + la % 5) for every first-operand length.
std::vector<lengths> every_first() {
    std::vector<lengths> v;
    for (int la = 1; la <= 5000; ++la) v.push_back({la, 1 + la % 5});
    return v;
}

// Returns the pairs of lengths (1 + lb % 7) x lb for every second-operand length.
std::vector<lengths> every_second() {
    std::vector<lengths> v;
    for (int lb = 1; lb <= 2502; ++lb) v.push_back({1 + lb % 7, lb});
    return v;
}

// Returns every pair of lengths up to n x n.
std::vector<lengths> all_up_to(int n) {
    std::vector<lengths> v;
    for (int la = 1; la <= n; ++la)
        for (int lb = 1; lb <= n; ++lb) v.push_back({la, lb});
    return v;
}

// Returns the pairs at the edges of the capacity rule, and long operands of shapes in between.
std::vector<lengths> edges() {
    return {{5000, 5}, {4999, 6}, {5000, 1},    {1, 1},       {2502, 2502}, {2503, 2502},
            {1, 2502}, {2, 2502}, {3000, 2005}, {2504, 2501}, {5000, 4},    {4998, 7},
            {1775, 4}, {4999, 4}, {100, 2000},  {2000, 100},  {17, 1003},   {1003, 17},
            {4997, 8}, {4996, 9}, {4995, 10}};
}

class Differential : public testkit::table<shape> {};

// Every kernel of spmul that this processor runs agrees with the plain method on random
// digits of every pair of lengths in the family, whatever the stack held before the call.
// Read as a sum of the chains, a byte's low five bits hold a digit plus the bias, or below 10
// a digit alone: 0x0c holds 12, which would carry into the product where the others do not.
TEST_P(Differential, AgreesWithThePlainMethod) {
    const unsigned char fills[] = {0x00, 0xff, 0x09, 0xa5, 0x0c};
    size_t calls = 0;
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> digit(0, 9), percent(0, 99);
    auto draw = [&](int n) {
        std::string s(n, '0');
        std::generate(s.begin(), s.end(), [&] {
            return static_cast<char>('0' + (percent(rng) < GetParam().nines ? 9 : digit(rng)));
        });
        return s;
    };
    for (const auto &[la, lb] : GetParam().pairs) {
        const std::string a = draw(la), b = draw(lb), expected = schoolbook(a, b);
        for (int k = 0; k < kernels(); ++k) {
            std::string x = a, y = b;
            scribble(fills[calls++ % std::size(fills)]);
            const std::string p = spmul_by(k, x.data(), y.data());
            ASSERT_EQ(p, expected) << la << " x " << lb << " digits, kernel " << k;
        }
    }
}

// Each kernel builds the largest factorial as fact does, one multiplier after the other.
TEST(SpmulKernels, BuildTheLargestFactorial) {
    const std::string expected = fact(maxn);
    for (int k = 0; k < kernels(); ++k) {
        std::string product = "1";
        for (int i = 2; i <= maxn; ++i) {
            std::string multiplier = std::to_string(i);
            product = spmul_by(k, product.data(), multiplier.data());
        }
        EXPECT_EQ(product, expected) << "kernel " << k;
    }
}

// kernels() counts what the processor runs, read from the processor itself: the baseline's
// kernel, then on x86 the one of AVX2, then the one of AVX-512 with its byte and vector-length
// instructions. An emulated processor without them gets the narrower kernels.
TEST(SpmulKernels, AreThoseThatTheProcessorRuns) {
    const testkit::vector_sets v = testkit::vectors();
    const int expected = v.avx512f && v.avx512bw && v.avx512vl ? 3 : v.avx2 ? 2 : 1;
    EXPECT_EQ(kernels(), expected) << "AVX2 " << v.avx2 << ", AVX-512 F " << v.avx512f << " BW "
                                   << v.avx512bw << " VL " << v.avx512vl;
}

TABLE_ROWS(Spmul, Differential,
           {{"every_first_length", every_first(), 0},
            {"every_second_length", every_second(), 0},
            {"short_pairs", all_up_to(24), 0},
            {"short_pairs_of_nines", all_up_to(24), 90},
            {"edges", edges(), 0},
            {"edges_of_nines", edges(), 95}});

struct factorial {
    int n;
    const char *text;
};

void PrintTo(const factorial &f, std::ostream *os) {
    *os << f.n << '!';
}

class Fact : public testkit::table<factorial> {};

TEST_P(Fact, BuildsTheFactorial) {
    EXPECT_STREQ(fact(GetParam().n), GetParam().text);
}

TABLE_ROWS(Small, Fact,
           {{0, "1"},
            {1, "1"},
            {2, "2"},
            {3, "6"},
            {10, "3628800"},
            {20, "2432902008176640000"},
            {25, "15511210043330985984000000"}});

TEST(FactLarge, HasTheRightLength) {
    EXPECT_EQ(std::strlen(fact(100)), 158u);
    EXPECT_EQ(std::strlen(fact(1000)), 2568u);
    std::string last = fact(maxn);
    EXPECT_EQ(last.size(), 5002u);
    EXPECT_EQ(last.size() - last.find_last_not_of('0') - 1, 442u);
}

TEST(FactLarge, KeepsNothingFromTheCallBefore) {
    std::string big = fact(30);
    fact(maxn);
    EXPECT_EQ(fact(30), big);
    EXPECT_STREQ(fact(4), "24");
}

} // namespace
