// The cases that the process tests of every program share: a run that answers, a run that
// ends in a refusal, and the checks of each.
#pragma once

#include <string>

namespace testkit {

// A run of a program: its name as a test case, its input, and the standard output it gives.
struct session {
    const char *name;
    std::string input, output;
};

// A run that ends in a refusal: the output before it and the token that the diagnostic names.
struct refusal {
    const char *name;
    std::string input, output, token;
};

// Expects program to answer input with output, nothing on standard error and exit status 0.
void expect_answers(const std::string &program, const std::string &input,
                    const std::string &output);

// Expects program to answer input with output, then to write diagnostic on standard error
// and to exit with status 1.
void expect_refusal(const std::string &program, const std::string &input, const std::string &output,
                    const std::string &diagnostic);

// Expects program to end by itself on 200 random inputs (plain numbers up to big), with
// nothing on standard error and status 0, or, when it may refuse, with one line that starts
// with its name and status 1.
void expect_ends_on_noise(const std::string &program, const std::string &name, int big,
                          bool may_refuse);

} // namespace testkit
