// The factorial table: the decimal long multiplication spmul, the factorial builder fact and
// the input loop run that answers each number read. spmul uses the widest of the multiplier's
// kernels (multipliers.cpp) that the processor runs.
#include "bigfact.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr int result_cap = 10000;    // factorial text and its terminator
constexpr int multiplier_cap = 5008; // multiplier text and its terminator
constexpr int shown = 40;            // characters of a refused token named in its diagnostic
constexpr long long saturate = 1e15; // beyond every supported number, far inside long long
constexpr int radix = 10;            // of the numbers read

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
        if (t.value < saturate) t.value = t.value * radix + (c - '0');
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

char *spmul(char *a, char *b) {
    static const int widest = kernels() - 1;
    return spmul_by(widest, a, b);
}
