// primepairs as a process: its answers, its refusals and where its run ends.
#include "cases.h"
#include "process.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using testkit::refusal;
using testkit::session;

class Supported : public testing::TestWithParam<session> {};

TEST_P(Supported, PrintsOneCountPerNumber) {
    testkit::expect_answers(PROGRAM, GetParam().input, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Primepairs, Supported,
    testing::Values(session{"worked_example", "4 10 11 0 99", "1\n2\n0\n"},
                    session{"table",
                            "1 2 3 -1 -7 4 5 6 8 10 11 22 100 1000 10000 30030 32767 32768 32770 0",
                            "0\n0\n0\n0\n0\n1\n1\n1\n1\n2\n0\n3\n6\n28\n127\n905\n0\n244\n344\n"},
                    session{"odd", "7 9 13 17 0", "1\n1\n1\n0\n"}, session{"just_zero", "0", ""},
                    session{"minus_zero", "-0 4 0", ""},
                    session{"nothing_read_after_zero", "4\n0\nabc 99999", "1\n"},
                    session{"white_space", "4\t10\r\n\v11\f \n0", "1\n2\n0\n"},
                    session{"repeated", "10 10 0", "2\n2\n"},
                    session{"plus_and_leading_zeros", "+0010 0", "2\n"},
                    session{"smallest_int", "-2147483648 0", "0\n"}, session{"empty", "", ""},
                    session{"blank", "  \n", ""}, session{"ends_before_zero", "4 10", "1\n2\n"},
                    session{"hex_ends_at_its_zero", "4 0x10 10", "1\n"}),
    testkit::by_name);

class Unsupported : public testing::TestWithParam<refusal> {};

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
    auto r = testkit::run(PROGRAM, GetParam().input, merged);
    EXPECT_EQ(r.out, GetParam().output + refused(GetParam().token));
    EXPECT_EQ(r.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Primepairs, Unsupported,
    testing::Values(refusal{"above", "4 32771 10 0", "1\n", "32771"},
                    refusal{"beyond_int", "2147483648 0", "", "2147483648"},
                    refusal{"below_int", "-2147483649 0", "", "-2147483649"},
                    refusal{"letters", "4 abc 0", "1\n", "abc"},
                    refusal{"letters_after_digits", "4 12abc 0", "1\n1\n", "abc"},
                    refusal{"sign_apart", "- 4 0", "", "-"},
                    refusal{"exponent", "4 1e5 0", "1\n0\n", "e5"},
                    refusal{"forty_characters", "4 -" + digits(39) + " 0", "1\n", "-" + digits(39)},
                    refusal{"forty_one_characters", "4 " + digits(41), "1\n", digits(40) + "..."},
                    refusal{"unprintable", "4 a\x01\xff\x7f\tb", "1\n", "a???"},
                    refusal{"printable_ends", "4 !~x\x1f\x7f 0", "1\n", "!~x??"},
                    refusal{"below_tab", "4 \b10 0", "1\n", "?10"},
                    refusal{"above_carriage_return", "4 10\x0e 0", "1\n2\n", "?"},
                    refusal{"slash_after_digits", "4 10/ 0", "1\n2\n", "/"},
                    refusal{"colon_after_digits", "4 1: 0", "1\n0\n", ":"},
                    refusal{"after_more_than_a_buffer", repeat("4 ", 3000) + "abc",
                            repeat("1\n", 3000), "abc"}),
    testkit::by_name);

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

TEST(Primepairs, ReportsOutputThatCannotBeWritten) {
    testkit::expect_full_output_reported(PROGRAM, "primepairs", "4 10 0");
}

// Whatever the input, the run ends by itself, with a refusal at most.
TEST(Primepairs, EndsOnRandomInput) {
    testkit::expect_ends_on_noise(PROGRAM, "primepairs", 32770, true);
}

} // namespace
