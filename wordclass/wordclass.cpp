#include "wordclass.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

// Longest piece of a word read at once; the word buffer holds it and its terminator.
#define PIECE 1007
#define WIDTH(n) "%" #n "s"
#define FORMAT(n) WIDTH(n)

namespace {

constexpr int piece = PIECE;
constexpr int base = 10;
constexpr int shown = 40;            // characters of a refused count named in its diagnostic
constexpr long long saturate = 1e15; // beyond every int, far inside long long

// The parts of a word that decide its mark.
struct word {
    long long len;
    char first, before_last, last;
};

// Reads the next word, however long, in pieces that fit the buffer; returns false at the end
// of the input. A piece adds the characters that strlen sees in it, so a NUL byte hides the
// rest of its piece, but the word is still read up to the next white space.
bool read(FILE *in, word &w) {
    char buf[piece + 1];
    w = {0, '\0', '\0', '\0'};
    for (bool first = true;; first = false) {
        buf[piece] = '.'; // the read puts a terminator here only when the piece fills buf
        if (std::fscanf(in, FORMAT(PIECE), buf) != 1) return !first;
        const int n = static_cast<int>(std::strlen(buf));
        if (first) w.first = buf[0];
        if (n > 0) {
            w.before_last = n > 1 ? buf[n - 2] : w.last;
            w.last = buf[n - 1];
        }
        w.len += n;
        if (buf[piece] != '\0') return true;
        // A full piece may be followed by more of the same word.
        const int c = std::getc(in);
        if (c == EOF || std::isspace(c)) return true;
        std::ungetc(c, in);
    }
}

// The count as read from the input, or the text that stood in its place.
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
// to the next white space, to be named. Returns false at the end of the input.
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

char mark(long long len, char first, char before_last, char last) {
    if (len <= 2) return '+';
    if (before_last == '3' && last == '5') return '-';
    if (first == '9' && last == '4') return '*';
    return '?';
}

int run(FILE *in, FILE *out, FILE *err) {
    int status = 0;
    token t;
    if (next(in, t)) {
        if (!t.number || t.value < INT_MIN || t.value > INT_MAX) {
            std::fprintf(err, "wordclass: count \"%s\" is not a whole number from %d to %d\n",
                         t.text, INT_MIN, INT_MAX);
            status = 1;
        } else {
            // A line feed goes before every mark but the first, so that input which ends
            // early still leaves none after the last mark. The program has one thread, so
            // the output stream needs no lock.
            word w;
            for (long long left = t.value; left > 0 && read(in, w); --left) {
                if (left < t.value) putc_unlocked('\n', out);
                putc_unlocked(mark(w.len, w.first, w.before_last, w.last), out);
            }
        }
    }
    if (std::ferror(in)) {
        std::fputs("wordclass: cannot read standard input\n", err);
        status = 1;
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs("wordclass: cannot write standard output\n", err);
        status = 1;
    }
    return status;
}
