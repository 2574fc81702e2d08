// The factorial table: the decimal long multiplication spmul, the factorial builder fact and
// the input loop run that answers each number read. spmul chooses, once, the widest form of
// the vector kernel in kernel.h that the processor runs.
#include "bigfact.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "kernel.h"

namespace {

using namespace multiplier;

constexpr int product_cap = 5008;    // product text and its terminator
constexpr int result_cap = 10000;    // factorial text and its terminator
constexpr int multiplier_cap = 5008; // multiplier text and its terminator
constexpr int shown = 40;            // characters of a refused token named in its diagnostic
constexpr long long saturate = 1e15; // beyond every supported number, far inside long long

// Multiplies digit texts with the vectors that the processor runs best.
using multiply_fn = bool (*)(const char *, int, const char *, int, char *);

// With the vectors of the baseline: 16 bytes, one time step at a time.
bool multiply16(const char *a, int la, const char *b, int lb, char *product) {
    return kernel<1, 0>::multiply(a, la, b, lb, product);
}

#if defined(__x86_64__) || defined(__i386__)
// With AVX2: 32 bytes, two time steps at a time.
[[gnu::target("avx2")]] bool multiply32(const char *a, int la, const char *b, int lb,
                                        char *product) {
    return kernel<2, wide_lift>::multiply(a, la, b, lb, product);
}

// With AVX-512: 64 bytes, four time steps at a time.
[[gnu::target("avx512f,avx512bw,avx512vl")]] bool multiply64(const char *a, int la, const char *b,
                                                             int lb, char *product) {
    return kernel<4, wide_lift>::multiply(a, la, b, lb, product);
}
#endif

// The multipliers, narrowest first.
constexpr multiply_fn multipliers[] = {
    multiply16,
#if defined(__x86_64__) || defined(__i386__)
    multiply32,
    multiply64,
#endif
};

// Returns how many of the multipliers, narrowest first, this processor runs.
int runnable() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return 3;
    if (__builtin_cpu_supports("avx2")) return 2;
#endif
    return 1;
}

// One number as read from the input, or the text that stood in its place.
struct token {
    long long value;      // the number, saturated beyond every supported one
    bool number;          // an optional sign and at least one digit
    char text[shown + 4]; // the token as typed, cut after `shown` characters
};

// Adds character c to the text of t, which holds len characters so far.
void keep(token &t, int &len, int c) {
    if (len < shown) t.text[len] = std::isprint(c) ? static_cast<char>(c) : '?';
    ++len;
}

// Reads the next token: white space skipped, an optional sign, then digits up to the first
// other character, which stays unread. What is no number is read up to the next white space,
// to be named. Returns false at the end of the input.
bool next(FILE *in, token &t) {
    int c = std::getc(in);
    while (std::isspace(c)) c = std::getc(in);
    if (c == EOF) return false;
    int len = 0, ndigits = 0;
    bool negative = c == '-';
    t.value = 0;
    if (c == '+' || c == '-') {
        keep(t, len, c);
        c = std::getc(in);
    }
    for (; std::isdigit(c); c = std::getc(in), ++ndigits) {
        keep(t, len, c);
        if (t.value < saturate) t.value = t.value * base + (c - '0');
    }
    t.number = ndigits > 0;
    if (t.number) {
        std::ungetc(c, in);
        if (negative) t.value = -t.value;
    } else {
        for (; c != EOF && !std::isspace(c); c = std::getc(in)) keep(t, len, c);
    }
    std::strcpy(t.text + std::min(len, shown), len > shown ? "..." : "");
    return true;
}

} // namespace

int kernels() {
    static const int count = runnable();
    return count;
}

char *spmul_by(int k, char *a, char *b) {
    static char product[product_cap];
    const int la = static_cast<int>(std::strlen(a)), lb = static_cast<int>(std::strlen(b));
    // Outside its capacity the multiplier yields an empty text instead of running past its
    // arrays, and so it does for an operand that is not a run of digits, whose steps would
    // leave the range of values that the rows work in; the factorial driver never gets there.
    if (la > operand_cap || lb > operand_cap || std::max(la, lb) + lb + 2 > acc_cap || la == 0 ||
        lb == 0 || !multipliers[k](a, la, b, lb, product))
        product[0] = '\0';
    return product;
}

char *spmul(char *a, char *b) {
    static const int widest = kernels() - 1;
    return spmul_by(widest, a, b);
}

char *fact(int n) {
    static char result[result_cap];
    char multiplier[multiplier_cap];
    std::strcpy(result, n < 2 ? "1" : "2");
    for (int i = 3; i <= n; ++i) {
        std::sprintf(multiplier, "%d", i);
        std::strcpy(result, spmul(result, multiplier));
    }
    return result;
}

int run(FILE *in, FILE *out, FILE *err, factorials table) {
    int status = 0;
    token t;
    while (next(in, t)) {
        if (t.number && t.value >= INT_MIN && t.value <= INT_MAX) {
            // A number gets its label; only one from 0 to maxn has a value to follow it.
            const int n = static_cast<int>(t.value);
            const bool supported = n >= 0 && n <= maxn;
            std::fprintf(out, "%d!\n%s\n", n, supported ? table(n) : "");
            if (std::ferror(out)) break; // a failed write ends the run
            if (supported) continue;
        }
        // The answers so far come out before the diagnostic.
        if (std::fflush(out) != 0) break;
        std::fprintf(err, "bigfact: \"%s\" is not a whole number from 0 to %d\n", t.text, maxn);
        status = 1;
    }
    if (std::ferror(in)) {
        std::fputs("bigfact: cannot read standard input\n", err);
        status = 1;
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs("bigfact: cannot write standard output\n", err);
        status = 1;
    }
    return status;
}
