// The prime table and its sieve, the pair count loop, and the input loop of primepairs.
#include "primepairs.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

// The byte reads and writes of a stream that skip its lock, which one thread does not need:
// POSIX's getc_unlocked and putc_unlocked, the Windows C library's _getc_nolock and
// _putc_nolock.
#ifdef _WIN32
#define getc_unlocked _getc_nolock
#define putc_unlocked _putc_nolock
#endif

int composite[table_size];

namespace {

constexpr int root = 181; // largest i with i * i <= sieved
constexpr int base = 10;
constexpr int count_digits = 5;      // a count is below maxn / 2: five digits at most
constexpr int shown = 40;            // characters of a refused token named in its diagnostic
constexpr long long saturate = 1e15; // beyond every int, far inside long long

// One number as read from the input, or the text that stood in its place.
struct token {
    long long value;      // the number, saturated beyond every int
    bool number;          // an optional sign and at least one digit
    char text[shown + 4]; // the token as typed, cut after `shown` characters
};

// Returns whether c, a byte or EOF, is white space in the C locale the program runs in.
bool blank(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns whether c, a byte or EOF, is a decimal digit.
bool digit(int c) {
    return c >= '0' && c <= '9';
}

// Adds character c to the text of t, which holds len characters so far: as itself when it is
// printable in the C locale, else as '?'.
void keep(token &t, int &len, int c) {
    if (len < shown) t.text[len] = c >= ' ' && c <= '~' ? static_cast<char>(c) : '?';
    ++len;
}

// Reads the next token as "%d" reads a number: white space skipped, an optional sign, then
// digits up to the first other character, which stays unread. What is no number is read up
// to the next white space, to be named. Returns false at the end of the input or at a read
// error.
bool next(FILE *in, token &t) {
    // One thread reads the stream, so the byte reads need not lock it.
    int c = getc_unlocked(in);
    while (blank(c)) c = getc_unlocked(in);
    if (c == EOF) return false;
    int len = 0, ndigits = 0;
    bool negative = c == '-';
    t.value = 0;
    if (c == '+' || c == '-') {
        keep(t, len, c);
        c = getc_unlocked(in);
    }
    for (; digit(c); c = getc_unlocked(in), ++ndigits) {
        keep(t, len, c);
        if (t.value < saturate) t.value = t.value * base + (c - '0');
    }
    t.number = ndigits > 0;
    if (t.number) {
        std::ungetc(c, in);
        if (negative) t.value = -t.value;
    } else {
        for (; c != EOF && !blank(c); c = getc_unlocked(in)) keep(t, len, c);
    }
    std::strcpy(t.text + std::min(len, shown), len > shown ? "..." : "");
    // A token cut by a read error may have gone on: it is no token.
    return std::ferror(in) == 0;
}

// Writes count and a line feed to out, as "%d\n" would; returns whether out took them.
bool answer(FILE *out, int count) {
    char line[count_digits + 1];
    char *p = line + sizeof line;
    *--p = '\n';
    // A count is never negative: its digits come from the last.
    do {
        *--p = static_cast<char>('0' + count % base);
        count /= base;
    } while (count > 0);
    // One thread writes the stream, so the byte writes need not lock it. A write fails here
    // when the stream's buffer cannot be passed on.
    for (; p < line + sizeof line; ++p)
        if (putc_unlocked(*p, out) == EOF) return false;
    return true;
}

// A vector of `lanes` table entries, lane i the entry at offset i.
template <int lanes> using entries [[gnu::vector_size(lanes * sizeof(int))]] = int;

// Whether the 16-byte loop turns both vectors of entries, one shuffle each, in place of a
// reversal of one, and sums them in two accumulators: where a vector unit takes a reversal
// of four lanes as a two-register table lookup (arm64), two single shuffles are cheaper, and
// a wide core runs two sums side by side. x86's SSE2 reverses four lanes in one shuffle.
#if defined(__x86_64__) || defined(__i386__)
constexpr bool paired = false;
#else
constexpr bool paired = true;
#endif

// Returns the lanes of v, of 16 bytes, in the order of the pack i (for GCC 11, see bigfact's
// vector helpers).
template <int... i, class V> [[gnu::always_inline]] inline V permuted(const V &v) {
#if __has_builtin(__builtin_shufflevector)
    return __builtin_shufflevector(v, v, i...);
#else
    return __builtin_shuffle(v, V{i...});
#endif
}

// Adds entry k | entry n - k for the k of each lane, k on from k0, to failed in the lanes
// that keep selects. Lane i of b holds entry n - k0 - (lanes - 1) + i, so that b reversed
// holds entry n - k0 - i beside entry k0 + i. For k0 >= 2 and k0 + lanes - 1 <= n / 2, both
// vectors lie inside the table: n - k0 - (lanes - 1) >= n / 2 and n - k0 <= maxn - 2. The
// vectors go by reference, which inlined costs nothing: a vector passed by value has no
// settled calling convention without the instructions of its width. Inlined, not a lambda,
// so that it takes on the target of the loop it is in, as a lambda would not.
template <class V, int... lane>
[[gnu::always_inline]] inline void add(int n, int k0, const V &keep, V &failed,
                                       std::integer_sequence<int, lane...> /*lanes*/) {
    constexpr int lanes = sizeof...(lane);
    // Read through a type that may sit at any address, not copied by memcpy, which a
    // fortified build may turn into a call.
    typedef V unaligned __attribute__((aligned(1)));
    const V a = *reinterpret_cast<const unaligned *>(composite + k0);
    const V b = *reinterpret_cast<const unaligned *>(composite + n - k0 - (lanes - 1));
    if constexpr (paired && lanes == 4) {
        // Lanes 0 to 3 of a as 2, 3, 0, 1 and of b as 1, 0, 3, 2 pair lane i of a with lane
        // 3 - i of b: two single shuffles, where one reversal is a table lookup. The order
        // of the sums does not matter, as long as keep goes with a.
        failed += (permuted<2, 3, 0, 1>(a) | permuted<1, 0, 3, 2>(b)) & permuted<2, 3, 0, 1>(keep);
    } else {
#if __has_builtin(__builtin_shufflevector)
        failed += (a | __builtin_shufflevector(b, b, (lanes - 1 - lane)...)) & keep;
#else
        failed += (a | __builtin_shuffle(b, V{(lanes - 1 - lane)...})) & keep;
#endif
    }
}

// Vectors of entries that one round of the scan's loop adds. The loop is unrolled here, in
// the source: GCC's link-time optimisation drops the unrolling that a pragma asks of a loop
// whose count is known only at run time.
constexpr int unrolled = 8;

// Adds the vectors u = 0, 1, ... of entries from k0 on, as add does, to sums[u % 2] where
// the loop is paired, else to sums[0].
template <class V, int... u, int... lane>
[[gnu::always_inline]] inline void adds(int n, int k0, const V &keep, V (&sums)[2],
                                        std::integer_sequence<int, u...> /*vectors*/,
                                        std::integer_sequence<int, lane...> seq) {
    constexpr int lanes = sizeof...(lane);
    (add(n, k0 + u * lanes, keep, sums[paired ? u % 2 : 0], seq), ...);
}

// Returns the pair count of n by a scan over k from 2 to n / 2, a vector of entries k on and
// one of entries n - k down at a time, counting without a branch. Entries are 0 or 1, so
// entry k | entry n - k is 1 exactly for a k whose pair fails: the pairs are the values of k
// less the sum of those. The lanes come as the pack 0, 1, ... so that the lanes of the
// entries down can be put in reverse order. Inlined into each loop, it takes on that loop's
// target.
template <int... lane>
[[gnu::always_inline]] inline int scan(int n, std::integer_sequence<int, lane...> seq) {
    constexpr int lanes = sizeof...(lane);
    using vec = entries<lanes>;
    const int half = n / 2;
    if (half < 2) return 0;
    // k runs from 2 to half, so there are half - 1 values of k; the vectors take the most
    // they can, counted up front so that the loop has one counter to step and test.
    const int whole = (half - 1) / lanes * lanes;
    // Where the loop is paired, two sums, of alternate vectors, so that each addition waits
    // on the one two before.
    vec sums[2] = {};
    const vec all = ~vec{};
    int j = 0;
    for (; j + unrolled * lanes <= whole; j += unrolled * lanes)
        adds(n, 2 + j, all, sums, std::make_integer_sequence<int, unrolled>(), seq);
    for (; j < whole; j += lanes) add(n, 2 + j, all, sums[0], seq);
    vec failed = sums[0] + sums[1];
    const int rest = half - 1 - whole; // values of k left, fewer than a vector
    int sum = 0;
    if (whole > 0 && rest > 0) {
        // One vector more, over the last lanes values of k up to half, of which the first
        // lanes - rest were counted above.
        const vec at = {lane...};
        // A comparison's lanes are integers of the entries' size, which Clang types as long
        // where long has 32 bits (Windows): the mask is given the entries' own type.
        const vec last = at >= lanes - rest;
        add(n, half - (lanes - 1), last, failed, seq);
    } else {
        for (int k = 2 + whole; k <= half; ++k) sum += composite[k] | composite[n - k];
    }
    for (int i = 0; i < lanes; ++i) sum += failed[i];
    return half - 1 - sum;
}

// Returns the pair count of n by a scan of `lanes` entries at a time.
template <int lanes> [[gnu::always_inline]] inline int scan(int n) {
    return scan(n, std::make_integer_sequence<int, lanes>());
}

// Writes the line that says standard output failed; returns the exit status for it.
int unwritable(FILE *err) {
    std::fputs("primepairs: cannot write standard output\n", err);
    return 1;
}

} // namespace

void gen() {
    composite[0] = composite[1] = 1;
    for (int i = 2; i <= root; ++i) {
        if (composite[i] != 0) continue;
        for (int j = i;; ++j) {
            const int product = i * j;
            if (product > sieved) break;
            composite[product] = 1;
        }
    }
}

int pairs_base(int n) {
    return scan<4>(n);
}

#ifdef PRIMEPAIRS_WIDE

// Each loop is tuned for the first processors that have its instructions: Clang's generic
// tuning reverses the entries down in two shuffles, vpshufd and a lane swap, where these
// processors take one vpermd.
[[gnu::target("avx2,tune=haswell")]] int pairs_avx2(int n) {
    return scan<8>(n);
}

[[gnu::target("avx512f,tune=skylake-avx512")]] int pairs_avx512(int n) {
    return scan<16>(n);
}

bool has_avx2() {
    // The features are read by a constructor of the run-time library; setting them up here
    // gives the right answer even to a call made before that constructor has run.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

bool has_avx512f() {
    __builtin_cpu_init(); // as in has_avx2()
    return __builtin_cpu_supports("avx512f") != 0;
}

namespace {

// Returns the widest pair loop this machine runs.
int (*widest())(int) {
    if (has_avx512f()) return pairs_avx512;
    return has_avx2() ? pairs_avx2 : pairs_base;
}

} // namespace

int pairs(int n) {
    static int (*const loop)(int) = widest();
    return loop(n);
}

#else

int pairs(int n) {
    return pairs_base(n);
}

#endif

int run(FILE *in, FILE *out, FILE *err) {
    token t;
    while (next(in, t)) {
        if (!t.number || t.value < INT_MIN || t.value > maxn) {
            // The answers so far come out before the diagnostic, which stands right after them.
            if (std::fflush(out) != 0) return unwritable(err);
            std::fprintf(err, "primepairs: \"%s\" is not a whole number from %d to %d\n", t.text,
                         INT_MIN, maxn);
            return 1;
        }
        if (t.value == 0) break;
        // A failed write ends the run at once: nothing more is read or computed.
        if (!answer(out, pairs(static_cast<int>(t.value)))) return unwritable(err);
    }
    if (std::fflush(out) != 0) return unwritable(err);
    if (std::ferror(in)) {
        std::fputs("primepairs: cannot read standard input\n", err);
        return 1;
    }
    return 0;
}
