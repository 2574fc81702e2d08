// Tests of wordclass as a process: every byte of standard output, standard error and the
// status, on pipes and on a terminal.
#include "cases.h"
#include "process.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using testkit::refusal;
using testkit::session;

using namespace std::string_literals;

// Runs that end with status 0 and nothing on standard error.
class WordclassInput : public testing::TestWithParam<session> {};

TEST_P(WordclassInput, WritesOneMarkPerWord) {
    testkit::expect_answers(PROGRAM, GetParam().input, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, WordclassInput,
    testing::Values(session{"worked_example", "4 78 135 904 100", "+\n-\n*\n?"},
                    session{"zero", "0\n78 135", ""}, session{"negative", "-3 78 135", ""},
                    session{"smallest", "-2147483648 1", ""}, session{"minus_zero", "-0 78", ""},
                    session{"one", "1\n78\n", "+"}, session{"plus_sign", "+2 1 135", "+\n-"},
                    session{"rules", "16 1 4 5 9 35 94 135 935 934 904 9x4 409 353 100 a35 9ab",
                            "+\n+\n+\n+\n+\n+\n-\n-\n*\n*\n*\n?\n?\n?\n-\n?"},
                    session{"words_after_the_count", "2 1 135 904 abc", "+\n-"},
                    session{"count_then_letters", "3abc 1 135", "?\n+\n-"},
                    session{"count_then_slash", "2/ 135", "+\n-"},
                    session{"count_then_colon", "2:35 135", "-\n-"}),
    testkit::by_name);

INSTANTIATE_TEST_SUITE_P(
    Layout, WordclassInput,
    testing::Values(session{"white_space", "4\t78\n135\r\n 904 \v\f100\n", "+\n-\n*\n?"},
                    session{"all_on_lines", "4\n78\n135\n904\n100", "+\n-\n*\n?"},
                    // The bytes just below \t and above \r, and beside the blank, are no
                    // white space.
                    session{"beside_white_space",
                            "4 ab\bc 9\x0e"
                            "4 \x1f"
                            "9\x1f !35",
                            "?\n*\n?\n-"}),
    testkit::by_name);

// Input that ends before the count is used up: the marks of the words that came, each with
// the line feed that said more were due.
INSTANTIATE_TEST_SUITE_P(EndsEarly, WordclassInput,
                         testing::Values(session{"empty", "", ""}, session{"blank", " \n\t", ""},
                                         session{"no_words", "3", ""},
                                         session{"no_words_blank", "3\n \n", ""},
                                         session{"one_of_two", "2 78", "+\n"},
                                         session{"fewer_words", "5 1 135 904\n", "+\n-\n*\n"},
                                         session{"huge_count", "2147483647 904 100", "*\n?\n"}),
                         testkit::by_name);

// Words of any length are classified whole: length, first and last two characters, also
// where they go on past a read of the input.
INSTANTIATE_TEST_SUITE_P(
    LongWords, WordclassInput,
    testing::Values(
        session{"exactly_1007", "2 9" + std::string(1005, 'x') + "4 1", "*\n+"},
        session{"exactly_1007_ending_35", "1 " + std::string(1005, 'y') + "35", "-"},
        session{"ends_past_a_piece", "2 " + std::string(1007, 'y') + "35 1", "-\n+"},
        session{"one_past_a_piece", "2 " + std::string(1006, 'y') + "3" + "5 1", "-\n+"},
        session{"two_full_pieces", "2 9" + std::string(2012, 'x') + "4\t1", "*\n+"},
        session{"nine_to_four", "1 9" + std::string(5000, 'x') + "4", "*"},
        session{"ends_in_35", "1\n" + std::string(3000, 'y') + "35\n", "-"},
        session{"many", "3 " + std::string(4000, 'a') + " 904 " + std::string(2500, '9') + "4",
                "?\n*\n*"},
        session{"past_a_chunk", "2 9" + std::string(200000, 'x') + "4 1", "*\n+"},
        session{"short_after_long", "3 " + std::string(70000, 'y') + "35 ab 1x4", "-\n+\n?"}),
    testkit::by_name);

// A word's length and characters are those of the C string that holds it: a NUL byte ends
// them, at any length, while the word still ends only at white space.
INSTANTIATE_TEST_SUITE_P(
    NulBytes, WordclassInput,
    testing::Values(
        session{"leading", "3 \0\0ab 1\0x 135"s, "+\n+\n-"},
        session{"after_a_full_piece",
                "2 " + std::string(1005, 'y') + "35" + std::string(1, '\0') +
                    std::string(1000, 'z') + " 904",
                "-\n*"},
        session{"word_of_1008", "1 9\0"s + std::string(1005, 'x') + "4", "+"},
        session{"word_of_1009", "1 9\0"s + std::string(1006, 'x') + "4", "+"},
        session{"hides_later_pieces", "2 135\0"s + std::string(5000, 'x') + "4 904", "-\n*"},
        session{"late_in_a_long_word", "1 9" + std::string(3000, 'x') + "4\0"s + "x", "*"},
        session{"past_a_chunk", "2 9\0"s + std::string(200000, 'x') + "4 904", "+\n*"},
        session{"right_after_the_count", "2\0"s + "135 904", "+\n*"}),
    testkit::by_name);

class WordclassCount : public testing::TestWithParam<refusal> {};

TEST_P(WordclassCount, IsRefusedWithADiagnostic) {
    testkit::expect_refusal(PROGRAM, GetParam().input, "",
                            "wordclass: count \"" + GetParam().token +
                                "\" is not a whole number from -2147483648 to 2147483647\n");
}

INSTANTIATE_TEST_SUITE_P(
    Counts, WordclassCount,
    testing::Values(refusal{"letters", "abc 1 2", "", "abc"},
                    refusal{"too_large", "99999999999 1", "", "99999999999"},
                    refusal{"just_too_large", "2147483648 1", "", "2147483648"},
                    refusal{"just_too_small", "-2147483649 1", "", "-2147483649"},
                    refusal{"sign_apart", "- 3 1", "", "-"},
                    refusal{"long", std::string(50, 'z'), "", std::string(40, 'z') + "..."},
                    refusal{"forty", std::string(40, 'z') + " 1", "", std::string(40, 'z')},
                    refusal{"forty_one", std::string(41, 'z'), "", std::string(40, 'z') + "..."},
                    refusal{"forty_digits", std::string(40, '7'), "", std::string(40, '7')},
                    refusal{"forty_one_digits", std::string(41, '7') + " 1", "",
                            std::string(40, '7') + "..."},
                    refusal{"slash", "/3 1", "", "/3"}, refusal{"colon", ":3 1", "", ":3"},
                    refusal{"beside_printable", "~\x1f\x7f\x80 1", "", "~???"}),
    testkit::by_name);

// On a terminal each mark and the line feed after it show as soon as the word is typed.
TEST(Wordclass, KeepsPaceWithATerminal) {
    if (!testkit::terminals) GTEST_SKIP() << "Windows has no pseudo-terminals to type on";
    testkit::dialogue d(PROGRAM, true);
    d.send("3\n78\n");
    EXPECT_EQ(d.await("+\n"), "+\n");
    d.send("135\n");
    EXPECT_EQ(d.await("-\n"), "+\n-\n");
    d.send("904\n");
    EXPECT_EQ(d.await("*"), "+\n-\n*");
    EXPECT_EQ(d.finish(), 0);
}

// Input that ends early on a terminal (^D at the start of a line) ends the run, the last mark
// with its line feed.
TEST(Wordclass, EndsEarlyOnATerminal) {
    if (!testkit::terminals) GTEST_SKIP() << "Windows has no pseudo-terminals to type on";
    testkit::dialogue d(PROGRAM, true);
    d.send("3\n78\n");
    EXPECT_EQ(d.await("+\n"), "+\n");
    EXPECT_EQ(d.finish(), 0);
    EXPECT_EQ(d.await("+\n"), "+\n");
}

// What is typed on a terminal, ^D among it, and the marks shown before the run ends.
struct typed {
    const char *name;
    std::string keys, marks;
};

void PrintTo(const typed &t, std::ostream *os) {
    *os << t.name;
}

class WordclassTerminal : public testing::TestWithParam<typed> {};

// ^D after the text of a line sends that text; a second ^D then ends the input, and the run
// with it, without a third.
TEST_P(WordclassTerminal, EndsAtTheSecondEndOfFile) {
    if (!testkit::terminals) GTEST_SKIP() << "Windows has no pseudo-terminals to type on";
    testkit::dialogue d(PROGRAM, true);
    d.send(GetParam().keys);
    EXPECT_EQ(d.await(GetParam().marks), GetParam().marks);
    EXPECT_EQ(d.ended(), 0);
}

INSTANTIATE_TEST_SUITE_P(Wordclass, WordclassTerminal,
                         testing::Values(typed{"word_cut", "3\n78\x04\x04", "+\n"},
                                         typed{"count_cut", "3\x04\x04", ""}),
                         testkit::by_name);

TEST(Wordclass, ReportsOutputThatCannotBeWritten) {
    testkit::expect_full_output_reported(PROGRAM, "wordclass", "2 78 135");
}

// Whatever the input, the run ends by itself, with a refusal at most.
TEST(Wordclass, EndsOnRandomInput) {
    testkit::expect_ends_on_noise(PROGRAM, "wordclass", 50, true);
}

} // namespace
