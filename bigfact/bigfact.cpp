// The factorial table: the decimal long multiplication spmul, the factorial builder fact and
// the input loop run that answers each number read.
#include "bigfact.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr int operand_cap = 5000;    // digits of either operand
constexpr int acc_cap = 5007;        // digits of a product while it is built
constexpr int product_cap = 5008;    // product text and its terminator
constexpr int result_cap = 10000;    // factorial text and its terminator
constexpr int multiplier_cap = 5008; // multiplier text and its terminator
constexpr int base = 10;
constexpr int shown = 40;            // characters of a refused token named in its diagnostic
constexpr long long saturate = 1e15; // beyond every supported number, far inside long long

// Returns whether every character of the first len of text is a digit.
bool all_digits(const char *text, int len) {
    unsigned bad = 0;
    for (int i = 0; i < len; ++i) bad |= static_cast<unsigned char>(text[i] - '0') > 9 ? 1 : 0;
    return bad == 0;
}

// Returns the digit values of text, least significant first, in d.
void digits(const char *text, int len, short *d) {
    for (int i = 0; i < len; ++i)
        d[i] = static_cast<short>(static_cast<signed char>(text[len - 1 - i]) - '0');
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

char *spmul(char *a, char *b) {
    static char product[product_cap];
    short da[operand_cap], db[operand_cap], acc[acc_cap];
    const int la = static_cast<int>(std::strlen(a)), lb = static_cast<int>(std::strlen(b));
    int clear = std::max(la, lb) + 1;
    // Outside its capacity, or given an operand that is not a run of digits, the multiplier
    // yields an empty text instead of running past its arrays; the factorial driver never
    // gets there.
    if (la > operand_cap || lb > operand_cap || clear + lb + 1 > acc_cap || la == 0 || lb == 0 ||
        !all_digits(a, la) || !all_digits(b, lb)) {
        product[0] = '\0';
        return product;
    }

    std::fill(acc, acc + clear + 1, 0);
    digits(a, la, da);
    digits(b, lb, db);
    int k = 0;
    for (int j = 0; j < lb; ++j) {
        // Digit steps run on unsigned values: with digit operands every value lies in 0 to
        // 99, and unsigned division by 10 needs no sign correction.
        const unsigned d = static_cast<unsigned short>(db[j]);
        unsigned carry = 0;
        short *row = acc + j;
        for (int i = 0; i < la; ++i) {
            const unsigned v = da[i] * d + carry + static_cast<unsigned short>(row[i]);
            carry = v / base;
            row[i] = static_cast<short>(v % base);
        }
        // With digit operands this runs at most once.
        for (k = j + la; carry != 0; ++k) {
            const unsigned v = static_cast<unsigned short>(acc[k]) + carry;
            carry = v / base;
            acc[k] = static_cast<short>(v % base);
        }
        // Row j + 1 reaches one place further than row j; clear that place just in time.
        acc[++clear] = 0;
    }
    for (int p = 0; p < k; ++p) product[p] = static_cast<char>(acc[k - 1 - p] + '0');
    product[k] = '\0';
    return product;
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

int run(FILE *in, FILE *out, FILE *err) {
    int status = 0;
    token t;
    while (next(in, t)) {
        if (t.number && t.value >= INT_MIN && t.value <= INT_MAX) {
            // A number gets its label; only one from 0 to maxn has a value to follow it.
            const int n = static_cast<int>(t.value);
            const bool supported = n >= 0 && n <= maxn;
            std::fprintf(out, "%d!\n%s\n", n, supported ? fact(n) : "");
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
