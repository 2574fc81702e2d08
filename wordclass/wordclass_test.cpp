#include "wordclass.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct classified {
    const char *word;
    char mark;
};

void PrintTo(const classified &c, std::ostream *os) {
    *os << c.word;
}

class Mark : public testing::TestWithParam<classified> {};

TEST_P(Mark, FollowsTheFirstRuleThatHolds) {
    std::string w = GetParam().word;
    char before_last = w.size() > 1 ? w[w.size() - 2] : '\0';
    EXPECT_EQ(mark(static_cast<long long>(w.size()), w.front(), before_last, w.back()),
              GetParam().mark);
}

// Short words first, then words ending in 35, then words from 9 to 4, then the rest.
INSTANTIATE_TEST_SUITE_P(
    Rules, Mark,
    testing::Values(classified{"1", '+'}, classified{"4", '+'}, classified{"5", '+'},
                    classified{"9", '+'}, classified{"35", '+'}, classified{"94", '+'},
                    classified{"ab", '+'}, classified{"135", '-'}, classified{"935", '-'},
                    classified{"x35", '-'}, classified{"934", '*'}, classified{"904", '*'},
                    classified{"9x4", '*'}, classified{"409", '?'}, classified{"353", '?'},
                    classified{"100", '?'}, classified{"3x5", '?'}, classified{"a34", '?'},
                    classified{"9ab", '?'}, classified{"935x", '?'}));

} // namespace
