// Unit tests of the mark rules, of the count and word readers against a plain reader of the
// same rules, on random text read through chunks of many sizes, and of run on what a process
// cannot set up: the size of its reads, errno and a failed output stream.
#include "wordclass.h"

#include "table.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/mman.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

struct classified {
    const char *word;
    char mark;
};

void PrintTo(const classified &c, std::ostream *os) {
    *os << c.word;
}

class WordclassMark : public testkit::table<classified> {};

TEST_P(WordclassMark, FollowsTheFirstRuleThatHolds) {
    std::string w = GetParam().word;
    char before_last = w.size() > 1 ? w[w.size() - 2] : '\0';
    EXPECT_EQ(mark(static_cast<long long>(w.size()), w.front(), before_last, w.back()),
              GetParam().mark);
}

// Short words first, then words ending in 35, then words from 9 to 4, then the rest.
TABLE_ROWS(Rules, WordclassMark,
           {{"1", '+'},   {"4", '+'},   {"5", '+'},   {"9", '+'},   {"35", '+'},
            {"94", '+'},  {"ab", '+'},  {"135", '-'}, {"935", '-'}, {"x35", '-'},
            {"934", '*'}, {"904", '*'}, {"9x4", '*'}, {"409", '?'}, {"353", '?'},
            {"100", '?'}, {"3x5", '?'}, {"a34", '?'}, {"9ab", '?'}, {"935x", '?'}});

// Returns whether c is white space in the C locale.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A text as a plain reader splits it, one byte at a time: the count token, then the words,
// each cut at its first NUL.
struct split {
    bool any = false;    // a token stands where the count goes
    bool number = false; // that token is a sign and digits
    bool in_range = false;
    long long value = 0; // the count, when in the int range
    std::string shown;   // the token as the diagnostic shows it
    std::vector<std::string> words;
};

// Returns text split as the rules say.
split plain(const std::string &text) {
    split r;
    size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    if (i == text.size()) return r;
    r.any = true;
    const size_t start = i;
    if (text[i] == '+' || text[i] == '-') ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    r.number = i > digits;
    if (!r.number)
        while (i < text.size() && !blank(text[i])) ++i;
    const std::string tok = text.substr(start, i - start);
    for (size_t k = 0; k < tok.size() && k < static_cast<size_t>(shown); ++k) {
        const auto c = static_cast<unsigned char>(tok[k]);
        r.shown += c >= 0x20 && c < 0x7f ? tok[k] : '?';
    }
    if (tok.size() > static_cast<size_t>(shown)) r.shown += "...";
    if (!r.number) return r;
    std::string num = text.substr(digits, i - digits);
    num.erase(0, std::min(num.find_first_not_of('0'), num.size() - 1));
    if (num.size() <= 10) {
        r.value = std::stoll(num) * (text[start] == '-' ? -1 : 1);
        r.in_range = r.value >= INT_MIN && r.value <= INT_MAX;
    }
    while (true) {
        while (i < text.size() && blank(text[i])) ++i;
        if (i == text.size()) break;
        const size_t from = i;
        while (i < text.size() && !blank(text[i])) ++i;
        std::string w = text.substr(from, i - from);
        r.words.push_back(w.substr(0, w.find('\0')));
    }
    return r;
}

#ifdef _WIN32
// Returns a descriptor of a new empty file, removed once it is closed: Windows has neither
// files in memory nor streams that write to memory.
int scratch() {
    // A name is free when it is made, but test programs that run together may take the same
    // one before it is opened: the next name is tried then.
    constexpr int tries = 100;
    int fd = -1;
    for (int t = 0; fd < 0 && t < tries; ++t) {
        char *name = _tempnam(nullptr, "wordclass_test");
        if (name == nullptr) break;
        fd = _open(name, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
                   _S_IREAD | _S_IWRITE);
        std::free(name);
    }
    return fd;
}
#else
// Returns a descriptor of a new empty file in memory.
int scratch() {
    return memfd_create("wordclass_test", 0);
}
#endif

// A file in memory that holds a text, open for reading from its start.
class memory_file {
  public:
    explicit memory_file(const std::string &text) : fd_(scratch()) {
        for (size_t done = 0; fd_ >= 0 && done < text.size();) {
            const ssize_t n = write(fd_, text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        if (fd_ >= 0) lseek(fd_, 0, SEEK_SET);
    }
    memory_file(const memory_file &) = delete;
    memory_file &operator=(const memory_file &) = delete;
    ~memory_file() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Reads text through chunks of cap bytes and expects the count and every word that the plain
// reader finds, then the end of the input, for the word reader and then the count reader.
void expect_read_as_plain(const std::string &text, size_t cap) {
    const split want = plain(text);
    const memory_file file(text);
    ASSERT_GE(file.fd(), 0);
    auto s = std::make_unique<source>();
    attach(*s, file.fd(), cap);
    token t{};
    ASSERT_EQ(readcount(*s, t), want.any);
    if (!want.any) return;
    ASSERT_EQ(t.number, want.number);
    EXPECT_EQ(t.text, want.shown);
    if (!want.number) return;
    EXPECT_EQ(t.value >= INT_MIN && t.value <= INT_MAX, want.in_range);
    if (want.in_range) {
        EXPECT_EQ(t.value, want.value);
    }
    for (size_t k = 0; k < want.words.size(); ++k) {
        const std::string &c = want.words[k];
        word w{};
        ASSERT_TRUE(readword(*s, w)) << "word " << k;
        ASSERT_EQ(w.len, static_cast<long long>(c.size())) << "word " << k;
        if (c.empty()) continue;
        EXPECT_EQ(w.first, c.front()) << "word " << k;
        EXPECT_EQ(w.last, c.back()) << "word " << k;
        if (c.size() >= 2) {
            EXPECT_EQ(w.before_last, c[c.size() - 2]) << "word " << k;
        }
    }
    word w{};
    EXPECT_FALSE(readword(*s, w));
    EXPECT_FALSE(readcount(*s, t)) << "after the last word";
    EXPECT_FALSE(s->failed);
}

// Returns a random count token: numbers with signs and leading zeros, numbers outside int,
// numbers with a word straight after them, and tokens that are no number.
std::string count(std::mt19937 &rng) {
    const std::string odd[] = {"+7",  "-0",   "007", "-",   "+",    "abc",
                               "12x", "4\0"s, "\0"s, "1e5", "0x10", "99999999999999999999",
                               "3/",  "3:",   "/3",  ":3"};
    std::uniform_int_distribution<int> pick(0, 3);
    if (pick(rng) > 0) return std::to_string(std::uniform_int_distribution<int>(-3, 60)(rng));
    return odd[std::uniform_int_distribution<size_t>(0, std::size(odd) - 1)(rng)];
}

// Returns a random word of n bytes: digits and letters that make every mark, now and then a
// NUL, a byte above 127 or a control byte that is not white space, among them those just
// outside \t to \r and beside the blank.
std::string letters(std::mt19937 &rng, size_t n) {
    const std::string common = "0123456789abxyz9435", beside = "\x08\x0e\x1f!";
    std::uniform_int_distribution<int> roll(0, 99);
    std::string w(n, ' ');
    for (auto &c : w) {
        const int r = roll(rng);
        c = r < 4    ? '\0'
            : r < 7  ? static_cast<char>(0x80 + roll(rng))
            : r < 9  ? static_cast<char>(r == 7 ? 0x01 : 0x7f)
            : r < 10 ? beside[static_cast<size_t>(roll(rng)) % beside.size()]
                     : common[static_cast<size_t>(roll(rng)) % common.size()];
    }
    return w;
}

// Returns a random text: a count, then words of every length from 1 to beyond 1007 bytes,
// between runs of every kind of white space, at times none before the first word.
std::string text(std::mt19937 &rng) {
    auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::string blanks = " \t\n\v\f\r";
    auto space = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += blanks[static_cast<size_t>(between(0, 5))];
        return s;
    };
    std::string t = space(between(0, 2)) + count(rng);
    const int words = between(0, 40);
    for (int i = 0; i < words; ++i) {
        const int kind = between(0, 19);
        const int len = kind < 14   ? between(1, 14)
                        : kind < 18 ? between(15, 80)
                                    : between(1000, 1100);
        t += space(kind == 0 && i == 0 ? 0 : between(1, kind == 1 ? 60 : 3)) +
             letters(rng, static_cast<size_t>(len));
    }
    return t + space(between(0, 2));
}

// Chunk sizes that put the ends of reads everywhere: inside 16-byte loads, at their edges,
// and far apart.
const size_t caps[] = {1, 2, 3, 5, 8, 15, 16, 17, 31, 64, 1000, chunk};

TEST(WordclassReader, ReadsRandomTextAsAPlainReader) {
    std::mt19937 rng(20261223);
    for (int i = 0; i < 300; ++i) {
        const std::string t = text(rng);
        for (size_t cap : caps) {
            SCOPED_TRACE(testing::Message() << "text " << i << ", chunks of " << cap);
            expect_read_as_plain(t, cap);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
}

// Returns a text whose byte at offset `at` is where `tail` starts: the count 100, then filler
// words of two letters.
std::string placed(size_t at, const std::string &tail) {
    std::string t = "100";
    while (t.size() + 3 <= at) t += " ab";
    t += std::string(at - t.size(), ' ');
    return t + tail;
}

// Words and white space on either side of the end of a full chunk, NUL bytes among them.
TEST(WordclassReader, ReadsAcrossTheEndOfAChunk) {
    const std::string tails[] = {"9" + std::string(30, 'x') + "4 1",
                                 "135 x",
                                 "9\0x4 35"s,
                                 "93\0"s + "5 9",
                                 "\0\0 4"s,
                                 "x" + std::string(70000, '3') + "5 ab",
                                 "9\0"s + std::string(70000, 'x') + "4 904",
                                 " \t\n\v\f\r 135",
                                 "1 2 3 45 678 9014 12345 9abcd4"};
    for (const auto &tail : tails) {
        for (size_t back = 0; back <= 20; ++back) {
            const std::string t = " " + placed(chunk - back, tail);
            for (size_t cap : {chunk, chunk - 1}) {
                SCOPED_TRACE(testing::Message()
                             << "tail " << testing::PrintToString(tail.substr(0, 12)) << " at "
                             << back << " before the end, chunks of " << cap);
                expect_read_as_plain(t, cap);
                if (testing::Test::HasFatalFailure()) return;
            }
        }
    }
}

// The count shares the buffer with the words: a word may start straight after its digits, and
// both may lie across the end of a read.
TEST(WordclassReader, ReadsTheCountAcrossReads) {
    const std::string texts[] = {"3abc 1 135",
                                 "  +0012x35 9",
                                 "-7",
                                 "12",
                                 "  \n",
                                 "",
                                 std::string(70000, ' ') + "2" + std::string(70000, '9') + "4 1",
                                 "1" + std::string(100, '0') + " 1",
                                 "-" + std::string(50, '9'),
                                 std::string(40, 'z') + " 1",
                                 "-" + std::string(39, '9') + " 1",
                                 "9" + std::string(5000, 'z')};
    for (const auto &t : texts)
        for (size_t cap : caps) {
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(t.substr(0, 12)) << ", chunks of " << cap);
            expect_read_as_plain(t, cap);
        }
}

// A read that fails is not the end of the input: the source says so, for a descriptor that
// is closed and for a directory.
TEST(WordclassReader, TellsAFailedReadFromTheEnd) {
    auto s = std::make_unique<source>();
    token t{};
    word w{};
    attach(*s, -1);
    EXPECT_FALSE(readcount(*s, t));
    EXPECT_FALSE(readword(*s, w));
    EXPECT_TRUE(s->failed);

#ifndef _WIN32 // where a folder opens as no descriptor
    const int dir = open("/", O_RDONLY | O_DIRECTORY);
    attach(*s, dir);
    EXPECT_FALSE(readword(*s, w));
    EXPECT_EQ(s->failed, dir >= 0);
    if (dir >= 0) close(dir);
#endif

    const memory_file empty("");
    attach(*s, empty.fd());
    EXPECT_FALSE(readcount(*s, t));
    EXPECT_FALSE(s->failed);
}

// What a call of run left: its marks, its diagnostics, its status and how far it read.
struct result {
    std::string out, err;
    int status;
    long long offset;
};

// Returns what run leaves on text, read from a file cap bytes at a time at most, with out as
// its output stream, or a stream of its own when out is null, and errno set to left, when it is
// not 0, right before the call.
result run_on(const std::string &text, size_t cap, FILE *out = nullptr, int left = 0) {
    const memory_file file(text);
#ifdef _WIN32
    FILE *own = _fdopen(scratch(), "w+b");
    FILE *err = _fdopen(scratch(), "w+b");
#else
    char *marks = nullptr, *diagnostics = nullptr;
    size_t marks_size = 0, diagnostics_size = 0;
    FILE *own = open_memstream(&marks, &marks_size);
    FILE *err = open_memstream(&diagnostics, &diagnostics_size);
#endif
    result e{};
    if (left != 0) errno = left;
    e.status = run(file.fd(), out != nullptr ? out : own, err, cap);
    e.offset = lseek(file.fd(), 0, SEEK_CUR);
#ifdef _WIN32
    for (auto [stream, text] : {std::pair{own, &e.out}, std::pair{err, &e.err}}) {
        std::rewind(stream);
        for (int c; (c = std::getc(stream)) != EOF;) *text += static_cast<char>(c);
        std::fclose(stream);
    }
#else
    std::fclose(own);
    std::fclose(err);
    e.out.assign(marks, marks_size);
    e.err.assign(diagnostics, diagnostics_size);
    std::free(marks);
    std::free(diagnostics);
#endif
    return e;
}

// A run that reads cap bytes at a time, and what it leaves.
struct capped {
    const char *name;
    size_t cap;
    std::string input, marks;
    long long offset; // how far run reads its input
};

class WordclassCap : public testkit::table<capped> {};

// Each read asks for cap bytes, 0 taken as 1 and more than a chunk as a chunk, and no read comes
// before the bytes already read are used up: run stops reading right after its last word.
TEST_P(WordclassCap, BoundsEachRead) {
    const result e = run_on(GetParam().input, GetParam().cap);
    EXPECT_EQ(e.out, GetParam().marks);
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.offset, GetParam().offset);
}

TABLE_ROWS(Wordclass, WordclassCap,
           {{"one_byte", 1, "1 ab cd ef", "+", 5},
            {"two_bytes", 2, "1 ab cd ef", "+", 6},
            {"none_taken_as_one", 0, "3 ab 135 904", "+\n-\n*", 12},
            {"none_taken_as_one_stops_early", 0, "1 ab cd ef", "+", 5},
            {"beyond_a_chunk_taken_as_one", 2 * chunk, "1 ab" + std::string(2 * chunk, ' ') + "cd",
             "+", static_cast<long long>(chunk)}});

// The end of the input is no interrupted read, whatever errno was left holding before.
TEST(WordclassRun, TakesTheEndForTheEndWhateverErrnoHolds) {
    // A reader that took the end for an interruption would read on for ever; the alarm's
    // signal ends the test program instead.
    // Windows has no alarm: the test's own time bound ends it there.
#ifndef _WIN32
    constexpr unsigned bound = 20; // seconds
    alarm(bound);
#endif
    const result e = run_on("2 78", chunk, nullptr, EINTR);
#ifndef _WIN32
    alarm(0);
#endif
    EXPECT_EQ(e.out, "+\n");
    EXPECT_EQ(e.err, "");
    EXPECT_EQ(e.status, 0);
}

// An output stream whose error flag an earlier write set has lost output: run says so, also
// when it has no mark to write and its flush has nothing to pass on.
TEST(WordclassRun, ReportsAnOutputStreamThatFailedBefore) {
    for (const char *input : {"0", "", "2 78 135"}) {
#ifdef _WIN32
        // Windows has no full device; a pipe whose reader has gone fails every write too.
        int ends[2] = {-1, -1};
        ASSERT_EQ(_pipe(ends, BUFSIZ, _O_BINARY), 0);
        _close(ends[0]);
        FILE *out = _fdopen(ends[1], "wb");
#else
        FILE *out = std::fopen("/dev/full", "w");
#endif
        ASSERT_NE(out, nullptr);
        std::fputc('x', out);
        EXPECT_NE(std::fflush(out), 0);
        ASSERT_NE(std::ferror(out), 0);
        const result e = run_on(input, chunk, out);
        std::fclose(out);
        EXPECT_EQ(e.err, "wordclass: cannot write standard output\n") << input;
        EXPECT_EQ(e.status, 1) << input;
    }
}

} // namespace
