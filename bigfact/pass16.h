// The multiplier's vector pass in 16-bit lanes, for 16-byte vectors, two time steps to a
// vector, with the carry chains run between its vectors. kernel.h describes what a pass does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "chains.h"
#include "encoding.h"
#include "text.h"
#include "vectors.h"

namespace multiplier {

using u16x4 = vector_of<std::uint16_t, 8>::type;
using u16x8 = vector_of<std::uint16_t, 16>::type;
using s16x8 = vector_of<std::int16_t, 16>::type;
using u32x4 = vector_of<std::uint32_t, 16>::type;
using u32x8 = vector_of<std::uint32_t, 32>::type;
constexpr int pass16_vectors = block_steps / 2; // vectors of two time steps in a block

// The steps of the pass that differ by vector unit: those written for SSE2, which has neither
// an unsigned minimum of 16-bit lanes nor a shuffle of them across a vector, and those of
// every other unit.
struct sse2_steps {
    using text = halfword_text;

    // Returns the digits that the fields f of sums keep, their bits below the carry: f less
    // the bias, or, for a field that passed 10 and so lost 32, f itself.
    [[gnu::always_inline]] static inline u16x8 remainders(const u16x8 &f) {
        return f - (as<u16x8>(as<s16x8>(f) >= static_cast<std::int16_t>(bias)) & bias);
    }

    // Writes the last row's digits of the steps of the vectors dg, lanes 0 and 4 of each, to
    // harvest from index t on: the 32-bit lanes 0 and 2 of each vector, cleared but for their
    // low halves, where lanes 0 and 4 lie (x86 is little-endian), gathered by 32-bit shuffles
    // and packed.
    [[gnu::always_inline]] static inline void harvest_digits(const u16x8 *dg, int t,
                                                             std::uint16_t *harvest) {
        constexpr std::uint32_t halfword = 0xffff;
#pragma GCC unroll 2
        for (int j = 0; j < pass16_vectors; j += 4) {
            const u32x4 q0 = shuffle<u32x4, 0, 2, 4, 6>(as<u32x4>(dg[j]) & halfword,
                                                        as<u32x4>(dg[j + 1]) & halfword);
            const u32x4 q1 = shuffle<u32x4, 0, 2, 4, 6>(as<u32x4>(dg[j + 2]) & halfword,
                                                        as<u32x4>(dg[j + 3]) & halfword);
            const int p = t + 2 * j;
            store(harvest + p,
                  __builtin_convertvector((shuffle<u32x8, 0, 1, 2, 3, 4, 5, 6, 7>(q0, q1)), u16x8));
        }
    }
};

struct portable_steps {
    using text = byte_text<16>;
    // The lanes of a vector, as two halves.
    struct halves {
        u16x4 lower, upper;
    };

    // Returns the digits that the fields f of sums keep, as sse2_steps::remainders does.
    [[gnu::always_inline]] static inline u16x8 remainders(const u16x8 &f) {
        return remainders_of(f);
    }

    // Writes the last row's digits of the steps of the vectors dg, lanes 0 and 4 of each, to
    // harvest from index t on.
    [[gnu::always_inline]] static inline void harvest_digits(const u16x8 *dg, int t,
                                                             std::uint16_t *harvest) {
#pragma GCC unroll 4
        for (int j = 0; j < pass16_vectors; j += 2) {
            const u16x8 heads = shuffle<u16x8, 0, 4, 8, 12, 0, 4, 8, 12>(dg[j], dg[j + 1]);
            const int p = t + 2 * j;
            store(harvest + p, as<halves>(heads).lower);
        }
    }
};

#if defined(__x86_64__) || defined(__i386__)
using pass16_steps = sse2_steps;
#else
using pass16_steps = portable_steps;
#endif

// The pass in 16-bit lanes: x, at most 90, and its encoding, below 2^9, fit, so the sums are
// narrowed as they are read and widened as they are written, and the chains read them in
// 32-bit fields. Half the vector work of a pass in 32-bit lanes, and multiply-accumulate
// where the vector unit has it. The first operand's digits are 16-bit too.
struct pass16 {
    static constexpr int steps_per_vector = 1; // of 32-bit sums
    using digit = std::uint16_t;
    using text = pass16_steps::text;
    using chain = chains<0, true>;

    // What the pass applies to every time step, lane by lane, for two time steps.
    struct constants {
        u16x8 row_digits; // the rows' digits of the multiplier
        u16x8 above_row0; // all ones but for row 0, whose entries come from the accumulator
    };

    // Returns the constants for the multiplier digits d[0] to d[rows - 1].
    static constants constants_for(const std::uint16_t *d) {
        std::uint16_t row_digits[2 * rows], above_row0[2 * rows];
        for (int i = 0; i < 2 * rows; ++i) {
            row_digits[i] = d[i % rows];
            above_row0[i] = i % rows == 0 ? 0 : 0xffff;
        }
        return {load<u16x8>(row_digits), load<u16x8>(above_row0)};
    }

    // The pass over the block from t, as kernel.h describes it, with a step of the chains
    // after each vector when `chained`. All of the pass's sums are read before any is written:
    // the compilers cannot tell that the sums a pass writes lie past those it reads, and an
    // in-order core would wait for each store before the next load. The chains' steps between
    // the pass's let a core whose window the chains would fill run both at once.
    template <bool chained>
    [[gnu::always_inline]] static inline void
    form_block(bool added, std::uint32_t *c, int t, const std::uint16_t *da,
               const std::uint16_t *acc, const constants &g, std::uint16_t *harvest,
               std::uint32_t *links, reg (&s)[registers]) {
        if (added)
            form_vectors<true, chained>(c, t, da, acc, g, harvest, links, s);
        else
            form_vectors<false, chained>(c, t, da, acc, g, harvest, links, s);
    }

    // The vectors of the pass over the block from t, as form_block forms them.
    template <bool added, bool chained>
    [[gnu::always_inline]] static inline void
    form_vectors(std::uint32_t *c, int t, const std::uint16_t *da, const std::uint16_t *acc,
                 const constants &g, std::uint16_t *harvest, std::uint32_t *links,
                 reg (&s)[registers]) {
        u16x8 f[pass16_vectors], a[pass16_vectors], dg[pass16_vectors];
        // Read one lane early, the sums give row k the digits that row k - 1 made at the same
        // place, and lane 0 the last row's digit of the step before.
#pragma GCC unroll 8
        for (int j = 0; j < pass16_vectors; ++j) {
            const std::uint32_t *at = c + stride * (t + 2 * j - lag_steps) - 1;
            f[j] = __builtin_convertvector(load<u32x8>(at), u16x8) & remainder_mask;
        }
        stagger(da, t, a);
        stagger(da, t + pass16_vectors, a + pass16_vectors / 2);
        forms<added, chained>(c, t, acc, g, f, a, dg, links, s,
                              std::make_integer_sequence<int, pass16_vectors>());
        pass16_steps::harvest_digits(dg, t, harvest);
    }

    // Forms the encoded x of the vectors j of the pass from t, from the digits dg it keeps of
    // the sums f and the first operand digits a, and runs the chains' two steps after each
    // when `chained`: written out vector by vector, so that each step's place in the chains
    // is known whatever a compiler would unroll.
    template <bool added, bool chained, int... j>
    [[gnu::always_inline]] static inline void
    forms(std::uint32_t *c, int t, const std::uint16_t *acc, const constants &g, const u16x8 *f,
          const u16x8 *a, u16x8 *dg, std::uint32_t *links, reg (&s)[registers],
          std::integer_sequence<int, j...> /*vectors*/) {
        (form<added, chained, j>(c, t + 2 * j, acc, g, f[j], a[j], dg[j], links, s), ...);
    }

    // Forms the encoded x of vector j of the pass, for the time steps p and p + 1, as forms
    // does.
    template <bool added, bool chained, int j>
    [[gnu::always_inline]] static inline void
    form(std::uint32_t *c, int p, const std::uint16_t *acc, const constants &g, const u16x8 &f,
         const u16x8 &a, u16x8 &dg, std::uint32_t *links, reg (&s)[registers]) {
        dg = pass16_steps::remainders(f);
        u16x8 x = (dg & g.above_row0) + a * g.row_digits + entries<added>(acc + p);
        // enc(x) = x + bias * (x / 10 + 1), the quotient plus one formed at once, for one
        // multiply-accumulate and a shift where the vector unit has it.
        constexpr auto one = static_cast<std::uint16_t>(1U << tenth_shift);
        const u16x8 q1 = (x * tenth + one) >> tenth_shift;
        x += q1 * bias;
        store(c + stride * p, __builtin_convertvector(x, u32x8));
        if constexpr (chained) chain::advance<2 * j, 2 * j + 2>(links, s);
    }

    // Returns in v[m] the first operand digits that the rows of the time steps t + 2 * m and
    // t + 2 * m + 1 multiply, for m from 0 to 3: row k takes digit t - k * (lag_steps + 1) of
    // d, which has `pad_digits` zeros before digit 0 and zeros after the last.
    [[gnu::always_inline]] static inline void stagger(const std::uint16_t *d, int t, u16x8 *v) {
        constexpr std::ptrdiff_t gap = lag_steps + 1;
        const auto r0 = load<u16x8>(d + t), r1 = load<u16x8>(d + t - gap);
        const auto r2 = load<u16x8>(d + t - 2 * gap), r3 = load<u16x8>(d + t - 3 * gap);
        // Rows 0 and 1, then 2 and 3, step by step; then the pairs of rows, two steps at a
        // time, as 32-bit lanes, which keeps each pair in its order whatever the byte order.
        const u32x4 z01 = as<u32x4>(shuffle<u16x8, 0, 8, 1, 9, 2, 10, 3, 11>(r0, r1));
        const u32x4 y01 = as<u32x4>(shuffle<u16x8, 4, 12, 5, 13, 6, 14, 7, 15>(r0, r1));
        const u32x4 z23 = as<u32x4>(shuffle<u16x8, 0, 8, 1, 9, 2, 10, 3, 11>(r2, r3));
        const u32x4 y23 = as<u32x4>(shuffle<u16x8, 4, 12, 5, 13, 6, 14, 7, 15>(r2, r3));
        v[0] = as<u16x8>(shuffle<u32x4, 0, 4, 1, 5>(z01, z23));
        v[1] = as<u16x8>(shuffle<u32x4, 2, 6, 3, 7>(z01, z23));
        v[2] = as<u16x8>(shuffle<u32x4, 0, 4, 1, 5>(y01, y23));
        v[3] = as<u16x8>(shuffle<u32x4, 2, 6, 3, 7>(y01, y23));
    }

    // Returns the accumulator's entries for row 0 of the two time steps at acc, in lanes 0
    // and 4, when `added`, and otherwise zeros.
    template <bool added>
    [[gnu::always_inline]] static inline u16x8 entries(const std::uint16_t *acc) {
        if constexpr (added)
            return shuffle<u16x8, 0, 8, 8, 8, 1, 8, 8, 8>(load<u16x8>(acc), u16x8{});
        else
            return u16x8{};
    }
};

} // namespace multiplier
