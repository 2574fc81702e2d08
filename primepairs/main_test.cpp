// primepairs as a process: its answers, its refusals and where its run ends.
#include "cases.h"
#include "process.h"
#include "table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testkit::refusal;
using testkit::session;

class Supported : public testkit::table<session> {};

TEST_P(Supported, PrintsOneCountPerNumber) {
    testkit::expect_answers(PROGRAM, GetParam().input, GetParam().output);
}

TABLE_ROWS(Primepairs, Supported,
           {{"worked_example", "4 10 11 0 99", "1\n2\n0\n"},
            {"table", "1 2 3 -1 -7 4 5 6 8 10 11 22 100 1000 10000 30030 32767 32768 32770 0",
             "0\n0\n0\n0\n0\n1\n1\n1\n1\n2\n0\n3\n6\n28\n127\n905\n0\n244\n344\n"},
            {"odd", "7 9 13 17 0", "1\n1\n1\n0\n"},
            {"just_zero", "0", ""},
            {"minus_zero", "-0 4 0", ""},
            {"nothing_read_after_zero", "4\n0\nabc 99999", "1\n"},
            {"white_space", "4\t10\r\n\v11\f \n0", "1\n2\n0\n"},
            {"repeated", "10 10 0", "2\n2\n"},
            {"plus_and_leading_zeros", "+0010 0", "2\n"},
            {"smallest_int", "-2147483648 0", "0\n"},
            {"empty", "", ""},
            {"blank", "  \n", ""},
            {"ends_before_zero", "4 10", "1\n2\n"},
            {"hex_ends_at_its_zero", "4 0x10 10", "1\n"}});

class Unsupported : public testkit::table<refusal> {};

// Returns n digits 1 to 9 and 0 in turn, a number far outside int.
std::string digits(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

// Returns text n times over.
std::string repeat(const std::string &text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

// Returns the diagnostic that names token.
std::string refused(const std::string &token) {
    return "primepairs: \"" + token + "\" is not a whole number from -2147483648 to 32770\n";
}

TEST_P(Unsupported, StopsWithADiagnostic) {
    testkit::expect_refusal(PROGRAM, GetParam().input, GetParam().output,
                            refused(GetParam().token));
}

// With both streams on one pipe, the diagnostic stands right after the answers before it.
TEST_P(Unsupported, NamesTheTokenAfterTheAnswers) {
    testkit::options merged;
    merged.merged = true;
    auto r = testkit::run_program(PROGRAM, GetParam().input, merged);
    EXPECT_EQ(r.out, GetParam().output + refused(GetParam().token));
    EXPECT_EQ(r.status, 1);
}

TABLE_ROWS(Primepairs, Unsupported,
           {{"above", "4 32771 10 0", "1\n", "32771"},
            {"beyond_int", "2147483648 0", "", "2147483648"},
            {"below_int", "-2147483649 0", "", "-2147483649"},
            {"letters", "4 abc 0", "1\n", "abc"},
            {"letters_after_digits", "4 12abc 0", "1\n1\n", "abc"},
            {"sign_apart", "- 4 0", "", "-"},
            {"exponent", "4 1e5 0", "1\n0\n", "e5"},
            {"forty_characters", "4 -" + digits(39) + " 0", "1\n", "-" + digits(39)},
            {"forty_one_characters", "4 " + digits(41), "1\n", digits(40) + "..."},
            {"unprintable", "4 a\x01\xff\x7f\tb", "1\n", "a???"},
            {"printable_ends", "4 !~x\x1f\x7f 0", "1\n", "!~x??"},
            {"below_tab", "4 \b10 0", "1\n", "?10"},
            {"above_carriage_return", "4 10\x0e 0", "1\n2\n", "?"},
            {"slash_after_digits", "4 10/ 0", "1\n2\n", "/"},
            {"colon_after_digits", "4 1: 0", "1\n0\n", ":"},
            {"after_more_than_a_buffer", repeat("4 ", 3000) + "abc", repeat("1\n", 3000), "abc"}});

// Counts every n from -3 to 32770 in one run against sums of two primes found by trial
// division.
TEST(Primepairs, CountsEveryNumberInRange) {
    const int lo = -3, hi = 32770;
    std::vector<int> primes;
    for (int x = 2; x <= hi; ++x) {
        bool prime = true;
        for (int p : primes) {
            if (p * p > x) break;
            if (x % p == 0) prime = false;
        }
        if (prime) primes.push_back(x);
    }
    std::vector<int> ways(hi + 1);
    for (size_t i = 0; i < primes.size(); ++i)
        for (size_t j = i; j < primes.size() && primes[i] + primes[j] <= hi; ++j)
            ++ways[primes[i] + primes[j]];

    std::string input, expected;
    for (int n = lo; n <= hi; ++n) {
        if (n == 0) continue;
        input += std::to_string(n) + "\n";
        expected += std::to_string(n > 0 ? ways[n] : 0) + "\n";
    }
    testkit::expect_answers(PROGRAM, input + "0\n", expected);
}

// Whatever the input, the run ends by itself, with a refusal at most.
TEST(Primepairs, EndsOnRandomInput) {
    testkit::expect_ends_on_noise(PROGRAM, "primepairs", 32770, true);
}

} // namespace
