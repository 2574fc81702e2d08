// Drives primepairs's input loop with arbitrary bytes and checks every byte it writes, and its
// status, against a plain model of the run; then runs it again on an output that refuses
// every write.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "primepairs.h"
#include "tokens.h"

namespace {

constexpr int largest = 32770; // largest number the program answers

// What a run writes and the status it returns.
struct result {
    std::string out, err;
    int status = 0;
};

// Returns whether x is prime, by trial division.
bool trial(int x) {
    if (x < 2) return false;
    for (int d = 2; d * d <= x; ++d)
        if (x % d == 0) return false;
    return true;
}

// Returns how many pairs of primes p <= q have p + q = n, each prime found by trial division
// once for all runs.
int count(int n) {
    static const std::vector<bool> prime = [] {
        std::vector<bool> p(largest + 1);
        for (int x = 0; x <= largest; ++x) p[x] = trial(x);
        return p;
    }();
    int ways = 0;
    for (int p = 2; 2 * p <= n; ++p)
        if (prime[p] && prime[n - p]) ++ways;
    return ways;
}

// Returns what primepairs should write for the input: one count per number until a 0 or the
// end, stopping with a diagnostic at the first token that is no number from INT_MIN to
// `largest`.
result model(const std::string &in) {
    result r;
    for (testkit::token t = testkit::next_token(in, 0); t.start < in.size();
         t = testkit::next_token(in, t.end)) {
        if (!t.number || !testkit::in_int(t.value) || t.value > largest) {
            r.err = "primepairs: \"" + testkit::as_shown(in, t) +
                    "\" is not a whole number from -2147483648 to 32770\n";
            r.status = 1;
            return r;
        }
        if (t.value == 0) return r;
        r.out += std::to_string(count(static_cast<int>(t.value))) + "\n";
    }
    return r;
}

// Refuses every write, as a full device does.
ssize_t refuse(void * /*cookie*/, const char * /*buf*/, size_t /*size*/) {
    return -1;
}

// Runs the program's loop on data with out, which the caller closes, as its output; returns
// its status and what it wrote to standard error.
result drive(const unsigned char *data, size_t size, FILE *out) {
    char *msg = nullptr;
    size_t msglen = 0;
    FILE *in = fmemopen(const_cast<unsigned char *>(data), size, "r");
    FILE *err = open_memstream(&msg, &msglen);
    if (in == nullptr || err == nullptr || out == nullptr) std::abort();
    result r;
    r.status = run(in, out, err);
    std::fclose(in);
    std::fclose(err);
    r.err.assign(msg, msglen);
    std::free(msg);
    return r;
}

// Prints what the run wrote and what the model wants, then aborts.
[[noreturn]] void differ(const char *what, const result &got, const result &want) {
    const int most = 200; // bytes of each output shown
    std::fprintf(stderr, "%s: got status %d, err \"%s\", out \"%.*s\"\n", what, got.status,
                 got.err.c_str(), most, got.out.c_str());
    std::fprintf(stderr, "%s: want status %d, err \"%s\", out \"%.*s\"\n", what, want.status,
                 want.err.c_str(), most, want.out.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    static const bool table = (gen(), true);
    if (!table) std::abort();
    const result want = model(std::string(reinterpret_cast<const char *>(data), size));

    char *text = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&text, &len);
    result got = drive(data, size, out);
    std::fclose(out);
    got.out.assign(text, len);
    std::free(text);
    if (got.out != want.out || got.err != want.err || got.status != want.status)
        differ("run", got, want);

    // On an output that refuses every write, any answer makes the run end with the one line
    // that says so; with no answer to write, the run ends as before.
    FILE *full = fopencookie(nullptr, "w", {nullptr, refuse, nullptr, nullptr});
    const result lost = drive(data, size, full);
    std::fclose(full);
    result due = want;
    due.out.clear();
    if (!want.out.empty()) {
        due.err = "primepairs: cannot write standard output\n";
        due.status = 1;
    }
    if (lost.err != due.err || lost.status != due.status) differ("full output", lost, due);
    return 0;
}
