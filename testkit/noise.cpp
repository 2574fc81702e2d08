// Builds random inputs from tokens of every kind and white space of every kind.
#include "noise.h"

#include <algorithm>

namespace testkit {

namespace {

// Builds an input by alternating short runs of white space with tokens, each token of a kind
// chosen by a die roll. All draws come from the caller's generator, so its state and big decide
// the text, and successive calls move on to new inputs. The table holds the fixed tokens that one
// of the kinds picks from.
const char *const edges[] = {"0",
                             "-0",
                             "1",
                             "-1",
                             "2",
                             "3",
                             "4",
                             "1776",
                             "1777",
                             "32768",
                             "32770",
                             "32771",
                             "2147483647",
                             "-2147483648",
                             "2147483648",
                             "-2147483649",
                             "9223372036854775807",
                             "-9223372036854775808",
                             "9223372036854775808",
                             "-9223372036854775809",
                             "+",
                             "-",
                             "+-5",
                             "--5",
                             "12abc",
                             "0x1F",
                             "1e5",
                             "3.5"};

// Returns n characters drawn at random from chars.
std::string draw(std::mt19937 &rng, const std::string &chars, size_t n) {
    // The bounds are inclusive, and chars must not be empty: 0 - 1 would wrap to the largest
    // size_t.
    std::uniform_int_distribution<size_t> pick(0, chars.size() - 1);
    std::string s(n, ' ');
    std::generate(s.begin(), s.end(), [&] { return chars[pick(rng)]; });
    return s;
}

// Returns one random token.
std::string token(std::mt19937 &rng, int big) {
    auto roll = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Ten equal rolls weight the kinds: three give plain numbers, two give edges, and each other
    // kind gets one.
    switch (roll(0, 9)) {
    case 0:
    case 1:
    case 2:
        // A plus comes one time in five, a minus in a third of the rest; one to three zeros may
        // follow, as in -007. Here big must not be negative, or the range is invalid.
        return std::string(roll(0, 4) == 0   ? "+"
                           : roll(0, 2) == 0 ? "-"
                                             : "") +
               std::string(roll(0, 5) == 0 ? roll(1, 3) : 0, '0') + std::to_string(roll(0, big));
    case 3:
    case 4:
        return edges[roll(0, std::size(edges) - 1)];
    case 5:
        return draw(rng, "0123456789", static_cast<size_t>(roll(11, 100)));
    case 6:
        return draw(rng, "abcxyzXYZ!#.", static_cast<size_t>(roll(1, 8)));
    case 7:
        return draw(rng, roll(0, 1) ? "9354" : "ab35", static_cast<size_t>(roll(1000, 6000)));
    case 8: {
        // Raw bytes can include NUL and white space, so one such token may read as several words.
        std::string bytes(static_cast<size_t>(roll(1, 20)), '\0');
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(roll(0, 255)); });
        return bytes;
    }
    default:
        return std::to_string(roll(-big, big));
    }
}

} // namespace

std::string noise(std::mt19937 &rng, int big) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < n; ++i) {
        // White space goes before each token, so neighbours never run together; with n at 0 the
        // input is empty.
        s += draw(rng, " \t\n\v\f\r", std::uniform_int_distribution<size_t>(1, 3)(rng));
        s += token(rng, big);
    }
    return s;
}

} // namespace testkit
