// The prime table and its sieve, the pair count loop, and the input loop of primepairs.
#include "primepairs.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

int composite[table_size];

namespace {

constexpr int root = 181; // largest i with i * i <= sieved
constexpr int base = 10;
constexpr int shown = 40;            // characters of a refused token named in its diagnostic
constexpr long long saturate = 1e15; // beyond every int, far inside long long

// One number as read from the input, or the text that stood in its place.
struct token {
    long long value;      // the number, saturated beyond every int
    bool number;          // an optional sign and at least one digit
    char text[shown + 4]; // the token as typed, cut after `shown` characters
};

// Adds character c to the text of t, which holds len characters so far.
void keep(token &t, int &len, int c) {
    if (len < shown) t.text[len] = std::isprint(c) ? static_cast<char>(c) : '?';
    ++len;
}

// Reads the next token as "%d" reads a number: white space skipped, an optional sign, then
// digits up to the first other character, which stays unread. What is no number is read up
// to the next white space, to be named. Returns false at the end of the input or at a read
// error.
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
    // A token cut by a read error may have gone on: it is no token.
    return std::ferror(in) == 0;
}

// Writes the line that says standard output failed; returns the exit status for it.
int unwritable(FILE *err) {
    std::fputs("primepairs: cannot write standard output\n", err);
    return 1;
}

} // namespace

void gen() {
    composite[0] = composite[1] = 1;
    for (int i = 2; i <= root; ++i) {
        if (composite[i] != 0) continue;
        for (int j = i;; ++j) {
            const int product = i * j;
            if (product > sieved) break;
            composite[product] = 1;
        }
    }
}

int pairs(int n) {
    int count = 0;
    for (int k = n / 2; k > 1; --k)
        if (composite[k] == 0 && composite[n - k] == 0) ++count;
    return count;
}

int run(FILE *in, FILE *out, FILE *err) {
    token t;
    while (next(in, t)) {
        if (!t.number || t.value < INT_MIN || t.value > maxn) {
            // The answers so far come out before the diagnostic, which stands right after them.
            if (std::fflush(out) != 0) return unwritable(err);
            std::fprintf(err, "primepairs: \"%s\" is not a whole number from %d to %d\n", t.text,
                         INT_MIN, maxn);
            return 1;
        }
        if (t.value == 0) break;
        // A failed write ends the run at once: nothing more is read or computed.
        if (std::fprintf(out, "%d\n", pairs(static_cast<int>(t.value))) < 0 || std::ferror(out))
            return unwritable(err);
    }
    if (std::fflush(out) != 0) return unwritable(err);
    if (std::ferror(in)) {
        std::fputs("primepairs: cannot read standard input\n", err);
        return 1;
    }
    return 0;
}
