#include "bigfact.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Returns the product text of a and b; spmul takes mutable texts, so it gets copies.
std::string mul(const std::string &a, const std::string &b) {
    std::string x = a, y = b;
    return spmul(x.data(), y.data());
}

struct product {
    const char *a, *b, *text;
};

void PrintTo(const product &p, std::ostream *os) {
    *os << p.a << " x " << p.b;
}

class Spmul : public testing::TestWithParam<product> {};

TEST_P(Spmul, MultipliesDigitByDigit) {
    EXPECT_EQ(mul(GetParam().a, GetParam().b), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Small, Spmul,
                         testing::Values(product{"2", "3", "6"}, product{"5", "5", "25"},
                                         product{"99", "99", "9801"}, product{"10", "10", "100"},
                                         product{"120", "6", "720"}, product{"6", "120", "720"},
                                         product{"1", "1", "1"},
                                         product{"123456789", "987654321", "121932631112635269"}));

// The product is as long as the operands allow, not trimmed of leading zeros.
INSTANTIATE_TEST_SUITE_P(Untrimmed, Spmul,
                         testing::Values(product{"0", "123", "000"}, product{"123", "0", "000"},
                                         product{"0", "0", "0"}, product{"05", "1", "05"}));

// (10^n - 1) * (10^m - 1) = 10^(n+m) - 10^n - 10^m + 1, written out without multiplying.
TEST(SpmulCapacity, FiveThousandNinesTimes99999) {
    std::string expected = "99998" + std::string(4995, '9') + "00001";
    EXPECT_EQ(mul(std::string(5000, '9'), "99999"), expected);
}

TEST(SpmulCapacity, TwoOperandsOf2502Nines) {
    std::string nines(2502, '9');
    EXPECT_EQ(mul(nines, nines), std::string(2501, '9') + "8" + std::string(2501, '0') + "1");
}

TEST(SpmulCapacity, RefusesOperandsBeyondItsArrays) {
    EXPECT_EQ(mul(std::string(5001, '9'), "9"), "");
    EXPECT_EQ(mul(std::string(5000, '9'), "999999"), "");
    EXPECT_EQ(mul(std::string(2503, '9'), std::string(2503, '9')), "");
}

// Operands of other characters give no meaningful product, but stay inside the buffers.
TEST(SpmulOperands, OfOtherCharactersStayInsideTheBuffers) {
    EXPECT_LE(mul(std::string(5000, '-'), "~~~~~").size(), 5007u);
    EXPECT_LE(mul(std::string(5000, '~'), "-----").size(), 5007u);
}

TEST(SpmulOperands, MayBeOverwrittenByTheProduct) {
    char result[16] = "12345";
    char six[] = "6";
    std::strcpy(result, spmul(result, six));
    EXPECT_STREQ(result, "74070");
    char twelve[] = "12";
    char *p = spmul(twelve, twelve);
    EXPECT_STREQ(spmul(p, p), "20736");
}

struct factorial {
    int n;
    const char *text;
};

void PrintTo(const factorial &f, std::ostream *os) {
    *os << f.n << '!';
}

class Fact : public testing::TestWithParam<factorial> {};

TEST_P(Fact, BuildsTheFactorial) {
    EXPECT_STREQ(fact(GetParam().n), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Small, Fact,
                         testing::Values(factorial{0, "1"}, factorial{1, "1"}, factorial{2, "2"},
                                         factorial{3, "6"}, factorial{10, "3628800"},
                                         factorial{20, "2432902008176640000"},
                                         factorial{25, "15511210043330985984000000"}));

TEST(FactLarge, HasTheRightLength) {
    EXPECT_EQ(std::strlen(fact(100)), 158u);
    EXPECT_EQ(std::strlen(fact(1000)), 2568u);
    std::string last = fact(maxn);
    EXPECT_EQ(last.size(), 5002u);
    EXPECT_EQ(last.size() - last.find_last_not_of('0') - 1, 442u);
}

TEST(FactLarge, KeepsNothingFromTheCallBefore) {
    std::string big = fact(30);
    fact(maxn);
    EXPECT_EQ(fact(30), big);
    EXPECT_STREQ(fact(4), "24");
}

} // namespace
