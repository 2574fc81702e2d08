// Drives bigfact's input loop with arbitrary bytes and checks every byte of its output, its
// diagnostics and its status against a plain model of the same rules: its own tokenizer, and
// every factorial up to maxn built as (n - 1)! * n by plain multiplication. The loop takes its
// factorials from a table built once, each by one call of the multiplier, as (n - 1)! * n,
// and checked once against the model's; building each afresh, as the program does, would cost
// a thousand times the rest of an input. The multiplier has a target of its own.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bigfact.h"

namespace {

constexpr size_t shown = 40; // characters of a refused token that its diagnostic shows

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

// Returns whether c is white space in the C locale.
bool blank(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// What the model expects of a run: standard output, standard error and the status.
struct expected {
    std::string out, err;
    int status = 0;
};

// Returns the diagnostic for a refused token, shown as typed up to its cut.
std::string refusal(const std::string &token) {
    std::string text;
    for (size_t i = 0; i < token.size() && i < shown; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        text += c >= ' ' && c <= '~' ? static_cast<char>(c) : '?';
    }
    if (token.size() > shown) text += "...";
    return "bigfact: \"" + text + "\" is not a whole number from 0 to 1776\n";
}

// Returns what bigfact should do with the input: a token is a sign and digits, which end at
// the first other byte, or else a run of bytes that are not white space.
expected model(const std::string &in) {
    expected e;
    size_t i = 0;
    while (true) {
        while (i < in.size() && blank(static_cast<unsigned char>(in[i]))) ++i;
        if (i == in.size()) break;
        const size_t start = i;
        const bool sign = in[i] == '+' || in[i] == '-';
        if (sign) ++i;
        size_t first = i;
        while (i < in.size() && std::isdigit(static_cast<unsigned char>(in[i]))) ++i;
        if (i == first) {
            while (i < in.size() && !blank(static_cast<unsigned char>(in[i]))) ++i;
            e.err += refusal(in.substr(start, i - start));
            continue;
        }
        while (first + 1 < i && in[first] == '0') ++first;
        // Ten digits or fewer after the leading zeros fit a long long exactly.
        const std::string digits = in.substr(first, i - first);
        const bool short_enough = digits.size() <= 10;
        long long value = short_enough ? std::stoll(digits) : 0;
        if (sign && in[start] == '-') value = -value;
        const bool in_int = short_enough && value >= -2147483648LL && value <= 2147483647LL;
        if (in_int) {
            e.out += std::to_string(value) + "!\n";
            if (value >= 0 && value <= maxn) {
                e.out += model_factorials()[value] + '\n';
                continue;
            }
            e.out += '\n';
        }
        e.err += refusal(in.substr(start, i - start));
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
