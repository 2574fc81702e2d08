#include "process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testkit {

namespace {

// Throws with the text of errno for a system call that failed.
[[noreturn]] void fail(const char *what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Starts program with the given descriptors as its standard streams; returns its pid.
pid_t start(const std::string &program, int in, int out, int err) {
    pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

} // namespace

outcome run(const std::string &program, const std::string &input, std::chrono::milliseconds limit,
            const char *outpath) {
    // A program that stops reading early closes its end of the input pipe; the write that
    // follows must fail with EPIPE instead of killing the test.
    std::signal(SIGPIPE, SIG_IGN);

    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) fail("pipe");
    const int outfd = outpath == nullptr ? out[1] : open(outpath, O_WRONLY);
    if (outfd < 0) fail(outpath == nullptr ? "pipe" : outpath);
    pid_t pid = start(program, in[0], outfd, err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (outfd != out[1]) close(outfd);

    outcome result;
    std::string *sinks[] = {nullptr, &result.out, &result.err};
    pollfd fds[] = {{in[1], POLLOUT, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    if (input.empty()) {
        close(in[1]);
        fds[0].fd = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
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

    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) fail("waitpid");
    if (WIFEXITED(status) && !result.timedout) result.status = WEXITSTATUS(status);
    return result;
}

} // namespace testkit
