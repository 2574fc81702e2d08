// Tests of wordclass as a process: every byte of standard output, standard error and the
// status, on pipes and on a terminal.
#include "cases.h"
#include "process.h"
#include "table.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using testkit::refusal;
using testkit::session;

using namespace std::string_literals;

// Runs that end with status 0 and nothing on standard error.
class WordclassInput : public testkit::table<session> {};

TEST_P(WordclassInput, WritesOneMarkPerWord) {
    testkit::expect_answers(PROGRAM, GetParam().input, GetParam().output);
}

TABLE_ROWS(Counts, WordclassInput,
           {{"worked_example", "4 78 135 904 100", "+\n-\n*\n?"},
            {"zero", "0\n78 135", ""},
            {"negative", "-3 78 135", ""},
            {"smallest", "-2147483648 1", ""},
            {"minus_zero", "-0 78", ""},
            {"one", "1\n78\n", "+"},
            {"plus_sign", "+2 1 135", "+\n-"},
            {"rules", "16 1 4 5 9 35 94 135 935 934 904 9x4 409 353 100 a35 9ab",
             "+\n+\n+\n+\n+\n+\n-\n-\n*\n*\n*\n?\n?\n?\n-\n?"},
            {"words_after_the_count", "2 1 135 904 abc", "+\n-"},
            {"count_then_letters", "3abc 1 135", "?\n+\n-"},
            {"count_then_slash", "2/ 135", "+\n-"},
            {"count_then_colon", "2:35 135", "-\n-"}});

TABLE_ROWS(Layout, WordclassInput,
           {{"white_space", "4\t78\n135\r\n 904 \v\f100\n", "+\n-\n*\n?"},
            {"all_on_lines", "4\n78\n135\n904\n100", "+\n-\n*\n?"},
            // The bytes just below \t and above \r, and beside the blank, are no
            // white space.
            {"beside_white_space",
             "4 ab\bc 9\x0e"
             "4 \x1f"
             "9\x1f !35",
             "?\n*\n?\n-"}});

// Input that ends before the count is used up: the marks of the words that came, each with
// the line feed that said more were due.
TABLE_ROWS(EndsEarly, WordclassInput,
           {{"empty", "", ""},
            {"blank", " \n\t", ""},
            {"no_words", "3", ""},
            {"no_words_blank", "3\n \n", ""},
            {"one_of_two", "2 78", "+\n"},
            {"fewer_words", "5 1 135 904\n", "+\n-\n*\n"},
            {"huge_count", "2147483647 904 100", "*\n?\n"}});

// Words of any length are classified whole: length, first and last two characters, also
// where they go on past a read of the input.
TABLE_ROWS(LongWords, WordclassInput,
           {{"exactly_1007", "2 9" + std::string(1005, 'x') + "4 1", "*\n+"},
            {"exactly_1007_ending_35", "1 " + std::string(1005, 'y') + "35", "-"},
            {"ends_past_a_piece", "2 " + std::string(1007, 'y') + "35 1", "-\n+"},
            {"one_past_a_piece", "2 " + std::string(1006, 'y') + "3" + "5 1", "-\n+"},
            {"two_full_pieces", "2 9" + std::string(2012, 'x') + "4\t1", "*\n+"},
            {"nine_to_four", "1 9" + std::string(5000, 'x') + "4", "*"},
            {"ends_in_35", "1\n" + std::string(3000, 'y') + "35\n", "-"},
            {"many", "3 " + std::string(4000, 'a') + " 904 " + std::string(2500, '9') + "4",
             "?\n*\n*"},
            {"past_a_chunk", "2 9" + std::string(200000, 'x') + "4 1", "*\n+"},
            {"short_after_long", "3 " + std::string(70000, 'y') + "35 ab 1x4", "-\n+\n?"}});

// A word's length and characters are those of the C string that holds it: a NUL byte ends
// them, at any length, while the word still ends only at white space.
TABLE_ROWS(NulBytes, WordclassInput,
           {{"leading", "3 \0\0ab 1\0x 135"s, "+\n+\n-"},
            {"after_a_full_piece",
             "2 " + std::string(1005, 'y') + "35" + std::string(1, '\0') + std::string(1000, 'z') +
                 " 904",
             "-\n*"},
            {"word_of_1008", "1 9\0"s + std::string(1005, 'x') + "4", "+"},
            {"word_of_1009", "1 9\0"s + std::string(1006, 'x') + "4", "+"},
            {"hides_later_pieces", "2 135\0"s + std::string(5000, 'x') + "4 904", "-\n*"},
            {"late_in_a_long_word", "1 9" + std::string(3000, 'x') + "4\0"s + "x", "*"},
            {"past_a_chunk", "2 9\0"s + std::string(200000, 'x') + "4 904", "+\n*"},
            {"right_after_the_count", "2\0"s + "135 904", "+\n*"}});

class WordclassCount : public testkit::table<refusal> {};

TEST_P(WordclassCount, IsRefusedWithADiagnostic) {
    testkit::expect_refusal(PROGRAM, GetParam().input, "",
                            "wordclass: count \"" + GetParam().token +
                                "\" is not a whole number from -2147483648 to 2147483647\n");
}

TABLE_ROWS(Counts, WordclassCount,
           {{"letters", "abc 1 2", "", "abc"},
            {"too_large", "99999999999 1", "", "99999999999"},
            {"just_too_large", "2147483648 1", "", "2147483648"},
            {"just_too_small", "-2147483649 1", "", "-2147483649"},
            {"sign_apart", "- 3 1", "", "-"},
            {"long", std::string(50, 'z'), "", std::string(40, 'z') + "..."},
            {"forty", std::string(40, 'z') + " 1", "", std::string(40, 'z')},
            {"forty_one", std::string(41, 'z'), "", std::string(40, 'z') + "..."},
            {"forty_digits", std::string(40, '7'), "", std::string(40, '7')},
            {"forty_one_digits", std::string(41, '7') + " 1", "", std::string(40, '7') + "..."},
            {"slash", "/3 1", "", "/3"},
            {"colon", ":3 1", "", ":3"},
            {"beside_printable", "~\x1f\x7f\x80 1", "", "~???"}});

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

class WordclassTerminal : public testkit::table<typed> {};

// ^D after the text of a line sends that text; a second ^D then ends the input, and the run
// with it, without a third.
TEST_P(WordclassTerminal, EndsAtTheSecondEndOfFile) {
    if (!testkit::terminals) GTEST_SKIP() << "Windows has no pseudo-terminals to type on";
    testkit::dialogue d(PROGRAM, true);
    d.send(GetParam().keys);
    EXPECT_EQ(d.await(GetParam().marks), GetParam().marks);
    EXPECT_EQ(d.ended(), 0);
}

TABLE_ROWS(Wordclass, WordclassTerminal,
           {{"word_cut", "3\n78\x04\x04", "+\n"}, {"count_cut", "3\x04\x04", ""}});

// Whatever the input, the run ends by itself, with a refusal at most.
TEST(Wordclass, EndsOnRandomInput) {
    testkit::expect_ends_on_noise(PROGRAM, "wordclass", 50, true);
}

} // namespace
