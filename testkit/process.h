#pragma once

#include <chrono>
#include <string>

namespace testkit {

// What a finished run of a program left behind.
struct outcome {
    std::string out;       // every byte written to standard output
    std::string err;       // every byte written to standard error
    int status = -1;       // exit status, or -1 when the program did not exit by itself
    bool timedout = false; // the program was killed for running past its time bound
};

// Runs program with input on its standard input and collects its output, killing it once
// limit has passed. With outpath, standard output goes to that file instead of a pipe.
outcome run(const std::string &program, const std::string &input,
            std::chrono::milliseconds limit = std::chrono::seconds(60),
            const char *outpath = nullptr);

} // namespace testkit
