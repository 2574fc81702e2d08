// Runs a program as a child process with its standard streams led to pipes, files or a
// pseudo-terminal, and collects what it writes.
#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace testkit {

namespace {

// Throws with the text of errno for a system call that failed.
[[noreturn]] void fail(const char *what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// The words that run a program built for another processor, emulator first; none when the
// build is for this one.
const std::vector<std::string> emulator = {EMULATOR};

// Returns the command that starts program with args: a program of this build, which is for the
// processor the tests run on, through the emulator if there is one; any other directly.
std::vector<std::string> command(const std::string &program, const std::vector<std::string> &args) {
    std::vector<std::string> words;
    if (program.rfind(BUILT, 0) == 0) words = emulator;
    words.push_back(program);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// Starts program with args and the given descriptors as its standard streams (-1 leaves a
// stream closed); returns its pid.
pid_t start(const std::string &program, const std::vector<std::string> &args, int in, int out,
            int err) {
    const std::vector<std::string> words = command(program, args);
    std::vector<char *> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(),
                   [](const std::string &w) { return const_cast<char *>(w.c_str()); });
    pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        const int fds[] = {in, out, err};
        for (int fd = 0; fd < 3; ++fd)
            if (fds[fd] >= 0) dup2(fds[fd], fd);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        if (in < 0) close(0);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for pid; returns its raw wait status.
int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) fail("waitpid");
    return status;
}

} // namespace

outcome run_program(const std::string &program, const std::string &input, const options &how) {
    // A program that stops reading early closes its end of the input pipe; the write that
    // follows must fail with EPIPE instead of killing the test.
    std::signal(SIGPIPE, SIG_IGN);

    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) fail("pipe");
    // Unreadable input is a descriptor 0 that is open but fails every read, not a closed one
    // that a library preloaded into the child could fill with a file of its own.
    const char *inpath = how.unreadable ? "/dev/null" : how.inpath;
    const int infd = inpath == nullptr ? in[0] : open(inpath, how.unreadable ? O_WRONLY : O_RDONLY);
    if (inpath != nullptr && infd < 0) fail(inpath);
    const int outfd = how.outpath == nullptr ? out[1] : open(how.outpath, O_WRONLY);
    if (outfd < 0) fail(how.outpath == nullptr ? "pipe" : how.outpath);
    pid_t pid = start(program, how.args, infd, outfd, how.merged ? outfd : err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (outfd != out[1]) close(outfd);

    outcome result;
    std::string *sinks[] = {nullptr, &result.out, &result.err};
    pollfd fds[] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    if (input.empty() || infd != in[0]) {
        close(in[1]);
        fds[0].fd = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + how.limit;
    while (fds[1].fd >= 0 || fds[2].fd >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedout = true;
            kill(pid, SIGKILL);
            break;
        }
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) fail("poll");
        if (fds[0].fd >= 0 && fds[0].revents != 0) {
            ssize_t n = write(in[1], input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            if ((n < 0 && errno != EAGAIN) || sent == input.size()) {
                close(in[1]);
                fds[0].fd = -1;
            }
        }
        for (int i = 1; i < 3; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[65536];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    for (const auto &fd : fds)
        if (fd.fd >= 0) close(fd.fd);

    const int status = reap(pid);
    if (WIFEXITED(status) && !result.timedout) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status) && !result.timedout) result.signal = WTERMSIG(status);
    // The child shared the input file's offset, so it shows how far the program read.
    if (how.inpath != nullptr) result.consumed = lseek(infd, 0, SEEK_CUR);
    if (infd != in[0]) close(infd);
    return result;
}

dialogue::dialogue(const std::string &program, bool terminal) : terminal_(terminal) {
    std::signal(SIGPIPE, SIG_IGN);
    int child_in = -1, child_out = -1;
    if (terminal) {
        // No echo and no output processing: what the test reads is what the program wrote.
        termios mode{};
        cfmakeraw(&mode);
        mode.c_lflag |= ICANON; // lines as typed, and ^D at the start of one ends the input
        mode.c_cc[VEOF] = 4;
        mode.c_cc[VMIN] = 1;
        int slave = -1;
        if (openpty(&in_, &slave, nullptr, &mode, nullptr) != 0) fail("openpty");
        out_ = in_;
        child_in = child_out = slave;
    } else {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) fail("pipe");
        in_ = in[1];
        out_ = out[0];
        child_in = in[0];
        child_out = out[1];
    }
    pid_ = start(program, {}, child_in, child_out, child_out);
    close(child_in);
    if (child_out != child_in) close(child_out);
}

dialogue::~dialogue() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    }
    if (in_ >= 0) close(in_);
    if (out_ >= 0 && out_ != in_) close(out_);
}

// Not const: it changes what the program has been told.
void dialogue::send(const std::string &text) { // NOLINT(readability-make-member-function-const)
    for (size_t sent = 0; sent < text.size();) {
        ssize_t n = write(in_, text.data() + sent, text.size() - sent);
        if (n < 0 && errno != EINTR) fail("write");
        if (n > 0) sent += static_cast<size_t>(n);
    }
}

const std::string &dialogue::await(const std::string &tail, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    auto ends_with_tail = [&] {
        return seen_.size() >= tail.size() &&
               seen_.compare(seen_.size() - tail.size(), tail.size(), tail) == 0;
    };
    while (!ends_with_tail()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n > 0)
            seen_.append(buf, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break; // the program has gone
    }
    return seen_;
}

int dialogue::finish() {
    if (terminal_) {
        send("\x04"); // end of file, typed at the start of a line
    } else {
        close(in_);
        in_ = -1;
    }
    const int status = reap(pid_);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int dialogue::ended(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    constexpr auto pause = std::chrono::milliseconds(10);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done < 0 && errno != EINTR) fail("waitpid");
        if (done == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // Still running: the destructor kills it when it has not ended by the deadline.
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(pause);
    }
}

} // namespace testkit
