// The checks that the process tests of every program share.
#include "cases.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "noise.h"
#include "process.h"

namespace testkit {

// Each check starts the program through run_program and judges the outcome it returns. The first
// two compare output, diagnostics and status exactly; the last leaves the output unchecked and
// looks only at how each run ended.
void expect_answers(const std::string &program, const std::string &input,
                    const std::string &output) {
    auto r = run_program(program, input);
    EXPECT_EQ(r.out, output);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

void expect_refusal(const std::string &program, const std::string &input, const std::string &output,
                    const std::string &diagnostic) {
    auto r = run_program(program, input);
    EXPECT_EQ(r.out, output);
    EXPECT_EQ(r.err, diagnostic);
    EXPECT_EQ(r.status, 1);
}

void expect_ends_on_noise(const std::string &program, const std::string &name, int big,
                          bool may_refuse) {
    // The fixed seed draws the same inputs on each run with the same big and standard library, so
    // a failure can be repeated.
    std::mt19937 rng(20261223);
    for (int i = 0; i < 200; ++i) {
        const std::string input = noise(rng, big);
        auto r = run_program(program, input, std::chrono::seconds(30));
        // ASSERT leaves the function at the first timeout, so a program that hangs costs one limit
        // of 30 seconds, not 200.
        ASSERT_FALSE(r.timedout) << testing::PrintToString(input);
        // The prefix test must precede back(), which needs a non-empty string.
        const bool refused = r.status == 1 && may_refuse && r.err.rfind(name + ": ", 0) == 0 &&
                             std::count(r.err.begin(), r.err.end(), '\n') == 1 &&
                             r.err.back() == '\n';
        EXPECT_TRUE((r.status == 0 && r.err.empty()) || refused)
            << "status " << r.status << ", " << testing::PrintToString(r.err) << " for "
            << testing::PrintToString(input);
    }
}

} // namespace testkit
