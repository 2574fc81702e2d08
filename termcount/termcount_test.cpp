#include "termcount.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

struct walk {
    long long A, limit, terms;
};

void PrintTo(const walk &w, std::ostream *os) {
    *os << w.A << ' ' << w.limit;
}

class Alg : public testing::TestWithParam<walk> {};

TEST_P(Alg, CountsTerms) {
    const walk &w = GetParam();
    EXPECT_EQ(alg(w.A, w.limit), w.terms);
}

// Walks that end on the term 1 or before a term above the limit.
INSTANTIATE_TEST_SUITE_P(Ending, Alg,
                         testing::Values(walk{1, 1, 1}, walk{1, 3, 1}, walk{1, 4, 4},
                                         walk{1, 100, 4}, walk{2, 1, 2}, walk{2, 0, 1},
                                         walk{4, 1, 1}, walk{4, 2, 3}, walk{3, 15, 3},
                                         walk{3, 100, 8}, walk{6, 3, 2}, walk{10, 5, 2},
                                         walk{7, 100, 17}, walk{7, 52, 17}, walk{7, 51, 5},
                                         walk{0, -3, 1}, walk{5, -1, 1}, walk{-6, -3, 4}));

// Terms past the 64-bit range exceed every limit instead of wrapping around.
INSTANTIATE_TEST_SUITE_P(
    Wide, Alg,
    testing::Values(walk{LLONG_MAX, LLONG_MAX, 1}, walk{6148914691236517206, LLONG_MAX, 2},
                    walk{LLONG_MAX - 1, LLONG_MAX, 2}, walk{27, LLONG_MAX, 112},
                    walk{3074457345618258602, LLONG_MAX, 65},
                    walk{3074457345618258603, LLONG_MAX, 1}, walk{LLONG_MAX, LLONG_MIN, 1}));

// Walks from 0 or below that come back to a visited term end before repeating it.
INSTANTIATE_TEST_SUITE_P(Cycling, Alg,
                         testing::Values(walk{0, 5, 1}, walk{0, LLONG_MAX, 1}, walk{-1, 10, 2},
                                         walk{-2, 0, 2}, walk{-5, 100, 5}, walk{-10, 0, 5},
                                         walk{-17, 0, 18}, walk{-34, 0, 18}, walk{-7, LLONG_MAX, 5},
                                         walk{LLONG_MIN, 7, 64}, walk{LLONG_MIN, 0, 64},
                                         walk{-5, -3, 5}, walk{-17, -25, 18}, walk{-6, -2, 5}));

// Walks with a tail before their cycle: -3 walks -3, -8, -4 into the cycle of -2 and -1, and
// the odd start -(2^63 - 1) climbs below the 64-bit range before it falls into a cycle.
INSTANTIATE_TEST_SUITE_P(Tail, Alg,
                         testing::Values(walk{-3, 0, 5}, walk{-3, 5, 5}, walk{-12, 5, 7},
                                         walk{-LLONG_MAX, 0, 333}, walk{-LLONG_MAX, -1, 333}));

} // namespace
