// Unit tests of primepairs: the sieve's table, every pair loop against the plain one, the
// choice of loop against the processor's features, and the input loop on another table and on
// streams that fail.
#include "primepairs.h"

#include "cpu.h"
#include "process.h"
#include "table.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

class PrimepairsGen : public testing::Test {
  protected:
    static void SetUpTestSuite() { gen(); }
};

TEST_F(PrimepairsGen, MarksTheSmallestNumbers) {
    EXPECT_EQ(composite[0], 1);
    EXPECT_EQ(composite[1], 1);
    EXPECT_EQ(composite[2], 0);
    EXPECT_EQ(composite[3], 0);
    EXPECT_EQ(composite[4], 1);
}

TEST_F(PrimepairsGen, MarksTheLastPass) {
    EXPECT_EQ(composite[181], 0);   // the last i is prime itself
    EXPECT_EQ(composite[32761], 1); // 181 * 181, marked only by the last pass
    EXPECT_EQ(composite[32749], 0); // the largest prime in the table
}

TEST_F(PrimepairsGen, MarksEverythingAboveTheLargestPrime) {
    for (int x = 32750; x <= sieved; ++x) EXPECT_EQ(composite[x], 1) << x;
}

TEST_F(PrimepairsGen, FindsEveryPrime) {
    EXPECT_EQ(std::count(composite, composite + sieved + 1, 0), 3512);
    for (int x = 0; x <= sieved; ++x) {
        bool prime = x >= 2;
        for (int d = 2; d * d <= x && prime; ++d) prime = x % d != 0;
        ASSERT_EQ(composite[x], prime ? 0 : 1) << x;
    }
}

TEST_F(PrimepairsGen, LeavesTheSpareEntries) {
    for (int x = sieved + 1; x < table_size; ++x) EXPECT_EQ(composite[x], 0) << x;
}

TEST_F(PrimepairsGen, GivesTheSameTableTwice) {
    gen();
    EXPECT_EQ(std::count(composite, composite + table_size, 0), 3512 + table_size - sieved - 1);
}

// The pair loop as the table's rule gives it: k from n / 2 down to 2, entry n - k read only
// when entry k is 0.
int branchy(int n) {
    int count = 0;
    for (int k = n / 2; k > 1; --k)
        if (composite[k] == 0 && composite[n - k] == 0) ++count;
    return count;
}

// One of the pair loops, and whether this machine runs it.
struct loop {
    const char *name;
    int (*count)(int);
    bool (*runs)();
};

// Returns true: for the loops that every machine runs.
bool always() {
    return true;
}

class PrimepairsLoop : public testkit::table<loop> {
  protected:
    void SetUp() override {
        if (!GetParam().runs()) GTEST_SKIP() << "this machine cannot run the loop";
        gen();
    }
    // Puts the sieve's table back after a test that filled it otherwise.
    void TearDown() override {
        std::fill(composite, composite + table_size, 0);
        gen();
    }
};

TEST_P(PrimepairsLoop, CountsAsThePlainLoop) {
    for (int n = -5; n <= maxn; ++n) ASSERT_EQ(GetParam().count(n), branchy(n)) << n;
    for (int n : {INT_MIN, INT_MIN + 1}) EXPECT_EQ(GetParam().count(n), 0) << n;
}

// On a table of random entries, where odd sums have many pairs too, every lane of a vector
// still meets its own partner.
TEST_P(PrimepairsLoop, CountsAsThePlainLoopOnAnyTable) {
    std::mt19937 rng(20260101);
    std::bernoulli_distribution set(0.5);
    for (int x = 0; x <= sieved; ++x) composite[x] = set(rng) ? 1 : 0;
    for (int n = -5; n <= maxn; ++n) ASSERT_EQ(GetParam().count(n), branchy(n)) << n;
}

// Every pair loop of the build: the portable one, those for wider vectors where the build has
// them, and the one that the program calls.
const loop loops[] = {{"base", pairs_base, always},
#ifdef PRIMEPAIRS_WIDE
                      {"avx2", pairs_avx2, has_avx2},
                      {"avx512", pairs_avx512, has_avx512f},
#endif
                      {"dispatched", pairs, always}};

TABLE_ROWS(Primepairs, PrimepairsLoop, loops);

#ifdef PRIMEPAIRS_WIDE

// A question that picks the pair loop, and the instruction set that it asks about.
struct question {
    const char *name;
    bool (*answer)();
    bool testkit::vector_sets::*set;
};

class PrimepairsChoice : public testkit::table<question> {};

// Each answer is what the processor runs, read from the processor itself.
TEST_P(PrimepairsChoice, FollowsTheProcessor) {
    EXPECT_EQ(GetParam().answer(), testkit::vectors().*GetParam().set);
}

const question questions[] = {{"has_avx2", has_avx2, &testkit::vector_sets::avx2},
                              {"has_avx512f", has_avx512f, &testkit::vector_sets::avx512f}};

TABLE_ROWS(Primepairs, PrimepairsChoice, questions);

#ifdef _WIN32

// Windows starts a program by no .preinit_array, where a question could come before every
// constructor.
TEST(PrimepairsEarly, AnswersAsTheProcessor) {
    GTEST_SKIP() << "Windows has no .preinit_array to ask in before the constructors";
}

#else

// The last argument of a run of these tests that asks has_avx512f() first at start-up.
constexpr const char *avx512f_first = "--ask-avx512f-early";

// The question asked at start-up and the answer it got.
const question *early = nullptr;
bool early_answer = false;

// Asks has_avx2(), or has_avx512f() when the last argument is avx512f_first, before any constructor
// has run: glibc calls the functions of .preinit_array, with main's arguments, before those of
// .init_array, among them the one of the compilers' run-time library that reads the
// processor's features. The first question alone finds them unread.
void ask_early(int argc, char **argv, char ** /*envp*/) {
    early = &questions[argc > 1 && std::strcmp(argv[argc - 1], avx512f_first) == 0 ? 1 : 0];
    early_answer = early->answer();
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const ask_early_entry)(int, char **,
                                                                            char **) = ask_early;

// The question asked before the constructors is answered as the processor says.
TEST(PrimepairsEarly, AnswersAsTheProcessor) {
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early_answer, testkit::vectors().*early->set) << early->name;
}

// So is has_avx512f(), asked first in a run of these tests of its own.
TEST(PrimepairsEarly, AnswersAvx512fAsTheProcessor) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    testkit::options how;
    how.args = {"--gtest_filter=PrimepairsEarly.AnswersAsTheProcessor", avx512f_first};
    const testkit::outcome r = testkit::run_program(self, "", how);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test."), std::string::npos) << r.out;
}

#endif

#endif

#ifdef _WIN32
// Why the tests of run on streams of the test's own making are skipped on Windows.
constexpr const char *nocookies = "Windows' C library makes no streams over functions";
#else

// Input for run that hands out its text, then fails with a read error or ends.
struct source {
    std::string text;
    bool fails;
    size_t given = 0; // bytes handed out so far
};

// Reads from a source: the next piece of its text, or -1 once it is used up and fails.
ssize_t give(void *cookie, char *buf, size_t size) {
    auto *s = static_cast<source *>(cookie);
    if (s->given == s->text.size() && s->fails) {
        errno = EIO;
        return -1;
    }
    const size_t n = std::min(size, s->text.size() - s->given);
    s->text.copy(buf, n, s->given);
    s->given += n;
    return static_cast<ssize_t>(n);
}

// Output for run: adds what it takes to a screen that both output streams share, as a pipe
// would, or refuses every write.
struct sink {
    std::string *screen;
    bool fails;
};

// Writes to a sink: all of buf, or -1 when the sink refuses.
ssize_t take(void *cookie, const char *buf, size_t size) {
    auto *s = static_cast<sink *>(cookie);
    if (s->fails) {
        errno = ENOSPC;
        return -1;
    }
    s->screen->append(buf, size);
    return static_cast<ssize_t>(size);
}

#endif

// A run on streams that fail: its input, which stream fails, and what it must leave.
struct failing {
    const char *name;
    std::string input;
    bool read_fails, write_fails;
    std::string screen; // standard output and standard error as they come, in turn
    size_t most;        // bytes of input that it may read at most
};

constexpr const char *unreadable = "primepairs: cannot read standard input\n";
constexpr const char *unwritable = "primepairs: cannot write standard output\n";

class PrimepairsStreams : public testkit::table<failing> {
  protected:
    static void SetUpTestSuite() { gen(); }
};

// A failed read or write ends the run with status 1 and one line, which stands after the
// answers that could be written; after a failed write nothing more is read.
TEST_P(PrimepairsStreams, EndTheRunWithOneLine) {
#ifdef _WIN32
    GTEST_SKIP() << nocookies;
#else
    const failing &f = GetParam();
    std::string screen;
    source src{f.input, f.read_fails};
    sink out_sink{&screen, f.write_fails}, err_sink{&screen, false};
    FILE *in = fopencookie(&src, "r", {give, nullptr, nullptr, nullptr});
    FILE *out = fopencookie(&out_sink, "w", {nullptr, take, nullptr, nullptr});
    FILE *err = fopencookie(&err_sink, "w", {nullptr, take, nullptr, nullptr});
    ASSERT_TRUE(in != nullptr && out != nullptr && err != nullptr);
    std::setvbuf(err, nullptr, _IONBF, 0); // as standard error is
    const int status = run(in, out, err);
    // What a stream still held would come out at exit, after everything else.
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(screen, f.screen);
    EXPECT_EQ(status, 1);
    EXPECT_LE(src.given, f.most);
#endif
}

// Returns text n times over.
std::string repeat(const std::string &text, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += text;
    return s;
}

TABLE_ROWS(
    Primepairs, PrimepairsStreams,
    {{"read_error_after_answers", "4 10 ", true, false, std::string("1\n2\n") + unreadable, 5},
     {"read_error_inside_a_number", "4 1", true, false, std::string("1\n") + unreadable, 3},
     {"read_error_at_once", "", true, false, unreadable, 0},
     {"write_error_at_the_end", "4 0", false, true, unwritable, 3},
     {"write_error_before_a_refusal", "4 abc 10", false, true, unwritable, 8},
     {"write_error_then_read_error", "4 ", true, true, unwritable, 2},
     {"write_error_stops_reading", repeat("30030\n", 100000), false, true, unwritable, 1 << 16}});

class PrimepairsRun : public testing::Test {
  protected:
    // Puts the sieve's table back after a test that filled it otherwise.
    void TearDown() override {
        std::fill(composite, composite + table_size, 0);
        gen();
    }
};

// run counts from whatever table it is given. On one that marks every number prime, n has
// n / 2 - 1 pairs, counts of every length up to five digits for the largest n, more than the
// sieve's table gives any n.
TEST_F(PrimepairsRun, AnswersFromTheTableItIsGiven) {
#ifdef _WIN32
    GTEST_SKIP() << nocookies;
#else
    std::fill(composite, composite + table_size, 0);
    std::string screen;
    source src{"32770 20002 2000 200 22 4 3 0", false};
    sink out_sink{&screen, false}, err_sink{&screen, false};
    FILE *in = fopencookie(&src, "r", {give, nullptr, nullptr, nullptr});
    FILE *out = fopencookie(&out_sink, "w", {nullptr, take, nullptr, nullptr});
    FILE *err = fopencookie(&err_sink, "w", {nullptr, take, nullptr, nullptr});
    ASSERT_TRUE(in != nullptr && out != nullptr && err != nullptr);
    const int status = run(in, out, err);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(screen, "16384\n10000\n999\n99\n10\n1\n0\n");
    EXPECT_EQ(status, 0);
#endif
}

} // namespace
