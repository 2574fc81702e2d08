#include "primepairs.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

class Gen : public testing::Test {
  protected:
    static void SetUpTestSuite() { gen(); }
};

TEST_F(Gen, MarksTheSmallestNumbers) {
    EXPECT_EQ(composite[0], 1);
    EXPECT_EQ(composite[1], 1);
    EXPECT_EQ(composite[2], 0);
    EXPECT_EQ(composite[3], 0);
    EXPECT_EQ(composite[4], 1);
}

TEST_F(Gen, MarksTheLastPass) {
    EXPECT_EQ(composite[181], 0);   // the last i is prime itself
    EXPECT_EQ(composite[32761], 1); // 181 * 181, marked only by the last pass
    EXPECT_EQ(composite[32749], 0); // the largest prime in the table
}

TEST_F(Gen, MarksEverythingAboveTheLargestPrime) {
    for (int x = 32750; x <= sieved; ++x) EXPECT_EQ(composite[x], 1) << x;
}

TEST_F(Gen, FindsEveryPrime) {
    EXPECT_EQ(std::count(composite, composite + sieved + 1, 0), 3512);
    for (int x = 0; x <= sieved; ++x) {
        bool prime = x >= 2;
        for (int d = 2; d * d <= x && prime; ++d) prime = x % d != 0;
        ASSERT_EQ(composite[x], prime ? 0 : 1) << x;
    }
}

TEST_F(Gen, LeavesTheSpareEntries) {
    for (int x = sieved + 1; x < table_size; ++x) EXPECT_EQ(composite[x], 0) << x;
}

TEST_F(Gen, GivesTheSameTableTwice) {
    gen();
    EXPECT_EQ(std::count(composite, composite + table_size, 0), 3512 + table_size - sieved - 1);
}

} // namespace
