// What every program owes its caller as a filter: a usage line for arguments, and a word and a
// status when standard input cannot be read or standard output cannot be written.
#include "process.h"
#include "table.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// A program, and an input that it answers at any length: a head, then a body repeated.
struct filter {
    const char *name, *path, *usage, *head, *body;
    const char *few; // an input of a few answers, which a full device refuses at the first flush
    bool reads_on;   // goes on reading to its own end after a failed write

    // Returns the head and at least size bytes of repeated body.
    std::string input(size_t size) const {
        std::string text = head;
        while (text.size() < size) text += body;
        return text;
    }
};

const filter filters[] = {
    {"termcount", TERMCOUNT, "usage: termcount < input (pairs of numbers: A limit)\n", "",
     "27 1000000\n", "1 10\n3 100\n", true},
    {"bigfact", BIGFACT, "usage: bigfact < input (whole numbers from 0 to 1776)\n", "", "1776\n",
     "1776\n", false},
    {"wordclass", WORDCLASS, "usage: wordclass < input (a count, then that many words)\n",
     "2147483647", " 135", "2 78 135", false},
    {"primepairs", PRIMEPAIRS, "usage: primepairs < input (whole numbers, ending with 0)\n", "",
     "30030\n", "4 10 0", false},
};

// A file of input that the test writes and removes, so that a run can show how far it read.
class file_input {
  public:
    explicit file_input(const std::string &text) {
        char name[] = "/tmp/filters_test.XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path_ = name;
        std::ofstream(path_, std::ios::binary) << text;
    }
    file_input(const file_input &) = delete;
    file_input &operator=(const file_input &) = delete;
    ~file_input() { std::remove(path_.c_str()); }
    const char *path() const { return path_.c_str(); }

  private:
    std::string path_;
};

class Filter : public testkit::table<filter> {};

// Any argument at all gets the usage line and status 2, and no input is read.
TEST_P(Filter, RefusesArguments) {
    const filter &f = GetParam();
    const file_input in(f.input(100));
    for (const auto &args : {std::vector<std::string>{"5"}, {"--help"}, {"-", ""}}) {
        testkit::options how;
        how.args = args;
        how.inpath = in.path();
        auto r = testkit::run_program(f.path, "", how);
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.err, f.usage) << args[0];
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.consumed, 0) << args[0];
    }
}

// Standard input open for writing only (as `0>/dev/null` opens it), or a directory: a read
// error is no end of the input.
TEST_P(Filter, ReportsInputThatCannotBeRead) {
    const filter &f = GetParam();
    const std::string word = std::string(f.name) + ": cannot read standard input\n";
    testkit::options writeonly;
    writeonly.unreadable = true;
    testkit::options directory;
    directory.inpath = "/";
    for (const auto *how : {&writeonly, &directory}) {
        auto r = testkit::run_program(f.path, "", *how);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, word);
        EXPECT_EQ(r.status, 1);
    }
}

// A full device as standard output: the program says so, after a few answers as after a long
// run; all but termcount stop reading at once, termcount reads on to its own end.
TEST_P(Filter, StopsAtAFailedWrite) {
    const filter &f = GetParam();
    const auto last = testkit::run_program(f.path, f.few, std::chrono::seconds(60), "/dev/full");
    EXPECT_EQ(last.err, std::string(f.name) + ": cannot write standard output\n");
    EXPECT_EQ(last.status, 1);

    const std::string text = f.input(2 << 20);
    const file_input in(text);
    testkit::options how;
    how.inpath = in.path();
    how.outpath = "/dev/full";
    auto r = testkit::run_program(f.path, "", how);
    EXPECT_EQ(r.err, std::string(f.name) + ": cannot write standard output\n");
    EXPECT_EQ(r.status, 1);
    if (f.reads_on)
        EXPECT_EQ(r.consumed, static_cast<long long>(text.size()));
    else
        EXPECT_LT(r.consumed, 1 << 19);
}

// A program whose manual page states the size of its reads, and an input file that it stops
// reading before the end: the offset that it leaves to a program sharing the descriptor.
struct chunked {
    const char *name, *path;
    std::string input, output;
    long long offset;
};

class Chunks : public testkit::table<chunked> {};

// The input is read a chunk at a time, as the page says, and no further than the count needs.
TEST_P(Chunks, EndAtTheChunkOfTheLastWordNeeded) {
    const chunked &c = GetParam();
    const file_input in(c.input);
    testkit::options how;
    how.inpath = in.path();
    auto r = testkit::run_program(c.path, "", how);
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.consumed, c.offset);
}

constexpr long long kib = 1024;

// wordclass reads in chunks of 64 KiB: its count and words end in the first chunk, or the
// last word needed in the second.
TABLE_ROWS(Reads, Chunks,
           {{"wordclass_first", WORDCLASS, "1 ab " + std::string(200000, 'x'), "+", 64 * kib},
            {"wordclass_second", WORDCLASS,
             "2 ab" + std::string(70000, ' ') + "cd " + std::string(200000, 'x'), "+\n+",
             128 * kib}});

TABLE_ROWS(All, Filter, filters);

} // namespace
