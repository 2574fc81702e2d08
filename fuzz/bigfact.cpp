// Drives bigfact's input loop with arbitrary bytes and checks every byte of its output, its
// diagnostics and its status against a plain model of the same rules: testkit's model of the
// tokens, and
// every factorial up to maxn built as (n - 1)! * n by plain multiplication. The loop takes its
// factorials from a table built once, each by one call of the multiplier, as (n - 1)! * n,
// and checked once against the model's; building each afresh, as the program does, would cost
// a thousand times the rest of an input. The multiplier has a target of its own.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bigfact.h"
#include "tokens.h"

namespace {

// Returns the decimal text of n! for every n up to maxn, each the one before times n.
const std::vector<std::string> &model_factorials() {
    static const std::vector<std::string> table = [] {
        std::vector<std::string> t{"1"};
        std::vector<int> digits{1}; // least significant first
        for (int n = 1; n <= maxn; ++n) {
            int carry = 0;
            for (int &d : digits) {
                const int v = d * n + carry;
                d = v % 10;
                carry = v / 10;
            }
            for (; carry != 0; carry /= 10) digits.push_back(carry % 10);
            std::string text(digits.size(), '0');
            std::transform(digits.rbegin(), digits.rend(), text.begin(),
                           [](int d) { return static_cast<char>('0' + d); });
            t.push_back(text);
        }
        return t;
    }();
    return table;
}

// Returns n! from a table that the multiplier built once, each entry (n - 1)! * n; aborts
// when an entry differs from the model's.
char *built(int n) {
    static std::vector<std::string> table = [] {
        std::vector<std::string> t{"1"};
        for (int i = 1; i <= maxn; ++i) {
            std::string last = t.back(), factor = std::to_string(i);
            t.emplace_back(spmul(last.data(), factor.data()));
            if (t.back() != model_factorials()[i]) {
                std::fprintf(stderr, "the multiplier's %d! differs from the model's\n", i);
                std::abort();
            }
        }
        return t;
    }();
    return table[n].data();
}

// What the model expects of a run: standard output, standard error and the status.
struct expected {
    std::string out, err;
    int status = 0;
};

// Returns the diagnostic for the refused token t of the input in.
std::string refusal(const std::string &in, const testkit::token &t) {
    return "bigfact: \"" + testkit::as_shown(in, t) + "\" is not a whole number from 0 to 1776\n";
}

// Returns what bigfact should do with the input: the label and the factorial of each number
// within int, and a diagnostic for each other token, in input order.
expected model(const std::string &in) {
    expected e;
    for (testkit::token t = testkit::next_token(in, 0); t.start < in.size();
         t = testkit::next_token(in, t.end)) {
        if (t.number && testkit::in_int(t.value)) {
            e.out += std::to_string(t.value) + "!\n";
            if (t.value >= 0 && t.value <= maxn) {
                e.out += model_factorials()[t.value] + '\n';
                continue;
            }
            e.out += '\n';
        }
        e.err += refusal(in, t);
    }
    e.status = e.err.empty() ? 0 : 1;
    return e;
}

// Returns the bytes written to f, a stream opened with open_memstream on *text.
std::string drain(FILE *f, char **text, const size_t *size) {
    std::fclose(f);
    std::string s(*text, *size);
    std::free(*text);
    return s;
}

// Aborts with the input and the first difference between what came and what was expected.
[[noreturn]] void differ(const char *what, const std::string &got, const std::string &want) {
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    std::fprintf(stderr, "%s differs at byte %zu: got %zu bytes, expected %zu\n", what, at,
                 got.size(), want.size());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size) {
    FILE *in = fmemopen(const_cast<unsigned char *>(data), size, "r");
    char *outtext = nullptr, *errtext = nullptr;
    size_t outsize = 0, errsize = 0;
    FILE *out = open_memstream(&outtext, &outsize);
    FILE *err = open_memstream(&errtext, &errsize);
    if (in == nullptr || out == nullptr || err == nullptr) std::abort();
    const int status = run(in, out, err, built);
    std::fclose(in);
    const std::string got = drain(out, &outtext, &outsize);
    const std::string goterr = drain(err, &errtext, &errsize);

    const expected want = model(std::string(reinterpret_cast<const char *>(data), size));
    if (goterr != want.err) differ("standard error", goterr, want.err);
    if (status != want.status) {
        std::fprintf(stderr, "status %d, expected %d\n", status, want.status);
        std::abort();
    }
    if (got != want.out) differ("standard output", got, want.out);
    return 0;
}
