// Drives each kernel of bigfact's multiplier spmul alone with two operands of lengths from none
// to a little beyond its capacity, and checks each product against a plain long multiplication.
// An input is two lengths, then the bytes that the operands' characters are drawn from:
//   - a length is one byte below 0xf0, whose low 7 bits give 0 to 127 characters, or that byte
//     and two more, a big-endian v, for v characters when v is at most `longest`, else for
//     128 + v % 128; so most operands are short, and a long one is rare and costs its time;
//   - byte v gives the digit v % 10 when it is below 250, and above that a character beside
//     or far from the digits, which must make the product empty;
//   - the first operand takes the bytes in turn from the first, the second goes on where the
//     first stopped, both going round the bytes as often as their lengths need; without any,
//     both operands are nines.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bigfact.h"

// The model's loops have nothing to teach the fuzzer, and traced, their comparisons would take
// most of the time of a long input; clang leaves them untraced.
#if defined(__clang__)
#define untraced __attribute__((no_sanitize("coverage")))
#else
#define untraced
#endif

namespace {

// The multiplier's capacity: a first operand of at most first_cap digits; a second of at
// most pair_cap minus the first's length when it is no longer than the first, and of at most
// longer_cap when it is longer.
constexpr size_t first_cap = 5000, pair_cap = 5005, longer_cap = 2502;
constexpr size_t longest = first_cap + 10; // the longest operand an input asks for
constexpr unsigned long_form = 0xf0;       // a length byte from here on: two bytes follow
constexpr unsigned short_mask = 0x7f;      // below it, the length is in these bits
constexpr unsigned medium = 128;           // lengths from here on come in the long form
constexpr unsigned spoilt = 250;           // bytes from here on stand for other characters
constexpr char others[] = "/: +-\xff";     // what bytes spoilt and above stand for
constexpr unsigned base = 10;

static_assert(sizeof others - 1 == 256 - spoilt, "one character for each byte from spoilt on");

// Returns the length that starts at data[at], and moves at past it; a missing byte is 0.
size_t length(const unsigned char *data, size_t size, size_t &at) {
    if (at == size) return 0;
    const unsigned first = data[at++];
    if (first < long_form) return first & short_mask;
    unsigned v = 0;
    for (int i = 0; i < 2; ++i) v = v << 8 | (at < size ? data[at++] : 0);
    return v <= longest ? v : medium + v % medium;
}

// Returns n characters drawn from the bytes from[0] to from[size - 1] in turn, beginning at
// from[skip % size] and going round them.
std::string draw(size_t n, const unsigned char *from, size_t size, size_t skip) {
    if (size == 0) return std::string(n, '9');
    std::string s(n, '0');
    for (size_t i = 0; i < n; ++i) {
        const unsigned v = from[(skip + i) % size];
        s[i] = v < spoilt ? static_cast<char>('0' + v % base) : others[v - spoilt];
    }
    return s;
}

// Returns whether every character of s is a decimal digit.
bool digits(const std::string &s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Returns the la + lb digits of the product of the digit texts a and b, of la and lb digits,
// by long multiplication, the least significant first.
untraced std::vector<unsigned> product(const std::string &a, const std::string &b) {
    const size_t la = a.size(), lb = b.size();
    // Each place first sums its digit products, at most 81 times the shorter length, then the
    // carries pass from the lowest place up.
    std::vector<unsigned> digits_a(la), sum(la + lb, 0);
    unsigned *da = digits_a.data();
    for (size_t i = 0; i < la; ++i) da[i] = static_cast<unsigned>(a[la - 1 - i] - '0');
    for (size_t j = 0; j < lb; ++j) {
        const auto d = static_cast<unsigned>(b[lb - 1 - j] - '0');
        unsigned *row = sum.data() + j;
        for (size_t i = 0; i < la; ++i) row[i] += da[i] * d;
    }
    unsigned carry = 0;
    for (unsigned &place : sum) {
        place += carry;
        carry = place / base;
        place %= base;
    }
    return sum;
}

// Returns the product that spmul should give for a and b: empty when either is empty, holds
// anything but digits or is beyond capacity, else as many digits as the operands make,
// la + lb, less a leading zero, the place that the last row's carry would have filled, with
// any other leading zeros kept.
std::string model(const std::string &a, const std::string &b) {
    const size_t la = a.size(), lb = b.size();
    const bool within = la <= first_cap && (lb <= la ? la + lb <= pair_cap : lb <= longer_cap);
    if (la == 0 || lb == 0 || !digits(a) || !digits(b) || !within) return "";
    const std::vector<unsigned> p = product(a, b);
    const size_t k = la + lb - (p[la + lb - 1] != 0 ? 0 : 1);
    std::string text(k, '0');
    for (size_t i = 0; i < k; ++i) text[i] = static_cast<char>('0' + p[k - 1 - i]);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    size_t at = 0;
    const size_t la = length(data, size, at), lb = length(data, size, at);
    const std::string a = draw(la, data + at, size - at, 0);
    const std::string b = draw(lb, data + at, size - at, la);
    const std::string want = model(a, b);
    // Every kernel that the processor runs; spmul takes mutable texts, so each gets copies.
    for (int k = 0; k < kernels(); ++k) {
        std::string x = a, y = b;
        const std::string got = spmul_by(k, x.data(), y.data());
        if (got != want) {
            size_t p = 0;
            while (p < got.size() && p < want.size() && got[p] == want[p]) ++p;
            std::fprintf(stderr,
                         "kernel %d, %zu x %zu characters: product of %zu digits, expected %zu, "
                         "first difference at digit %zu\n",
                         k, la, lb, got.size(), want.size(), p);
            std::abort();
        }
    }
    return 0;
}
