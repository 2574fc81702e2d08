// bigfact's multiplier kernel: the long multiplication of two digit texts, written once in
// the compilers' vector extensions for vectors of 16, 32 or 64 bytes. Only bigfact.cpp
// includes it; the functions built for each processor's vectors instantiate it there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace multiplier {

constexpr int operand_cap = 5000; // digits of either operand
constexpr int acc_cap = 5007;     // digits of a product while it is built
constexpr int base = 10;

// Up to four rows of the multiplication run at once, one per digit of the multiplier; row k
// works `behind` time steps after row k - 1, so that the entry it adds is one that row k - 1
// finished long before. Each row's carry chain runs in a general register, two rows to a
// register where registers hold 64 bits; the rest of the work runs in vectors, `ahead`
// blocks of time steps before the chains, on the sums of the block before the one the chains
// just ran, so that neither side waits for the other's stores.
constexpr int rows = 4;
constexpr int block = 16;                   // time steps of the chains between two vector passes
constexpr int ahead = 3;                    // blocks the vector passes run ahead of the chains
constexpr int behind = (ahead + 1) * block; // time steps each row runs behind the one before
constexpr int lead = (rows - 1) * (behind + 1); // first operand zeros before its digit 0
constexpr int late = rows * behind + 1;         // time steps from a last-row place to its harvest

// A step of a row forms v = a * d + entry + carry, keeps v % 10 and passes v / 10 on. The
// parts that do not need the carry, x = a * d + entry, are formed beforehand in vectors and
// encoded as enc(x) = 32 * (x / 10) + x % 10 + bias, so that with s = enc(x) + carry, the
// carry out is s >> shift: the bias makes x % 10 + carry reach bit 5 exactly when it reaches
// 10. The chain is then one add and one shift per step.
constexpr unsigned shift = 5;
constexpr unsigned bias = (1U << shift) - base;   // 22
constexpr unsigned low = (1U << shift) - 1;       // the field holding x % 10 + carry + bias
constexpr unsigned tenth = 205, tenth_shift = 11; // (x * 205) >> 11 is x / 10 for x < 100

// Returns enc(x) for 0 <= x <= 90, the largest a * d + entry.
constexpr unsigned encode(unsigned x) {
    const unsigned q = (x * tenth) >> tenth_shift;
    return x + bias * q + bias; // 32 * q + (x - 10 * q) + bias
}

// Returns the digit that a sum s of the chain keeps: its low field less the bias, or, when
// the field passed 10 and so lost 32, the low field itself.
constexpr unsigned digit(unsigned s) {
    const unsigned f = s & low;
    return f >= bias ? f - bias : f;
}

// Returns whether the encoding gives every step's carry and digit.
constexpr bool encoding_holds() {
    for (unsigned x = 0; x <= 9 * 9 + 9; ++x)
        for (unsigned c = 0; c < base; ++c) {
            const unsigned s = encode(x) + c;
            if ((s >> shift) != (x + c) / base || digit(s) != (x + c) % base) return false;
        }
    return true;
}
static_assert(encoding_holds(), "the encoding must give the quotient and remainder by 10");

// A general register of the chains, and the rows it holds in 32-bit fields.
using word =
    std::conditional_t<sizeof(void *) >= sizeof(std::uint64_t), std::uint64_t, std::uint32_t>;
constexpr int fields = sizeof(word) / sizeof(std::uint32_t);
constexpr int registers = rows / fields;
// The shift drags the low bits of the upper row of a register into the top of the lower
// row's field, five bits further down at each step; every few steps, all but the 9 bits of
// the sums are cleared. The kernels for wide vectors lift the upper row of each register a
// little, so that it is cleared less often.
constexpr int sum_bits = 9;
constexpr int wide_lift = fields == 2 ? 17 : 0;
// The lane of a register's two that holds its upper half, as memory orders them.
constexpr int upper = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0;
static_assert(block % (rows * 4) == 0 && behind >= (ahead + 1) * block);

// Time steps of a group: all positions of a row, and as many more as the last row runs behind,
// in whole blocks; the vector passes run `behind` steps further.
constexpr int places_cap = operand_cap + rows;
constexpr int steps_cap = places_cap + (rows - 1) * behind + block;
constexpr int reach_cap = steps_cap + behind + block;
// Time steps of the sums of zeros that come before step 0: `behind` steps, and one more for
// the lane read early, in whole vectors of the widest kernel.
constexpr int before = behind + 4;
// The sums of the time steps, row k of step t at index rows * t + k, after those before.
constexpr int sums_cap = rows * (before + reach_cap);
// First operand digits with the zeros that the rows read before and after them.
constexpr int padded_cap = lead + reach_cap;
// Accumulator entries, with room for the rows' reach beyond the product.
constexpr int acc_room = acc_cap + reach_cap;

// The kernel's helpers take and return vectors wider than the baseline's registers. They are
// always inlined into the functions built for those vectors, so that no call of theirs passes
// a vector in a way that the baseline's conventions would fix; the compilers' notes on those
// conventions, which they give at the end of the file, do not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

// The loads and stores go through a type of V that may sit at any address and alias any
// object, not through memcpy: a fortified build (_FORTIFY_SOURCE=3) turns a memcpy whose
// destination's size is known only at run time into a call of a checked copy, which no
// optimiser then folds into a move.
template <class V> struct unaligned_of { typedef V type __attribute__((aligned(1), may_alias)); };

// Returns the value of type V at p, which may be unaligned.
template <class V, class T> [[gnu::always_inline]] inline V load(const T *p) {
    return *reinterpret_cast<const typename unaligned_of<V>::type *>(p);
}

// Returns the bytes of u as a value of type V, of the same size.
template <class V, class U> [[gnu::always_inline]] inline V as(const U &u) {
    static_assert(sizeof(V) == sizeof(U), "a vector of the same size");
    return __builtin_bit_cast(V, u);
}

// Writes v to p, which may be unaligned.
template <class V, class T> [[gnu::always_inline]] inline void store(T *p, const V &v) {
    *reinterpret_cast<typename unaligned_of<V>::type *>(p) = v;
}

// Returns the vector of type R, of as many lanes as V or more, whose lane k is lane i_k of
// x, or of y after it, as the compilers' __builtin_shufflevector(x, y, i...) does. GCC 11
// lacks that builtin; there x and y are widened to R and shuffled by GCC's own
// __builtin_shuffle, with the lanes as a mask.
template <class R, std::size_t... i, class V>
[[gnu::always_inline]] inline R shuffle(const V &x, const V &y) {
#if __has_builtin(__builtin_shufflevector)
    return __builtin_shufflevector(x, y, i...);
#else
    using lane = std::remove_cv_t<std::remove_reference_t<decltype(x[0])>>;
    constexpr std::size_t n = sizeof(V) / sizeof(lane), m = sizeof(R) / sizeof(lane);
    static_assert(m >= n, "a shuffle into as many lanes or more");
    using index = std::make_signed_t<lane>;
    typedef index mask __attribute__((vector_size(sizeof(R))));
    R wx{}, wy{};
    store(&wx, x);
    store(&wy, y);
    return __builtin_shuffle(wx, wy, mask{static_cast<index>(i < n ? i : i - n + m)...});
#endif
}

// The vector of n bytes of elements T. Its lanes are indexed by element whatever the byte
// order; compilers map it to SSE2, AVX, NEON, VSX and the like, or to plain code.
template <class T, int n> struct vector_of { typedef T type __attribute__((vector_size(n))); };

// The multiplier, with the vector work done w time steps at a time: the four rows of a time
// step fill 16 bytes. The upper row of a register sits lift bits up in its field, which
// gives the lower row a field of `split` bits: the bits dragged into it stay clear of its sum
// for `period` steps.
template <int w, int lift> struct kernel {
    static constexpr int lanes = rows * w;
    static constexpr std::ptrdiff_t stride = rows; // sums of one time step
    static constexpr int split = 32 + lift;
    static constexpr int period = lift > 0 ? 8 : 4;
    static_assert(fields == 1 || (sum_bits + period * shift <= split && split + sum_bits <= 64));
    static constexpr word held = static_cast<word>((~0ULL << split) | ((1ULL << sum_bits) - 1));
    using vec = typename vector_of<std::uint32_t, 4 * lanes>::type; // the rows of w steps
    using signs = typename vector_of<std::int32_t, 4 * lanes>::type;
    using narrow = typename vector_of<std::uint16_t, 4 * lanes>::type; // the same bytes
    using half = typename vector_of<std::uint16_t, 2 * lanes>::type;
    struct halves {
        half lower, upper;
    }; // the lanes of a narrow, as two halves
    using part = typename vector_of<std::uint32_t, 4 * w>::type; // one row of w steps
    using entries = typename vector_of<std::uint16_t, 2 * w>::type;

    // The 16-byte kernel forms the encoded x in 16-bit lanes, two time steps to a vector,
    // with the sums narrowed as they are read and widened as they are written: x, at most
    // 90, and its encoding, below 2^9, fit, and the chains read the sums in 32-bit fields.
    // Half the vector work of a pass in 32-bit lanes, and multiply-accumulate where the
    // vector unit has it. The first operand's digits are then 16-bit too.
    static constexpr bool paired = w == 1 && lift == 0;
    using digit_type = std::conditional_t<paired, std::uint16_t, std::uint32_t>;
    static constexpr int pairs = block / 2; // vectors of two time steps in a block
    using twice = typename vector_of<std::uint32_t, 8 * lanes>::type; // the sums of two steps

    // Writes to product the product of the texts a and b, of la and lb characters within the
    // multiplier's capacity; returns false, having written nothing, when they are not both
    // runs of digits.
    [[gnu::always_inline]] static inline bool multiply(const char *a, int la, const char *b, int lb,
                                                       char *product) {
        // The work arrays, some 150 KB with the sums below, are static, not on the stack: a
        // build with stack clash protection, as the distributions harden theirs, touches
        // every 4 KiB page of a frame on each call, used or not, which cost a product of
        // short operands a tenth of its time. One thread runs the kernel.
        static digit_type da[padded_cap];
        static std::uint16_t db[operand_cap + rows], acc[acc_room], out[reach_cap + block];
        std::fill(da, da + lead, 0);
        if (!digits(a, la, da + lead) || !digits(b, lb, db)) return false;
        std::fill(db + lb, db + lb + rows, 0);
        // Each group covers the places of its rows' digit products and carries; the first
        // operand digits and the entries that its passes read beyond them are zeros.
        const int places = la + rows, reach = steps(places) + behind + block;
        std::fill(da + lead + la, da + lead + reach, 0);
        const std::uint16_t *result = out + late;
        if (lb <= rows) {
            run(da + lead, db, acc, places, false, out);
        } else {
            std::fill_n(acc, lb + reach, 0);
            for (int j = 0; j < lb; j += rows) {
                run(da + lead, db + j, acc + j, places, j > 0, out);
                std::copy(out + late, out + late + places, acc + j);
            }
            result = acc;
        }
        // The last row leaves its carry, when there is one, in the place after its digit
        // products.
        const int k = la + lb - (result[la + lb - 1] == 0 ? 1 : 0);
        characters(result, k, product);
        product[k] = '\0';
        return true;
    }

    // Returns how far up lane k of a time step's sums holds its row's sum.
    static constexpr int lifted(int k) {
        return lift * static_cast<int>(fields == 2 && k % 2 == upper);
    }

    // Returns the products of the lanes of x and y, all below 2^16, formed in 16-bit lanes,
    // which every vector unit multiplies in one instruction; the upper halves of the lanes
    // of x are 0, so theirs stay 0 whatever the byte order.
    [[gnu::always_inline]] static inline vec small(const vec &x, const vec &y) {
        return as<vec>(as<narrow>(x) * as<narrow>(y));
    }

    // Returns the time steps that the chains run for rows over places positions: until the
    // last row has left them, in whole blocks.
    static constexpr int steps(int places) {
        return (places + (rows - 1) * behind + block - 1) / block * block;
    }

    // Characters that characters converts at a time: 16 where the processor reverses 16
    // bytes in one shuffle, and in x86's baseline kernel as many as its vectors hold rows,
    // which keeps SSE2, with no byte shuffle, off a long reversal.
#if defined(__x86_64__) || defined(__i386__)
    static constexpr int letters = w == 1 ? lanes : 16;
    // x86's 16-byte kernel converts digits and characters through 16-bit lanes, which SSE2
    // reverses in three shuffles, where it has none for bytes.
    static constexpr bool by_halfwords = paired;
#else
    static constexpr int letters = 16;
    static constexpr bool by_halfwords = false;
#endif
    using octet8 = typename vector_of<std::uint8_t, 8>::type;
    using halfword8 = typename vector_of<std::uint16_t, 16>::type;
    using chars = typename vector_of<std::uint8_t, letters>::type;

    // Writes the digit values of the first len characters of text to d, least significant
    // first; returns whether they were all digits. Outside x86's 16-byte kernel, plain
    // loops, which the compilers vectorize, widening included, better than explicit vectors
    // of bytes widened twice: `stretch` characters at a time, text and d declared apart, so
    // that GCC's cheapest vectorizing, that of -O2, needs neither a count check nor an
    // overlap check.
    template <class T>
    [[gnu::always_inline]] static inline bool digits(const char *__restrict text, int len,
                                                     T *__restrict d) {
        constexpr int stretch = 64;
        unsigned bad = 0;
        int i = 0;
        if constexpr (by_halfwords && std::is_same_v<T, std::uint16_t>) {
            // 16 characters at a time: each 8 widened to 16-bit lanes, then reversed.
            constexpr int group = 8, whole = 2 * group;
            halfword8 wrong{};
            for (; i + whole <= len; i += whole) {
                const halfword8 lo = digit_values(load<octet8>(text + len - i - whole));
                const halfword8 hi = digit_values(load<octet8>(text + len - i - group));
                wrong |= as<halfword8>(lo > 9) | as<halfword8>(hi > 9);
                store(d + i, reversed(hi));
                store(d + i + group, reversed(lo));
            }
            for (int k = 0; k < group; ++k) bad |= wrong[k];
        }
        for (; i + stretch <= len; i += stretch) {
            const char *c = text + len - i - stretch;
            // Kept a loop, which the compilers vectorize well, not unrolled into single
            // steps, which they turn into poorer shuffles; in bytes, so that the vectors
            // compare 16 characters at a time, not 4.
            std::uint8_t wrong = 0;
#pragma GCC unroll 1
            for (int k = 0; k < stretch; ++k) {
                const auto v = static_cast<std::uint8_t>(c[stretch - 1 - k] - '0');
                d[i + k] = v;
                wrong |= static_cast<std::uint8_t>(v > 9 ? 1 : 0);
            }
            bad |= wrong;
        }
        for (; i < len; ++i) {
            const unsigned v =
                static_cast<unsigned char>(text[len - 1 - i]) - static_cast<unsigned>('0');
            d[i] = static_cast<T>(v);
            bad |= v > 9 ? 1 : 0;
        }
        return bad == 0;
    }

    // Returns the 8 lanes of v in reverse order, in steps that SSE2 has, where GCC takes a
    // reversal of 16-bit lanes apart lane by lane: each pair of lanes swapped by rotating
    // the 32-bit lanes by 16 bits, which swaps their halves whatever the byte order, then the
    // 32-bit lanes reversed.
    [[gnu::always_inline]] static inline halfword8 reversed(const halfword8 &v) {
        const vec q = as<vec>(v);
        const vec swapped = q << 16 | q >> 16;
        return as<halfword8>(shuffle<vec, 3, 2, 1, 0>(swapped, swapped));
    }

    // Returns the digit values of the characters c, in 16-bit lanes; those of other
    // characters lie above 9.
    [[gnu::always_inline]] static inline halfword8 digit_values(const octet8 &c) {
        return __builtin_convertvector(c, halfword8) - '0';
    }

    // Writes the len digits of d, least significant first, to text as characters, the most
    // significant first, `letters` at a time.
    [[gnu::always_inline]] static inline void characters(const std::uint16_t *d, int len,
                                                         char *text) {
        using wide = typename vector_of<std::uint16_t, 2 * letters>::type;
        int p = 0;
        if constexpr (by_halfwords) {
            // 8 at a time: reversed in 16-bit lanes, then narrowed.
            for (; p + 8 <= len; p += 8) {
                const halfword8 v = reversed(load<halfword8>(d + len - p - 8));
                store(text + p, __builtin_convertvector(v, octet8) + '0');
            }
        }
        for (; p + letters <= len; p += letters) {
            const chars c = __builtin_convertvector(load<wide>(d + len - p - letters), chars) + '0';
            store(text + p, reverse(c, std::make_index_sequence<letters>()));
        }
        for (; p < len; ++p) text[p] = static_cast<char>(d[len - 1 - p] + '0');
    }

    // Returns in v[m] the first operand digits that the rows of the time steps t + m * w to
    // t + m * w + w - 1 multiply: row k takes digit t - k * (behind + 1) of d, which has
    // `lead` zeros before digit 0 and zeros after the last.
    [[gnu::always_inline]] static inline void stagger(const std::uint32_t *d, int t,
                                                      vec (&v)[rows]) {
        const auto zip = std::make_index_sequence<lanes>();
        constexpr std::ptrdiff_t gap = behind + 1;
        const auto r0 = load<vec>(d + t), r1 = load<vec>(d + t - gap);
        const auto r2 = load<vec>(d + t - 2 * gap), r3 = load<vec>(d + t - 3 * gap);
        const vec lo01 = interleave<1, 0>(r0, r1, zip), hi01 = interleave<1, 1>(r0, r1, zip);
        const vec lo23 = interleave<1, 0>(r2, r3, zip), hi23 = interleave<1, 1>(r2, r3, zip);
        v[0] = interleave<2, 0>(lo01, lo23, zip);
        v[1] = interleave<2, 1>(lo01, lo23, zip);
        v[2] = interleave<2, 0>(hi01, hi23, zip);
        v[3] = interleave<2, 1>(hi01, hi23, zip);
    }

    // Returns the lane of x, or y after it, that lane i of their interleave takes.
    static constexpr std::size_t from(std::size_t i, std::size_t n, std::size_t h) {
        constexpr auto all = static_cast<std::size_t>(lanes);
        return i / n % 2 * all + h * all / 2 + i / (2 * n) * n + i % n;
    }

    // Returns runs of n lanes from the lower (h = 0) or upper (h = 1) halves of x and y in
    // turn: x's first, y's first, x's second and so on.
    template <int n, int h, std::size_t... i>
    [[gnu::always_inline]] static inline vec interleave(const vec &x, const vec &y,
                                                        std::index_sequence<i...> /*lanes*/) {
        return shuffle<vec, from(i, n, h)...>(x, y);
    }

    // Returns the lanes of v in reverse order.
    template <class V, std::size_t... i>
    [[gnu::always_inline]] static inline V reverse(const V &v,
                                                   std::index_sequence<i...> /*lanes*/) {
        return shuffle<V, (sizeof...(i) - 1 - i)...>(v, v);
    }

    // What the vector passes of a group apply to every time step, lane by lane.
    struct lanes_of {
        vec dv;        // the rows' digits of the multiplier
        vec inner;     // all ones but for row 0, whose entries come from the accumulator
        vec down;      // how far up the sums read one lane early sit
        vec up;        // how far up the sums of each lane sit
        narrow dv2;    // dv for two time steps in 16-bit lanes
        narrow inner2; // inner for two time steps in 16-bit lanes
    };

    // Adds the rows of multiplier digits d[0] to d[rows - 1] over the first operand digits da
    // to the entries of the accumulator acc, positions 0 to places - 1, or to zeros when not
    // `added`; writes the digits of position p to out at index p + late.
    [[gnu::always_inline]] static inline void run(const digit_type *da, const std::uint16_t *d,
                                                  std::uint16_t *acc, int places, bool added,
                                                  std::uint16_t *out) {
        static std::uint32_t sums[sums_cap]; // static, as multiply's arrays are
        // Before time step 0 the rows' sums are those of zeros, with no carry.
        std::uint32_t zeros[lanes];
        for (int i = 0; i < lanes; ++i) zeros[i] = encode(0) << lifted(i % rows);
        static_assert(before % w == 0, "whole vectors of sums before step 0");
        for (int i = 0; i < rows * before; i += lanes) store(sums + i, load<vec>(zeros));
        std::uint32_t *c = sums + stride * before;
        std::uint32_t dv[lanes], inner[lanes], down[lanes], up[lanes];
        for (int i = 0; i < lanes; ++i) {
            dv[i] = d[i % rows];
            inner[i] = i % rows == 0 ? 0 : ~0U;
            down[i] = lifted((i + rows - 1) % rows);
            up[i] = lifted(i % rows);
        }
        std::uint16_t dv2[2 * lanes], inner2[2 * lanes];
        for (int i = 0; i < 2 * lanes; ++i) {
            dv2[i] = d[i % rows];
            inner2[i] = i % rows == 0 ? 0 : 0xffff;
        }
        const lanes_of g{load<vec>(dv), load<vec>(inner),  load<vec>(down),
                         load<vec>(up), load<narrow>(dv2), load<narrow>(inner2)};
        const int span = steps(places);
        word s[registers] = {};
        for (int t = 0; t < ahead * block; t += block)
            pass<false>(added, c, t, da, acc, g, out, c, s);
        for (int t = 0; t < span; t += block)
            pass<true>(added, c, t + ahead * block, da, acc, g, out, c + stride * t, s);
        // The last row's sums of the final steps are taken in `behind` steps later.
        for (int t = span + ahead * block; t <= span + behind; t += block)
            pass<false>(added, c, t, da, acc, g, out, c, s);
    }

    // Runs prepare on the block of time steps from t, with the accumulator's entries when
    // `added`, and, when `chained`, the chains through the block at links. A function of the
    // kernel, not a lambda, so that it is inlined into the function built for the kernel's
    // vectors, whose instructions a lambda would not share.
    template <bool chained>
    [[gnu::always_inline]] static inline void
    pass(bool added, std::uint32_t *c, int t, const digit_type *da, const std::uint16_t *acc,
         const lanes_of &g, std::uint16_t *out, std::uint32_t *links, word (&s)[registers]) {
        if constexpr (paired) {
            if (added)
                prepare2<true, chained>(c, t, da, acc, g, out, links, s);
            else
                prepare2<false, chained>(c, t, da, acc, g, out, links, s);
        } else {
            if constexpr (chained) loop(links, s);
            if (added)
                prepare<true>(c, t, da, acc, g, out);
            else
                prepare<false>(c, t, da, acc, g, out);
        }
    }

    // Keeps x in a general register, in the kernels where that was measured to pay: an empty
    // instruction that takes and gives x in one. Clang would otherwise pack two registers'
    // chains into one vector register, whose adds and shifts take longer on the chain's
    // path: its AVX-512 kernel took 1.17 times as long so, and GCC's 16-byte kernel, its
    // steps written out, 1.2 times on llvm-mca's Neoverse N1 model and 1.8 on V1. In the
    // AVX2 kernel the pinned chains ran some 7% slower with either compiler, so the
    // compilers choose there.
    [[gnu::always_inline]] static inline void general(word &x) {
        if constexpr (w != 2) asm("" : "+r"(x));
    }

    // Runs the chains through the block at c, as chain<0, block> does, for the wide kernels:
    // a loop unrolled by pragma, where GCC at -O2 keeps each register's chain apart. Written
    // out as chain is, GCC 12 at -O2 packs the AVX2 kernel's two registers into one vector
    // register, which llvm-mca's Zen 4 model put at 1.44 times the cycles.
    [[gnu::always_inline]] static inline void loop(std::uint32_t *c, word (&s)[registers]) {
#pragma GCC unroll 16
        for (int i = 0; i < block; ++i)
#pragma GCC unroll 4
            for (int r = 0; r < registers; ++r) {
                const word carry = (fields == 2 && i % period == 0 ? s[r] & held : s[r]) >> shift;
                s[r] = load<word>(c + stride * i + std::ptrdiff_t{fields} * r) + carry;
                general(s[r]);
                store(c + stride * i + std::ptrdiff_t{fields} * r, s[r]);
            }
    }

    // Runs the chains through the time steps from..to - 1 of the block at c: each row adds
    // its carry to the encoded x and keeps the sum in place of it. Written out step by step
    // and register by register, whatever a compiler would unroll, so that which steps clear
    // the fields is known at each.
    template <int from, int to>
    [[gnu::always_inline]] static inline void chain(std::uint32_t *c, word (&s)[registers]) {
        links<from>(c, s, std::make_integer_sequence<int, to - from>());
    }

    // Runs the steps from + i of the chains, as chain does.
    template <int from, int... i>
    [[gnu::always_inline]] static inline void links(std::uint32_t *c, word (&s)[registers],
                                                    std::integer_sequence<int, i...> /*steps*/) {
        (link<from + i>(c, s, std::make_integer_sequence<int, registers>()), ...);
    }

    // Runs step i of the chains in the registers r, as chain does.
    template <int i, int... r>
    [[gnu::always_inline]] static inline void link(std::uint32_t *c, word (&s)[registers],
                                                   std::integer_sequence<int, r...> /*registers*/) {
        constexpr bool clear = fields == 2 && i % period == 0;
        ((s[r] = load<word>(c + stride * i + std::ptrdiff_t{fields} * r) +
                 ((clear ? s[r] & held : s[r]) >> shift),
          general(s[r]), store(c + stride * i + std::ptrdiff_t{fields} * r, s[r])),
         ...);
    }

    // prepare for the 16-byte kernel, two time steps to a vector of 16-bit lanes; runs the
    // chains through the block at links too when `chained`, a step of them after each
    // vector of the pass. All of the pass's sums are read before any is written: the
    // compilers cannot tell that the sums a pass writes lie past those it reads, and an
    // in-order core would wait for each store before the next load. The chains' steps
    // between the pass's let a core whose window the chains would fill run both at once.
    template <bool added, bool chained>
    [[gnu::always_inline]] static inline void
    prepare2(std::uint32_t *c, int t, const std::uint16_t *da, const std::uint16_t *acc,
             const lanes_of &g, std::uint16_t *out, std::uint32_t *links, word (&s)[registers]) {
        narrow f[pairs], a[pairs], dg[pairs];
        // Read one lane early, the sums give row k the digits that row k - 1 made at the
        // same place, and lane 0 the last row's digit of the step before.
#pragma GCC unroll 8
        for (int j = 0; j < pairs; ++j) {
            const std::uint32_t *at = c + stride * (t + 2 * j - behind) - 1;
            f[j] = __builtin_convertvector(load<twice>(at), narrow) & low;
        }
        stagger2(da, t, a);
        stagger2(da, t + pairs, a + pairs / 2);
        forms2<added, chained>(c, t, acc, g, f, a, dg, links, s,
                               std::make_integer_sequence<int, pairs>());
        // Lanes 0 and 4 of each vector hold the last row's digits of its two steps.
        if constexpr (by_halfwords) {
            // x86, little-endian, has no shuffle of 16-bit lanes across a vector: the 32-bit
            // lanes 0 and 2 of each vector, cleared but for their low halves, where lanes 0 and
            // 4 lie, are gathered by 32-bit shuffles and packed.
            constexpr std::uint32_t halfword = 0xffff;
#pragma GCC unroll 2
            for (int j = 0; j < pairs; j += 4) {
                const vec q0 = shuffle<vec, 0, 2, 4, 6>(as<vec>(dg[j]) & halfword,
                                                        as<vec>(dg[j + 1]) & halfword);
                const vec q1 = shuffle<vec, 0, 2, 4, 6>(as<vec>(dg[j + 2]) & halfword,
                                                        as<vec>(dg[j + 3]) & halfword);
                const int p = t + 2 * j;
                store(out + p, __builtin_convertvector(
                                   (shuffle<twice, 0, 1, 2, 3, 4, 5, 6, 7>(q0, q1)), narrow));
            }
            return;
        }
#pragma GCC unroll 4
        for (int j = 0; j < pairs; j += 2) {
            const narrow heads = shuffle<narrow, 0, 4, 8, 12, 0, 4, 8, 12>(dg[j], dg[j + 1]);
            const int p = t + 2 * j;
            store(out + p, as<halves>(heads).lower);
        }
    }

    // Forms the encoded x of the vectors j of prepare2's pass, from the digits dg it keeps of
    // the sums f and the first operand digits a, and runs the chains' two steps after each
    // when `chained`: written out vector by vector, so that each step's place in the chains
    // is known whatever a compiler would unroll.
    template <bool added, bool chained, int... j>
    [[gnu::always_inline]] static inline void
    forms2(std::uint32_t *c, int t, const std::uint16_t *acc, const lanes_of &g, const narrow *f,
           const narrow *a, narrow *dg, std::uint32_t *links, word (&s)[registers],
           std::integer_sequence<int, j...> /*vectors*/) {
        (form2<added, chained, j>(c, t + 2 * j, acc, g, f[j], a[j], dg[j], links, s), ...);
    }

    // Forms the encoded x of vector j of prepare2's pass, for the time steps p and p + 1, as
    // forms2 does.
    template <bool added, bool chained, int j>
    [[gnu::always_inline]] static inline void
    form2(std::uint32_t *c, int p, const std::uint16_t *acc, const lanes_of &g, const narrow &f,
          const narrow &a, narrow &dg, std::uint32_t *links, word (&s)[registers]) {
        dg = digits_of2(f);
        narrow x = (dg & g.inner2) + a * g.dv2 + entry2<added>(acc + p);
        // enc(x) = x + bias * (x / 10 + 1), the quotient plus one formed at once, for one
        // multiply-accumulate and a shift where the vector unit has it.
        const narrow q1 = (x * tenth + (1U << tenth_shift)) >> tenth_shift;
        x += q1 * bias;
        store(c + stride * p, __builtin_convertvector(x, twice));
        if constexpr (chained) chain<2 * j, 2 * j + 2>(links, s);
    }

    // Returns in v[m] the first operand digits that the rows of the time steps t + 2 * m
    // and t + 2 * m + 1 multiply, for m from 0 to 3, as stagger does.
    [[gnu::always_inline]] static inline void stagger2(const std::uint16_t *d, int t, narrow *v) {
        constexpr std::ptrdiff_t gap = behind + 1;
        const auto r0 = load<narrow>(d + t), r1 = load<narrow>(d + t - gap);
        const auto r2 = load<narrow>(d + t - 2 * gap), r3 = load<narrow>(d + t - 3 * gap);
        // Rows 0 and 1, then 2 and 3, step by step; then the pairs of rows, two steps at a
        // time, as 32-bit lanes, which keeps each pair in its order whatever the byte order.
        const vec z01 = as<vec>(shuffle<narrow, 0, 8, 1, 9, 2, 10, 3, 11>(r0, r1));
        const vec y01 = as<vec>(shuffle<narrow, 4, 12, 5, 13, 6, 14, 7, 15>(r0, r1));
        const vec z23 = as<vec>(shuffle<narrow, 0, 8, 1, 9, 2, 10, 3, 11>(r2, r3));
        const vec y23 = as<vec>(shuffle<narrow, 4, 12, 5, 13, 6, 14, 7, 15>(r2, r3));
        v[0] = as<narrow>(shuffle<vec, 0, 4, 1, 5>(z01, z23));
        v[1] = as<narrow>(shuffle<vec, 2, 6, 3, 7>(z01, z23));
        v[2] = as<narrow>(shuffle<vec, 0, 4, 1, 5>(y01, y23));
        v[3] = as<narrow>(shuffle<vec, 2, 6, 3, 7>(y01, y23));
    }

    // Returns digits_of for 16-bit lanes.
    [[gnu::always_inline]] static inline narrow digits_of2(const narrow &f) {
#if defined(__x86_64__) || defined(__i386__)
        using signs2 = typename vector_of<std::int16_t, 4 * lanes>::type;
        return f - (as<narrow>(as<signs2>(f) >= static_cast<std::int16_t>(bias)) & bias);
#else
        const narrow lowered = f - bias;
#if __has_builtin(__builtin_elementwise_min)
        // Clang would compare and select here too, as in digits_of.
        return __builtin_elementwise_min(lowered, f);
#else
        return lowered < f ? lowered : f;
#endif
#endif
    }

    // Returns the accumulator's entries for row 0 of the two time steps at acc, in lanes 0
    // and 4, when `added`, and otherwise zeros.
    template <bool added>
    [[gnu::always_inline]] static inline narrow entry2(const std::uint16_t *acc) {
        if constexpr (added)
            return shuffle<narrow, 0, 8, 8, 8, 1, 8, 8, 8>(load<narrow>(acc), narrow{});
        else
            return narrow{};
    }

    // Forms the encoded x of each row for the block of time steps from t, in the sums at c,
    // from the sums that the rows left `behind` steps earlier; writes the last row's digits of
    // those sums to out, the digit of place p at index p + late.
    template <bool added>
    [[gnu::always_inline]] static inline void
    prepare(std::uint32_t *c, int t, const std::uint32_t *da, const std::uint16_t *acc,
            const lanes_of &g, std::uint16_t *out) {
        // Unrolled whole, so that the rows' vectors stay in registers.
#pragma GCC unroll 16
        for (int u = t; u < t + block; u += lanes) {
            vec a[rows], dg[rows];
            stagger(da, u, a);
#pragma GCC unroll 4
            for (int m = 0; m < rows; ++m) {
                const int p = u + m * w;
                // Read one lane early, the sums give row k the digits that row k - 1 made at
                // the same place, and lane 0 the last row's digit of the step before.
                const vec f =
                    shifted<false>(load<vec>(c + stride * (p - behind) - 1), g.down) & low;
                dg[m] = digits_of(f);
                const vec x = (dg[m] & g.inner) + small(a[m], g.dv) + entry<added>(acc + p);
                const vec q = small(x, vec{} + tenth) >> tenth_shift;
                store(c + stride * p, shifted<true>(x + small(q, vec{} + bias) + bias, g.up));
            }
            const auto pick = std::make_index_sequence<lanes>();
            store(out + u, __builtin_convertvector(join(firsts(dg[0], dg[1], pick),
                                                        firsts(dg[2], dg[3], pick),
                                                        std::make_index_sequence<lanes>()),
                                                   half));
        }
    }

    // Returns v with each lane shifted up, or down when not `up`, by as many bits as the same
    // lane of by; v itself in a kernel without lift.
    template <bool up>
    [[gnu::always_inline]] static inline vec shifted(const vec &v, const vec &by) {
        if constexpr (lift == 0)
            return v;
        else if constexpr (up)
            return v << by;
        else
            return v >> by;
    }

    // Returns the digits that the low fields f of sums keep: f less the bias, or, for a field
    // that passed 10 and so lost 32, f itself. The lesser of f and f - bias, unsigned, is
    // that digit; x86's 16-byte vectors (SSE2) have no unsigned minimum of 32-bit lanes and
    // compare instead.
    [[gnu::always_inline]] static inline vec digits_of(const vec &f) {
#if defined(__x86_64__) || defined(__i386__)
        constexpr bool compare = w == 1;
#else
        constexpr bool compare = false;
#endif
        if constexpr (compare) {
            return f - (as<vec>(as<signs>(f) >= static_cast<int>(bias)) & bias);
        } else {
            const vec lowered = f - bias;
#if __has_builtin(__builtin_elementwise_min)
            // Clang would see through the select below to a compare of f with the bias and
            // a blend, one instruction more than the minimum.
            return __builtin_elementwise_min(lowered, f);
#else
            return lowered < f ? lowered : f;
#endif
        }
    }

    // Returns the accumulator's entries for row 0 of the w time steps at acc, in lane 0 of
    // each, when `added`, and otherwise zeros.
    template <bool added> [[gnu::always_inline]] static inline vec entry(const std::uint16_t *acc) {
        if constexpr (added)
            return spread(__builtin_convertvector(load<entries>(acc), part),
                          std::make_index_sequence<lanes>());
        else
            return vec{};
    }

    // Returns lane 0 of each step in x, then in y, in the lower half of the lanes; the upper
    // half repeats them.
    template <std::size_t... i>
    [[gnu::always_inline]] static inline vec firsts(const vec &x, const vec &y,
                                                    std::index_sequence<i...> /*lanes*/) {
        constexpr std::size_t n = std::size_t{2} * w;
        return shuffle<vec, (i % n < w ? rows * (i % n) : lanes + rows * (i % n - w))...>(x, y);
    }

    // Returns the lower half of the lanes of x, then that of y.
    template <std::size_t... i>
    [[gnu::always_inline]] static inline vec join(const vec &x, const vec &y,
                                                  std::index_sequence<i...> /*lanes*/) {
        constexpr std::size_t n = lanes / 2;
        return shuffle<vec, (i < n ? i : lanes + i - n)...>(x, y);
    }

    // Returns the steps of v in lane 0 of each, with zeros in the other lanes.
    template <std::size_t... i>
    [[gnu::always_inline]] static inline vec spread(const part &v,
                                                    std::index_sequence<i...> /*lanes*/) {
        return shuffle<vec, (i % rows == 0 ? i / rows : w)...>(v, part{});
    }
};

} // namespace multiplier
