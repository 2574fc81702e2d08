#include "cases.h"
#include "process.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using testkit::refusal;
using testkit::session;

// Returns the hex SHA-256 of text, as the system's sha256sum computes it.
std::string sha256(const std::string &text) {
    return testkit::run("/usr/bin/sha256sum", text).out.substr(0, 64);
}

// Digests of the output for one number, computed once with Python's exact integers:
//   python3 -c "import math,sys; sys.set_int_max_str_digits(0); n=1776;
//     print('%d!\n%s' % (n, math.factorial(n)))" | sha256sum
struct digest {
    int n;
    const char *sha;
};

void PrintTo(const digest &d, std::ostream *os) {
    *os << d.n << '!';
}

class Large : public testing::TestWithParam<digest> {};

TEST_P(Large, MatchesAnIndependentDigest) {
    auto r = testkit::run(PROGRAM, std::to_string(GetParam().n) + "\n");
    EXPECT_EQ(sha256(r.out), GetParam().sha);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Bigfact, Large,
    testing::Values(
        digest{100, "6feb514fca2c15d8a3b03310e09c6212aae2644e1a8be10587f23b825d20023e"},
        digest{1000, "eeb0923558efedb139b345029e01d9b1d394315ce841c8b4d105aafcddf3a330"},
        digest{1776, "86767f5b4204b77506818edfe996994010850082cffa72cff37a75ee359d15a3"}));

class Supported : public testing::TestWithParam<session> {};

TEST_P(Supported, PrintsEachFactorial) {
    testkit::expect_answers(PROGRAM, GetParam().input, GetParam().output);
}

constexpr char small[] = "0!\n1\n1!\n1\n2!\n2\n3!\n6\n10!\n3628800\n20!\n2432902008176640000\n"
                         "25!\n15511210043330985984000000\n";

INSTANTIATE_TEST_SUITE_P(
    Bigfact, Supported,
    testing::Values(session{"empty", "", ""}, session{"blank", " \n\t \r\n", ""},
                    session{"small", "0\n1\n2\n3\n10\n20\n25\n", small},
                    session{"spread", "0 1\n\n2\t3\r\n 10 20\v25", small},
                    session{"repeated", "4 4\n4", "4!\n24\n4!\n24\n4!\n24\n"},
                    session{"labels_as_converted", "007 +5 -0", "7!\n5040\n5!\n120\n0!\n1\n"},
                    session{"many_leading_zeros", std::string(60, '0') + "3", "3!\n6\n"}),
    testkit::by_name);

class Unsupported : public testing::TestWithParam<refusal> {};

// The answers before the token stand, then one line names the token, and the status is 1.
TEST_P(Unsupported, StopsWithADiagnostic) {
    testkit::expect_refusal(PROGRAM, GetParam().input, GetParam().output,
                            "bigfact: \"" + GetParam().token +
                                "\" is not a whole number from 0 to 1776\n");
}

constexpr char six[] = "3!\n6\n";

INSTANTIATE_TEST_SUITE_P(
    Bigfact, Unsupported,
    testing::Values(refusal{"negative", "-1\n3\n", "", "-1"},
                    refusal{"above", "3 1777 3", six, "1777"},
                    refusal{"beyond_int", "2147483648", "", "2147483648"},
                    refusal{"beyond_long", "3 99999999999999999999 3", six, "99999999999999999999"},
                    refusal{"letters", "3 abc 4", six, "abc"},
                    refusal{"letters_after_digits", "3 4abc", std::string(six) + "4!\n24\n", "abc"},
                    refusal{"sign_apart", "3 - 5", six, "-"},
                    refusal{"sign_alone", "3 +", six, "+"}, refusal{"signs", "+-5", "", "+-5"},
                    refusal{"control", "\x01\x7f", "", "??"},
                    refusal{"long", std::string(100, 'x'), "", std::string(40, 'x') + "..."}),
    testkit::by_name);

TEST(Bigfact, ReportsOutputThatCannotBeWritten) {
    testkit::expect_full_output_reported(PROGRAM, "bigfact", "1776\n");
}

// Whatever the input, the run ends by itself, with a refusal at most.
TEST(Bigfact, EndsOnRandomInput) {
    testkit::expect_ends_on_noise(PROGRAM, "bigfact", 300, true);
}

} // namespace
