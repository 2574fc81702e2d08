// The factorial table: the decimal long multiplication spmul, the factorial builder fact and
// the input loop run that answers each number read.
#include "bigfact.h"

#include <emmintrin.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace {

constexpr int operand_cap = 5000;    // digits of either operand
constexpr int acc_cap = 5007;        // digits of a product while it is built
constexpr int product_cap = 5008;    // product text and its terminator
constexpr int result_cap = 10000;    // factorial text and its terminator
constexpr int multiplier_cap = 5008; // multiplier text and its terminator
constexpr int base = 10;
constexpr int shown = 40;            // characters of a refused token named in its diagnostic
constexpr long long saturate = 1e15; // beyond every supported number, far inside long long

// The rows of the multiplication run side by side in the lanes of one vector, `lanes` rows at
// a time; row k runs `behind` positions behind row k - 1, that is `stagger` digits of the
// first operand, so that it takes each entry from row k - 1 several steps after that row
// wrote it and the steps of one position do not wait on each other.
constexpr int lanes = 4;
constexpr int behind = 4;
constexpr int stagger = behind + 1;
constexpr int lag = (lanes - 1) * behind;   // positions the last lane runs behind the first
constexpr int lead = (lanes - 1) * stagger; // digits the last lane runs behind the first
constexpr int lane_bits = 16;               // bits of one lane, the width of an entry
constexpr int block = 8;                    // digits that one vector holds
constexpr int chunk = 2 * block;            // characters that one vector holds
// For every v from 0 to 99, (v * tenth) >> 16 is v / 10, and the low 16 bits of v * tenth
// times 10, shifted right by 16, are v % 10.
constexpr int tenth = 6554;

// Steps of one group: its positions, and as many more as the last lane runs behind.
constexpr int steps_cap = operand_cap + lanes + lag;
// First operand digits with room for the zeros that the lanes read before and after them.
constexpr int padded_cap = lead + steps_cap + block;

// The first operand digits that the lanes of one step multiply.
struct quad {
    short lane[lanes];
};

// Returns whether tenth gives the quotient and the remainder by 10 of every value a step forms.
constexpr bool tenth_divides() {
    constexpr int mask = (1 << lane_bits) - 1;
    for (int v = 0; v < base * base; ++v)
        if (((v * tenth) >> lane_bits) != v / base ||
            (((v * tenth) & mask) * base) >> lane_bits != v % base)
            return false;
    return true;
}
static_assert(tenth_divides(), "tenth must give the quotients and remainders of 0 to 99");

// Returns whether every character of the first len of text is a digit.
bool all_digits(const char *text, int len) {
    unsigned bad = 0;
    for (int i = 0; i < len; ++i) bad |= static_cast<unsigned char>(text[i] - '0') > 9 ? 1 : 0;
    return bad == 0;
}

// The vector code below needs SSE2 only, which every x86-64 processor has.

// Returns the 16-bit lanes of x in reverse order.
__m128i reverse(__m128i x) {
    constexpr int backwards = _MM_SHUFFLE(0, 1, 2, 3), swap = _MM_SHUFFLE(1, 0, 3, 2);
    return _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(x, backwards), backwards),
                             swap);
}

// Writes the digit values of the first len characters of text, all digits, to d, least
// significant first.
void digits(const char *text, int len, short *d) {
    // The low four bits of a digit's character are its value.
    const __m128i zero = _mm_setzero_si128(), value = _mm_set1_epi16(0x0f);
    int i = 0;
    for (; i + chunk <= len; i += chunk) {
        // Characters len - chunk - i to len - 1 - i, the most significant first.
        const __m128i c =
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + len - chunk - i));
        const __m128i low = _mm_and_si128(reverse(_mm_unpackhi_epi8(c, zero)), value);
        const __m128i high = _mm_and_si128(reverse(_mm_unpacklo_epi8(c, zero)), value);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i + block), high);
    }
    for (; i < len; ++i) d[i] = static_cast<short>(text[len - 1 - i] - '0');
}

// Writes the len digits of d, least significant first, to text as characters, the most
// significant first.
void characters(const short *d, int len, char *text) {
    // A digit's character is that of 0 with the digit in its low four bits.
    const __m128i digit0 = _mm_set1_epi8('0');
    int p = 0;
    for (; p + chunk <= len; p += chunk) {
        const short *from = d + len - p - chunk;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + block));
        const __m128i c = _mm_or_si128(_mm_packus_epi16(reverse(high), reverse(low)), digit0);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(text + p), c);
    }
    for (; p < len; ++p) text[p] = static_cast<char>(d[len - 1 - p] + '0');
}

// Writes to staggered, for each step t of a group below steps, the first operand digits that
// its lanes multiply: lane k takes digit t - k * stagger of d, which has `lead` zeros before
// digit 0 and zeros after the last. The lanes' digits are interleaved a block at a time.
void stagger_digits(const short *d, int steps, quad *staggered) {
    static_assert(lanes == 4 && sizeof(quad) * 2 == sizeof(__m128i), "two steps to a vector");
    auto *out = reinterpret_cast<__m128i *>(staggered);
    for (const short *at = d + lead; at < d + lead + steps; at += block, out += lanes) {
        const short *at1 = at - stagger, *at2 = at1 - stagger, *at3 = at2 - stagger;
        const __m128i l0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        const __m128i l1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at1));
        const __m128i l2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at2));
        const __m128i l3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at3));
        const __m128i lo01 = _mm_unpacklo_epi16(l0, l1), lo23 = _mm_unpacklo_epi16(l2, l3);
        const __m128i hi01 = _mm_unpackhi_epi16(l0, l1), hi23 = _mm_unpackhi_epi16(l2, l3);
        _mm_storeu_si128(out, _mm_unpacklo_epi32(lo01, lo23));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(lo01, lo23));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(hi01, hi23));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(hi01, hi23));
    }
}

// Up to `lanes` rows of the long multiplication, run side by side: lane k multiplies the first
// operand by digit k of the group, adds what the entry holds and its own carry, keeps the
// remainder in the entry and passes the quotient on as its carry into the next position.
class group {
  public:
    // Sets up rows whose multiplier digits are d[0] to d[lanes - 1] (0 for a lane left idle)
    // over the staggered first operand digits.
    group(const short *d, const quad *staggered)
        : a_(staggered), d_(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(d))) {
        std::fill(out_, out_ + behind, _mm_setzero_si128());
    }

    // Adds the rows into acc, whose index 0 is the place of the first row's lowest digit
    // product; positions 0 to last change, and must hold digits.
    void run(short *acc, int last) {
        // Lane 0 takes the entries of the positions 0 to last in turn, and the last lane gives
        // them back lag steps later; a lane beyond its row's span changes nothing.
        const int steps = last + 1 + lag, x = std::min(last + 1, lag), y = std::max(last + 1, lag);
        steps_<true, false>(acc, 0, x);
        if (last + 1 < lag)
            steps_<false, false>(acc, x, y);
        else
            steps_<true, true>(acc, x, y);
        steps_<false, true>(acc, y, steps);
    }

  private:
    // Runs the steps from t0 to t1. The outputs of step s stay in o[(s - t0) % behind], in
    // registers, until step s + behind takes them; out_ keeps them from one call to the next.
    // Lane 0 takes its entries from acc when `load`, and the last lane puts its results back
    // when `store` (otherwise they are after or before the group's positions).
    template <bool load, bool store> void steps_(short *acc, int t0, int t1) {
        __m128i o[behind];
        for (int i = 0; i < behind; ++i) o[i] = out_[(t0 + i) % behind];
        int t = t0;
        for (; t + behind <= t1; t += behind) {
            for (int i = 0; i < behind; ++i) step(load ? acc + t + i : nullptr, a_[t + i], o[i]);
            if (store) put(acc + t - lag, o);
        }
        for (int i = 0; t < t1; ++t, ++i) {
            step(load ? acc + t : nullptr, a_[t], o[i]);
            if (store) acc[t - lag] = static_cast<short>(_mm_extract_epi16(o[i], lanes - 1));
        }
        for (int i = 0; i < behind; ++i) out_[(t0 + i) % behind] = o[i];
    }

    // One step: lane k works on the entry that lane k - 1 left in out `behind` steps earlier,
    // lane 0 on *entry, or on 0 without one, multiplies digit k of a, and leaves its result in
    // out.
    void step(const short *entry, const quad &a, __m128i &out) {
        __m128i e = _mm_slli_epi64(out, lane_bits);
        if (entry != nullptr) e = _mm_insert_epi16(e, *entry, 0);
        const __m128i da =
            _mm_mullo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(&a)), d_);
        // The carry comes last, so that it waits on one addition only. Saturating additions,
        // which never saturate here, keep the compiler from adding in another order.
        const __m128i v = _mm_adds_epu16(_mm_adds_epu16(da, e), carry_);
        const __m128i tenths = _mm_set1_epi16(tenth);
        carry_ = _mm_mulhi_epu16(v, tenths);
        // The low half of v * tenth is the fraction of v / 10 that the remainder is made of,
        // in units of 1 / 65536; computed apart from the quotient, it does not wait on it.
        out = _mm_mulhi_epu16(_mm_mullo_epi16(v, tenths), _mm_set1_epi16(base));
    }

    // Writes the last lane of each of the outputs o, those of `behind` steps in turn, to the
    // entries from at on.
    static void put(short *at, const __m128i *o) {
        static_assert(lanes == 4, "four entries of the last lane to gather");
        static_assert(behind == lanes, "as many outputs as there are lanes");
        const __m128i low = _mm_unpacklo_epi16(o[0], o[1]), high = _mm_unpacklo_epi16(o[2], o[3]);
        const __m128i last = _mm_srli_si128(_mm_unpackhi_epi32(low, high), sizeof(__m128i) / 2);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(at), last);
    }

    const quad *a_;
    __m128i d_, carry_ = _mm_setzero_si128();
    __m128i out_[behind];
};

// One number as read from the input, or the text that stood in its place.
struct token {
    long long value;      // the number, saturated beyond every supported one
    bool number;          // an optional sign and at least one digit
    char text[shown + 4]; // the token as typed, cut after `shown` characters
};

// Adds character c to the text of t, which holds len characters so far.
void keep(token &t, int &len, int c) {
    if (len < shown) t.text[len] = std::isprint(c) ? static_cast<char>(c) : '?';
    ++len;
}

// Reads the next token: white space skipped, an optional sign, then digits up to the first
// other character, which stays unread. What is no number is read up to the next white space,
// to be named. Returns false at the end of the input.
bool next(FILE *in, token &t) {
    int c = std::getc(in);
    while (std::isspace(c)) c = std::getc(in);
    if (c == EOF) return false;
    int len = 0, ndigits = 0;
    bool negative = c == '-';
    t.value = 0;
    if (c == '+' || c == '-') {
        keep(t, len, c);
        c = std::getc(in);
    }
    for (; std::isdigit(c); c = std::getc(in), ++ndigits) {
        keep(t, len, c);
        if (t.value < saturate) t.value = t.value * base + (c - '0');
    }
    t.number = ndigits > 0;
    if (t.number) {
        std::ungetc(c, in);
        if (negative) t.value = -t.value;
    } else {
        for (; c != EOF && !std::isspace(c); c = std::getc(in)) keep(t, len, c);
    }
    std::strcpy(t.text + std::min(len, shown), len > shown ? "..." : "");
    return true;
}

} // namespace

char *spmul(char *a, char *b) {
    static char product[product_cap];
    alignas(__m128i) short da[padded_cap];
    alignas(__m128i) quad staggered[steps_cap + block];
    short db[operand_cap + lanes], acc[acc_cap];
    const int la = static_cast<int>(std::strlen(a)), lb = static_cast<int>(std::strlen(b));
    int clear = std::max(la, lb) + 1;
    // Outside its capacity the multiplier yields an empty text instead of running past its
    // arrays, and so it does for an operand that is not a run of digits, whose steps would
    // leave the range of values that the lanes work in; the factorial driver never gets there.
    if (la > operand_cap || lb > operand_cap || clear + lb + 1 > acc_cap || la == 0 || lb == 0 ||
        !all_digits(a, la) || !all_digits(b, lb)) {
        product[0] = '\0';
        return product;
    }

    std::fill(acc, acc + clear + 1, 0);
    const int steps = la + lanes + lag;
    std::fill(da, da + lead, 0);
    std::fill(da + lead + la, da + lead + steps + block, 0);
    digits(a, la, da + lead);
    stagger_digits(da, steps, staggered);
    digits(b, lb, db);
    std::fill(db + lb, db + lb + lanes, 0);
    for (int j = 0; j < lb; j += lanes) {
        const int rows = std::min(lanes, lb - j);
        // Each row reaches one place further than the one before; clear those places first.
        for (int k = 0; k < rows; ++k) acc[++clear] = 0;
        group(db + j, staggered).run(acc + j, la + rows - 1);
    }
    // The last row leaves its carry, when there is one, in the place after its digit products.
    const int k = la + lb - (acc[la + lb - 1] == 0 ? 1 : 0);
    characters(acc, k, product);
    product[k] = '\0';
    return product;
}

char *fact(int n) {
    static char result[result_cap];
    char multiplier[multiplier_cap];
    std::strcpy(result, n < 2 ? "1" : "2");
    for (int i = 3; i <= n; ++i) {
        std::sprintf(multiplier, "%d", i);
        std::strcpy(result, spmul(result, multiplier));
    }
    return result;
}

int run(FILE *in, FILE *out, FILE *err) {
    int status = 0;
    token t;
    while (next(in, t)) {
        if (t.number && t.value >= INT_MIN && t.value <= INT_MAX) {
            // A number gets its label; only one from 0 to maxn has a value to follow it.
            const int n = static_cast<int>(t.value);
            const bool supported = n >= 0 && n <= maxn;
            std::fprintf(out, "%d!\n%s\n", n, supported ? fact(n) : "");
            if (std::ferror(out)) break; // a failed write ends the run
            if (supported) continue;
        }
        // The answers so far come out before the diagnostic.
        if (std::fflush(out) != 0) break;
        std::fprintf(err, "bigfact: \"%s\" is not a whole number from 0 to %d\n", t.text, maxn);
        status = 1;
    }
    if (std::ferror(in)) {
        std::fputs("bigfact: cannot read standard input\n", err);
        status = 1;
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs("bigfact: cannot write standard output\n", err);
        status = 1;
    }
    return status;
}
