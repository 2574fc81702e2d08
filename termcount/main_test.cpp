// Process tests of termcount: its reports byte for byte, every way its loop ends, and its
// flush before each read.
#include "cases.h"
#include "process.h"
#include "table.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using testkit::session;

// The two-line report that case n gives for the pair A, limit with the given term count.
std::string report(int n, const std::string &A, const std::string &limit, int terms) {
    return "Case " + std::to_string(n) + ": A = " + A + ", limit = " + limit +
           ", number \nof terms = " + std::to_string(terms) + "\n";
}

TEST(Termcount, WritesTheWorkedExampleByteForByte) {
    const unsigned char bytes[] = {0x43, 0x61, 0x73, 0x65, 0x20, 0x31, 0x3A, 0x20, 0x41, 0x20,
                                   0x3D, 0x20, 0x33, 0x2C, 0x20, 0x6C, 0x69, 0x6D, 0x69, 0x74,
                                   0x20, 0x3D, 0x20, 0x31, 0x30, 0x30, 0x2C, 0x20, 0x6E, 0x75,
                                   0x6D, 0x62, 0x65, 0x72, 0x20, 0x0A, 0x6F, 0x66, 0x20, 0x74,
                                   0x65, 0x72, 0x6D, 0x73, 0x20, 0x3D, 0x20, 0x38, 0x0A};
    testkit::expect_answers(PROGRAM, "3 100\n", std::string(bytes, bytes + sizeof bytes));
}

class Loop : public testkit::table<session> {};

// Every way the loop ends is quiet: the reports so far, nothing on standard error, status 0.
TEST_P(Loop, WritesReportsInInputOrder) {
    testkit::expect_answers(PROGRAM, GetParam().input, GetParam().output);
}

constexpr char one[] = "Case 1: A = 1, limit = 10, number \nof terms = 4\n";
constexpr char two[] = "Case 2: A = 3, limit = 100, number \nof terms = 8\n";

TABLE_ROWS(Endings, Loop,
           {{"empty", "", ""},
            {"blank", " \n\t\n", ""},
            {"two_negatives", "1 10\n3 100\n-1 -1\n5 5\n", std::string(one) + two},
            {"two_negatives_first", "-1 -1\n1 10\n", ""},
            {"odd_count", "1 10\n3 100\n7\n", std::string(one) + two},
            {"no_final_line_feed", "1 10\n3 100", std::string(one) + two},
            {"letters_for_A", "1 10\nabc 5\n3 100\n", one},
            {"letters_for_limit", "1 10\n3 x\n", one},
            {"letters_after_A", "1 10\n12abc 5\n", one},
            {"letters_after_limit", "1 10\n3 100abc\n4 4\n", std::string(one) + two},
            {"too_large", "1 10\n9223372036854775808 5\n", one},
            {"too_small", "1 10\n5 -9223372036854775809\n", one},
            {"sign_apart", "1 10\n- 3 100\n", one},
            {"sign_alone_at_end", "1 10\n+", one}});

TABLE_ROWS(Numbers, Loop,
           {{"one_negative", "5 -1\n0 -3\n-6 3\n",
             report(1, "5", "-1", 1) + report(2, "0", "-3", 1) + report(3, "-6", "3", 6)},
            {"as_values", "+007 0100\n-0 5\n", report(1, "7", "100", 17) + report(2, "0", "5", 1)},
            {"extremes",
             "9223372036854775807 9223372036854775807 "
             "-9223372036854775808 7",
             report(1, "9223372036854775807", "9223372036854775807", 1) +
                 report(2, "-9223372036854775808", "7", 64)},
            {"never_ending", "0 5\n-17 0\n", report(1, "0", "5", 1) + report(2, "-17", "0", 18)}});

TABLE_ROWS(Layout, Loop,
           {{"two_pairs_a_line", "1 10 3 100\n", std::string(one) + two},
            {"split_pair", "1\n10\n3\n100\n", std::string(one) + two},
            {"tabs", "1\t10\n\t3\t\t100\n", std::string(one) + two},
            {"carriage_returns", "1 10\r\n3 100\r\n", std::string(one) + two},
            {"other_white_space", "\v1\f10 \r3\n\n100", std::string(one) + two}});

// Inputs longer than one read of the input stream, with numbers across the borders of
// what each read brings.
TABLE_ROWS(Long, Loop,
           {{"zeros_before_A", std::string(20000, '0') + "7 100\n", report(1, "7", "100", 17)},
            {"white_space_before_A", std::string(20000, ' ') + "1 10\n", one},
            {"digits_past_the_range", "1 10\n" + std::string(20000, '9') + " 5\n", one}});

// Walks from 7 under limits from 53 up all count 17 terms, so every report shows whether its
// numbers were read whole.
TEST(Termcount, ReadsNumbersAcrossReads) {
    std::string input, expected;
    for (int i = 1; i <= 5000; ++i) {
        input += std::string(i % 7, ' ') + "+0007\t" + std::string(i % 5, '0') +
                 std::to_string(52 + i) + "\n";
        expected += report(i, "7", std::to_string(52 + i), 17);
    }
    testkit::expect_answers(PROGRAM, input, expected);
}

TEST(Termcount, NumbersCasesPastNine) {
    std::string input, expected;
    for (int i = 1; i <= 12; ++i) {
        input += "3 100\n";
        expected += report(i, "3", "100", 8);
    }
    testkit::expect_answers(PROGRAM, input, expected);
}

// Each report is out before the next pair is read: the test sends pair 2 only once it has
// report 1.
TEST(Termcount, FlushesEachReportBeforeTheNextRead) {
    testkit::dialogue d(PROGRAM, false);
    d.send("1 10\n");
    EXPECT_EQ(d.await(one), one);
    d.send("3 100\n");
    EXPECT_EQ(d.await(two), std::string(one) + two);
    EXPECT_EQ(d.finish(), 0);
}

// Whatever the input, the run ends by itself, with a refusal at most.
TEST(Termcount, EndsOnRandomInput) {
    testkit::expect_ends_on_noise(PROGRAM, "termcount", 100000, false);
}

} // namespace
