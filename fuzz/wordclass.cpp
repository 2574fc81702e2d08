// Drives wordclass's input loop with arbitrary bytes and checks every byte it writes, and its
// status, against a plain model of the rules: with room for all of its output, through whole
// reads and through reads of a few bytes, and with an output that fails after a few bytes.
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tokens.h"
#include "wordclass.h"

namespace {

// What a run should leave: standard output, standard error, exit status.
struct outcome {
    std::string out, err;
    int status;
};

// Returns the mark of word w by the rules, tested in order.
char rule(const std::string &w) {
    if (w.size() <= 2) return '+';
    if (w[w.size() - 2] == '3' && w.back() == '5') return '-';
    if (w.front() == '9' && w.back() == '4') return '*';
    return '?';
}

// Returns the diagnostic for the refused count t of the input in.
std::string refusal(const std::string &in, const testkit::token &t) {
    return "wordclass: count \"" + testkit::as_shown(in, t) +
           "\" is not a whole number from -2147483648 to 2147483647\n";
}

// Returns what the program should do with the input in: split into a count and words, one
// step at a time.
outcome model(const std::string &in) {
    const testkit::token t = testkit::next_token(in, 0);
    if (t.start == in.size()) return {"", "", 0};
    if (!t.number || !testkit::in_int(t.value)) return {"", refusal(in, t), 1};
    const long long count = t.value;
    size_t i = t.end;
    auto blank_at = [&](size_t at) { return testkit::blank(static_cast<unsigned char>(in[at])); };

    std::string out;
    for (long long k = 0; k < count; ++k) {
        while (i < in.size() && blank_at(i)) ++i;
        if (i == in.size()) break;
        const size_t from = i;
        while (i < in.size() && !blank_at(i)) ++i;
        std::string w = in.substr(from, i - from);
        w.resize(std::min(w.find('\0'), w.size())); // the C string that holds it
        out += rule(w);
        if (k + 1 < count) out += '\n';
    }
    return {out, "", 0};
}

// An output that takes at most `room` bytes, then fails.
struct narrow {
    std::string taken;
    size_t room;
};

// Takes what fits of the n bytes at p into the narrow output c; returns the bytes taken.
ssize_t take(void *c, const char *p, size_t n) {
    auto &o = *static_cast<narrow *>(c);
    if (o.taken.size() + n > o.room) return -1;
    o.taken.append(p, n);
    return static_cast<ssize_t>(n);
}

// Returns a descriptor whose file holds the size bytes at data, read from the start.
int input(const unsigned char *data, size_t size) {
    static const int fd = memfd_create("wordclass_fuzz", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
    return fd;
}

// Runs the program on the input, read cap bytes at a time, with out and err led to strings;
// returns what it left.
outcome plain_run(const unsigned char *data, size_t size, size_t cap) {
    char *out = nullptr, *err = nullptr;
    size_t outlen = 0, errlen = 0;
    FILE *o = open_memstream(&out, &outlen);
    FILE *e = open_memstream(&err, &errlen);
    if (o == nullptr || e == nullptr) std::abort();
    const int status = run(input(data, size), o, e, cap);
    std::fclose(o);
    std::fclose(e);
    outcome r{std::string(out, outlen), std::string(err, errlen), status};
    std::free(out);
    std::free(err);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    const outcome want = model(text);
    // Whole reads, and reads of a few bytes, so that words and the count lie across their
    // ends; the input's length picks how few.
    for (size_t cap : {chunk, 1 + size % 37}) {
        const outcome got = plain_run(data, size, cap);
        if (got.out != want.out || got.err != want.err || got.status != want.status) std::abort();
    }

    // An unbuffered output that fails after the last byte's value in bytes: the marks up to
    // there, then the diagnostic, status 1, whatever the input held after.
    const size_t budget = size > 0 ? data[size - 1] : 0;
    narrow room{"", budget};
    FILE *o = fopencookie(&room, "w", {nullptr, take, nullptr, nullptr});
    char *err = nullptr;
    size_t errlen = 0;
    FILE *e = open_memstream(&err, &errlen);
    if (o == nullptr || e == nullptr || std::setvbuf(o, nullptr, _IONBF, 0) != 0) std::abort();
    const int status = run(input(data, size), o, e);
    std::fclose(o);
    std::fclose(e);
    const std::string diag(err, errlen);
    std::free(err);
    if (want.out.size() <= room.room) {
        if (room.taken != want.out || diag != want.err || status != want.status) std::abort();
    } else if (room.taken != want.out.substr(0, room.room) ||
               diag != "wordclass: cannot write standard output\n" || status != 1) {
        std::abort();
    }
    return 0;
}
