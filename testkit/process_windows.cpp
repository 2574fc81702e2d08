// Runs a program as a child process on Windows with its standard streams led to pipes or
// files, and collects what it writes: the Windows API's counterpart of process.cpp.
#include "process.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace testkit {

namespace {

constexpr DWORD piece = 65536; // bytes moved by one read or write of a pipe

// Throws with the system's error code for a call that failed.
[[noreturn]] void fail(const char *what) {
    throw std::runtime_error(std::string(what) + ": error " + std::to_string(GetLastError()));
}

// Closes h unless it is none, and makes it none.
void drop(HANDLE &h) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
}

// Makes a pipe; the child's end is inherited, the parent's end is not.
void makepipe(HANDLE &read, HANDLE &write, bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (CreatePipe(&read, &write, &inherit, piece) == 0) fail("CreatePipe");
    SetHandleInformation(child_reads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

// Opens path for the child, inherited, for reading or writing; a folder opens too.
HANDLE openfile(const char *path, bool writing) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE h = CreateFileA(path, writing ? GENERIC_WRITE : GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) fail(path);
    return h;
}

// Appends word to line quoted as the C library's start-up splits it back: backslashes
// doubled where a quote follows them, quotes escaped.
void quote(std::string &line, const std::string &word) {
    if (!line.empty()) line += ' ';
    line += '"';
    size_t slashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        line.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        slashes = 0;
        line += c;
    }
    line.append(2 * slashes, '\\');
    line += '"';
}

// Starts program with args and the given handles as its standard streams (none leaves a
// stream closed); returns its process handle.
HANDLE start(const std::string &program, const std::vector<std::string> &args, HANDLE in,
             HANDLE out, HANDLE err) {
    std::string line;
    quote(line, program);
    for (const auto &a : args) quote(line, a);
    STARTUPINFOA info{};
    info.cb = sizeof info;
    info.dwFlags = STARTF_USESTDHANDLES;
    info.hStdInput = in;
    info.hStdOutput = out;
    info.hStdError = err;
    PROCESS_INFORMATION child{};
    // Wine now and then fails a start with an internal error while other programs start
    // beside it; a few more tries get through.
    constexpr int tries = 5;
    constexpr auto pause = std::chrono::milliseconds(50);
    for (int t = 1; CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &info, &child) == 0;
         ++t) {
        if (t == tries || GetLastError() != ERROR_INTERNAL_ERROR) fail(program.c_str());
        std::this_thread::sleep_for(pause);
    }
    CloseHandle(child.hThread);
    return child.hProcess;
}

// Reads h to its end into sink. A write of no bytes reads as none: only a failed read, once
// every writer has gone, is the end.
void drain(HANDLE h, std::string *sink) {
    char buf[piece];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) != 0) sink->append(buf, n);
}

// Writes text to h until all is written or the reader has gone.
void feed(HANDLE h, const std::string &text) {
    for (size_t sent = 0; sent < text.size();) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(text.size() - sent, piece));
        if (WriteFile(h, text.data() + sent, ask, &n, nullptr) == 0) break;
        sent += n;
    }
}

// Returns the exit status of a process that has ended.
int status(HANDLE process) {
    DWORD code = 0;
    if (GetExitCodeProcess(process, &code) == 0) fail("GetExitCodeProcess");
    return static_cast<int>(code);
}

} // namespace

outcome run_program(const std::string &program, const std::string &input, const options &how) {
    HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
    HANDLE err_read = nullptr, err_write = nullptr, infile = nullptr;
    makepipe(in_read, in_write, true);
    makepipe(out_read, out_write, false);
    makepipe(err_read, err_write, false);
    HANDLE child_in = in_read;
    if (how.inpath != nullptr) child_in = infile = openfile(how.inpath, false);
    // The null device opened for writing only, as 0>/dev/null opens it: every read fails.
    if (how.unreadable) child_in = infile = openfile("NUL", true);
    // Windows has no full device; a pipe whose reader has gone fails every write as well.
    const bool full = how.outpath != nullptr && std::string(how.outpath) == "/dev/full";
    HANDLE child_out = out_write;
    if (full)
        drop(out_read);
    else if (how.outpath != nullptr)
        child_out = openfile(how.outpath, true);
    HANDLE process =
        start(program, how.args, child_in, child_out, how.merged ? child_out : err_write);
    if (child_in != in_read || input.empty()) drop(in_write);
    drop(in_read);
    if (child_out != out_write) CloseHandle(child_out);
    drop(out_write);
    drop(err_write);

    outcome result;
    std::thread writer([&] {
        if (in_write != nullptr) feed(in_write, input);
        drop(in_write);
    });
    std::thread outs([&] {
        if (out_read != nullptr) drain(out_read, &result.out);
    });
    std::thread errs([&] { drain(err_read, &result.err); });
    if (WaitForSingleObject(process, static_cast<DWORD>(how.limit.count())) != WAIT_OBJECT_0) {
        result.timedout = true;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, INFINITE);
    } else {
        result.status = status(process);
    }
    writer.join();
    outs.join();
    errs.join();
    drop(out_read);
    drop(err_read);
    CloseHandle(process);
    // The child's handle of the input file was a copy of this one, so it shows how far the
    // program read.
    if (infile != nullptr) {
        LARGE_INTEGER at{};
        LARGE_INTEGER none{};
        if (SetFilePointerEx(infile, none, &at, FILE_CURRENT) != 0) result.consumed = at.QuadPart;
        drop(infile);
    }
    return result;
}

dialogue::dialogue(const std::string &program, bool terminal) {
    if (terminal) throw std::runtime_error("Windows has no pseudo-terminals");
    HANDLE child_in = nullptr, child_out = nullptr;
    makepipe(child_in, in_, true);
    makepipe(out_, child_out, false);
    process_ = start(program, {}, child_in, child_out, child_out);
    CloseHandle(child_in);
    CloseHandle(child_out);
}

dialogue::~dialogue() {
    if (process_ != nullptr) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
    }
    drop(in_);
    drop(out_);
}

// Not const: it changes what the program has been told.
void dialogue::send(const std::string &text) { // NOLINT(readability-make-member-function-const)
    for (size_t sent = 0; sent < text.size();) {
        DWORD n = 0;
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(text.size() - sent, piece));
        if (WriteFile(in_, text.data() + sent, ask, &n, nullptr) == 0) fail("WriteFile");
        sent += n;
    }
}

const std::string &dialogue::await(const std::string &tail, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    auto ends_with_tail = [&] {
        return seen_.size() >= tail.size() &&
               seen_.compare(seen_.size() - tail.size(), tail.size(), tail) == 0;
    };
    constexpr auto pause = std::chrono::milliseconds(5);
    // An anonymous pipe cannot be waited on: it is looked at between pauses.
    while (!ends_with_tail() && std::chrono::steady_clock::now() < deadline) {
        DWORD ready = 0;
        if (PeekNamedPipe(out_, nullptr, 0, nullptr, &ready, nullptr) == 0) break; // gone
        if (ready == 0) {
            std::this_thread::sleep_for(pause);
            continue;
        }
        char buf[4096];
        DWORD n = 0;
        if (ReadFile(out_, buf, std::min<DWORD>(ready, sizeof buf), &n, nullptr) == 0) break;
        seen_.append(buf, n);
    }
    return seen_;
}

int dialogue::finish() {
    drop(in_);
    WaitForSingleObject(process_, INFINITE);
    const int code = status(process_);
    CloseHandle(process_);
    process_ = nullptr;
    return code;
}

int dialogue::ended(std::chrono::milliseconds limit) {
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return -1; // still running: the destructor ends it
    const int code = status(process_);
    CloseHandle(process_);
    process_ = nullptr;
    return code;
}

} // namespace testkit
