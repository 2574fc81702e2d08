// Process tests of bigfact: every byte it writes to standard output and standard error, and
// its exit status, for what it reads.
#include "cases.h"
#include "noise.h"
#include "process.h"
#include "table.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// After windows.h, whose types it uses.
#include <wincrypt.h>
#endif

namespace {

using testkit::session;

#ifdef _WIN32
// Returns the hex SHA-256 of text, as the system's cryptographic provider computes it.
std::string sha256(const std::string &text) {
    constexpr DWORD bytes = 32;
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    BYTE value[bytes];
    DWORD size = bytes;
    std::string hex;
    if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT) &&
        CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
        CryptHashData(hash, reinterpret_cast<const BYTE *>(text.data()),
                      static_cast<DWORD>(text.size()), 0) &&
        CryptGetHashParam(hash, HP_HASHVAL, value, &size, 0)) {
        for (DWORD i = 0; i < size; ++i)
            hex += "0123456789abcdef"[value[i] >> 4], hex += "0123456789abcdef"[value[i] & 15];
    }
    if (hash != 0) CryptDestroyHash(hash);
    if (provider != 0) CryptReleaseContext(provider, 0);
    return hex;
}
#else
// Returns the hex SHA-256 of text, as the system's sha256sum computes it.
std::string sha256(const std::string &text) {
    return testkit::run_program("/usr/bin/sha256sum", text).out.substr(0, 64);
}
#endif

// Returns the diagnostic that names token.
std::string named(const std::string &token) {
    return "bigfact: \"" + token + "\" is not a whole number from 0 to 1776\n";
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

class Large : public testkit::table<digest> {};

TEST_P(Large, MatchesAnIndependentDigest) {
    auto r = testkit::run_program(PROGRAM, std::to_string(GetParam().n) + "\n");
    EXPECT_EQ(sha256(r.out), GetParam().sha);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

TABLE_ROWS(Bigfact, Large,
           {{100, "6feb514fca2c15d8a3b03310e09c6212aae2644e1a8be10587f23b825d20023e"},
            {1000, "eeb0923558efedb139b345029e01d9b1d394315ce841c8b4d105aafcddf3a330"},
            {1776, "86767f5b4204b77506818edfe996994010850082cffa72cff37a75ee359d15a3"}});

class Supported : public testkit::table<session> {};

TEST_P(Supported, PrintsEachFactorial) {
    testkit::expect_answers(PROGRAM, GetParam().input, GetParam().output);
}

constexpr char small[] = "0!\n1\n1!\n1\n2!\n2\n3!\n6\n10!\n3628800\n20!\n2432902008176640000\n"
                         "25!\n15511210043330985984000000\n";

TABLE_ROWS(Bigfact, Supported,
           {{"empty", "", ""},
            {"blank", " \n\t \r\n", ""},
            {"small", "0\n1\n2\n3\n10\n20\n25\n", small},
            {"spread", "0 1\n\n2\t3\r\n 10 20\v25", small},
            {"repeated", "4 4\n4", "4!\n24\n4!\n24\n4!\n24\n"},
            {"labels_as_converted", "007 +5 -0", "7!\n5040\n5!\n120\n0!\n1\n"},
            {"many_leading_zeros", std::string(60, '0') + "3", "3!\n6\n"},
            {"sign_after_digits", "3+4", "3!\n6\n4!\n24\n"}});

// A run with tokens that have no factorial: the answers to all the others, and one line on
// standard error for each, in input order.
struct refusals {
    const char *name;
    std::string input, output;
    std::vector<std::string> tokens; // as the diagnostics name them
};

class Unsupported : public testkit::table<refusals> {};

// Each refused token is named, the run goes on to the end of the input, and the status is 1.
TEST_P(Unsupported, NamesEachAndGoesOn) {
    std::string diagnostics;
    for (const auto &token : GetParam().tokens) diagnostics += named(token);
    testkit::expect_refusal(PROGRAM, GetParam().input, GetParam().output, diagnostics);
}

constexpr char six[] = "3!\n6\n", sixes[] = "3!\n6\n3!\n6\n";

TABLE_ROWS(Bigfact, Unsupported,
           {{"example", "3 -5 abc 4\n", "3!\n6\n-5!\n\n4!\n24\n", {"-5", "abc"}},
            {"negative", "-1\n3\n", "-1!\n\n3!\n6\n", {"-1"}},
            {"above", "3 1777 3", "3!\n6\n1777!\n\n3!\n6\n", {"1777"}},
            {"int_edges",
             "2147483647 -2147483648",
             "2147483647!\n\n-2147483648!\n\n",
             {"2147483647", "-2147483648"}},
            {"beyond_int", "3 2147483648 3", sixes, {"2147483648"}},
            {"below_int", "3 -2147483649 3", sixes, {"-2147483649"}},
            {"beyond_long", "3 99999999999999999999 3", sixes, {"99999999999999999999"}},
            {"letters", "3 abc 3", sixes, {"abc"}},
            {"letters_after_digits", "3 4abc", std::string(six) + "4!\n24\n", {"abc"}},
            {"letters_after_1777", "1777abc 3", "1777!\n\n3!\n6\n", {"1777", "abc"}},
            {"sign_after_digits", "3-2+1", "3!\n6\n-2!\n\n1!\n1\n", {"-2"}},
            {"hex", "0x10", "0!\n1\n", {"x10"}},
            {"exponent", "1e5", "1!\n1\n", {"e5"}},
            {"sign_apart", "3 - 5", "3!\n6\n5!\n120\n", {"-"}},
            {"sign_alone", "3 +", six, {"+"}},
            {"signs", "+-5 3", six, {"+-5"}},
            {"control", "\x01\x7f 3", six, {"??"}},
            {"beside_printable", "!~\x1f\x7f 3", six, {"!~??"}},
            {"beside_white_space", "\b 3\x0e", six, {"?", "?"}},
            {"beside_digits", "3/ :3", six, {"/", ":3"}},
            {"nul_and_high_bytes", std::string("a\0b\xff\n3", 6), six, {"a?b?"}},
            {"only_refused", "x y z", "", {"x", "y", "z"}},
            {"long", std::string(100, 'x'), "", {std::string(40, 'x') + "..."}},
            {"forty", std::string(40, 'x') + " 3", six, {std::string(40, 'x')}},
            {"forty_one", std::string(41, 'x'), "", {std::string(40, 'x') + "..."}},
            {"forty_digits", std::string(40, '7'), "", {std::string(40, '7')}},
            {"forty_one_digits", std::string(41, '7'), "", {std::string(40, '7') + "..."}}});

// Standard output and standard error on one pipe: each diagnostic stands right after the
// answers to the tokens before it.
TEST(Bigfact, FlushesTheAnswersBeforeEachDiagnostic) {
    testkit::options merged;
    merged.merged = true;
    auto r = testkit::run_program(PROGRAM, "3 -5 abc 4 1777 5\n", merged);
    EXPECT_EQ(r.out, "3!\n6\n-5!\n\n" + named("-5") + named("abc") + "4!\n24\n1777!\n\n" +
                         named("1777") + "5!\n120\n");
    EXPECT_EQ(r.status, 1);
}

struct failed_write {
    const char *name;
    std::string input, err;
};

class Unwritable : public testkit::table<failed_write> {};

// With output to a full device, the answers are lost; the flush before a diagnostic is a
// write like any other, and the first one that fails ends the run with its own line.
TEST_P(Unwritable, EndsAtTheFirstFailedWrite) {
    auto r = testkit::run_program(PROGRAM, GetParam().input, std::chrono::seconds(60), "/dev/full");
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_EQ(r.status, 1);
}

constexpr char unwritable[] = "bigfact: cannot write standard output\n";

TABLE_ROWS(Bigfact, Unwritable,
           {{"answer_then_refusal", "3 abc", unwritable},
            {"refusal_then_answer", "abc 3", named("abc") + unwritable},
            {"refusal_only", "abc", named("abc")}});

// Returns whether line, without its line feed, is a diagnostic naming a token: up to 40
// printable characters, or 40 and "..." after them.
bool names_a_token(const std::string &line) {
    const std::string head = "bigfact: \"", tail = "\" is not a whole number from 0 to 1776";
    if (line.size() < head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    std::string token = line.substr(head.size(), line.size() - head.size() - tail.size());
    if (token.size() == 43 && token.compare(40, 3, "...") == 0) token.resize(40);
    return !token.empty() && token.size() <= 40 &&
           std::all_of(token.begin(), token.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

// Whatever the input, the run ends by itself; each line on standard error names a token, and
// the status is 1 exactly when there is one.
TEST(Bigfact, EndsOnRandomInput) {
    std::mt19937 rng(20261224);
    for (int i = 0; i < 200; ++i) {
        const std::string input = testkit::noise(rng, 300);
        auto r = testkit::run_program(PROGRAM, input, std::chrono::seconds(30));
        ASSERT_FALSE(r.timedout) << testing::PrintToString(input);
        EXPECT_EQ(r.status, r.err.empty() ? 0 : 1) << testing::PrintToString(input);
        EXPECT_TRUE(r.err.empty() || r.err.back() == '\n') << testing::PrintToString(input);
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_TRUE(names_a_token(line))
                << testing::PrintToString(line) << " for " << testing::PrintToString(input);
    }
}

} // namespace
