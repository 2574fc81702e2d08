// For the fuzz targets' oracles: a plain model of how bigfact, wordclass and primepairs split
// their input into tokens and read numbers, and of how their diagnostics show a token. It is
// written apart from the programs' readers, one byte at a time, so that it can judge them.
#pragma once

#include <cstddef>
#include <string>

namespace testkit {

// A token of the input: a number, an optional sign and one digit or more, which ends at the
// first byte that is not a digit, or else a run of bytes up to the next white space.
struct token {
    std::size_t start, end; // its bytes in the text, from start to before end
    bool number;
    long long value; // of a number, its magnitude held at beyond_int at most
};

// A magnitude that every number reaches once it lies outside int.
constexpr long long beyond_int = 1LL << 32;

// Characters of a refused token that a diagnostic shows before it cuts the token.
constexpr std::size_t shown_cap = 40;

// Returns whether c is white space in the C locale.
inline bool blank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns whether c is a decimal digit.
inline bool digit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Returns the token of text that begins at or after from, past any white space; its start is
// the size of the text when only white space is left.
inline token next_token(const std::string &text, std::size_t from) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::size_t i = from;
    while (i < text.size() && blank(at(i))) ++i;
    token t{i, i, false, 0};
    if (i == text.size()) return t;
    const bool sign = at(i) == '+' || at(i) == '-';
    if (sign) ++i;
    const std::size_t digits = i;
    long long magnitude = 0;
    for (; i < text.size() && digit(at(i)); ++i) {
        magnitude = magnitude * 10 + (at(i) - '0');
        if (magnitude > beyond_int) magnitude = beyond_int;
    }
    t.number = i > digits;
    if (t.number) {
        t.value = sign && at(t.start) == '-' ? -magnitude : magnitude;
    } else {
        while (i < text.size() && !blank(at(i))) ++i;
    }
    t.end = i;
    return t;
}

// Returns whether a number's value lies within int.
inline bool in_int(long long value) {
    return value >= -2147483648LL && value <= 2147483647LL;
}

// Returns the bytes of a token as a diagnostic shows them: each byte that is not printable
// ASCII as '?', and after shown_cap characters, "..." for the rest.
inline std::string as_shown(const std::string &text, const token &t) {
    std::string s;
    for (std::size_t i = t.start; i < t.end && s.size() < shown_cap; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        s += c >= ' ' && c <= '~' ? static_cast<char>(c) : '?';
    }
    if (t.end - t.start > shown_cap) s += "...";
    return s;
}

} // namespace testkit
