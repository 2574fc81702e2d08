// The process harness of the tests: a program run to its end on an input, with all that it
// wrote and how it ended, and a dialogue with a program that is still running.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testkit {

// What a finished run of a program left behind.
struct outcome {
    std::string out;         // every byte written to standard output
    std::string err;         // every byte written to standard error
    int status = -1;         // exit status, or -1 when the program did not exit by itself
    int signal = 0;          // the signal that ended the program, or 0
    bool timedout = false;   // the program was killed for running past its time bound
    long long consumed = -1; // bytes of the input file read, when standard input is one
};

// How a program is started: its arguments and where its standard streams lead.
struct options {
    std::vector<std::string> args; // arguments after the program's name
    const char *inpath = nullptr;  // standard input from this file instead of the input text
    bool unreadable = false;       // standard input open for writing only: every read fails
    const char *outpath = nullptr; // standard output to this file instead of a pipe; on
                                   // Windows, "/dev/full" is a pipe whose reader has gone
    bool merged = false;           // standard error on the pipe of standard output
    std::chrono::milliseconds limit = std::chrono::seconds(60);
};

// Runs program with input on its standard input and collects its output, killing it once the
// time limit has passed.
outcome run_program(const std::string &program, const std::string &input, const options &how);

// Runs program with input on its standard input and collects its output, killing it once
// limit has passed. With outpath, standard output goes to that file instead of a pipe.
inline outcome run_program(const std::string &program, const std::string &input,
                           std::chrono::milliseconds limit = std::chrono::seconds(60),
                           const char *outpath = nullptr) {
    options how;
    how.limit = limit;
    how.outpath = outpath;
    return run_program(program, input, how);
}

// Whether a dialogue can run on a terminal: Windows has no pseudo-terminals.
#ifdef _WIN32
constexpr bool terminals = false;
#else
constexpr bool terminals = true;
#endif

// A running program that the test talks to in turn: it writes a piece of input, then waits
// for the answer before it writes the next. On a terminal, standard input and output are a
// pseudo-terminal that echoes nothing and translates no line feeds.
class dialogue {
  public:
    dialogue(const std::string &program, bool terminal);
    dialogue(const dialogue &) = delete;
    dialogue &operator=(const dialogue &) = delete;
    ~dialogue();

    // Writes text to the program's standard input.
    void send(const std::string &text);

    // Reads output until all of it so far ends with tail or limit has passed; returns it all.
    const std::string &await(const std::string &tail,
                             std::chrono::milliseconds limit = std::chrono::seconds(10));

    // Ends the input and waits for the program; returns its exit status, or -1.
    int finish();

    // Waits up to limit for the program to end by itself, its input left open; returns its
    // exit status, or -1 when it has not exited by then.
    int ended(std::chrono::milliseconds limit = std::chrono::seconds(10));

  private:
#ifdef _WIN32
    void *process_ = nullptr, *in_ = nullptr, *out_ = nullptr; // the system's handles
#else
    int pid_ = -1, in_ = -1, out_ = -1;
    bool terminal_;
#endif
    std::string seen_;
};

} // namespace testkit
