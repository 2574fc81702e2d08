// The multiplier's vector pass in 32-bit lanes, for vectors of w time steps (32 bytes for
// AVX2, 64 for AVX-512), after which the carry chains run. kernel.h describes what a pass does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "chains.h"
#include "encoding.h"
#include "text.h"
#include "vectors.h"

namespace multiplier {

// The pass in 32-bit lanes, w time steps to a vector. Where registers hold 64 bits, the upper
// row of each register sits 17 bits up in its field, so that the chains clear it every 8
// steps, not every 4. The chains are pinned to general registers in the 64-byte pass; in the
// 32-byte pass the compilers' own choice ran faster.
template <int w> struct pass32 {
    static constexpr int steps_per_vector = w;
    static constexpr int lift = fields == 2 ? 17 : 0; // bits
    using digit = std::uint32_t;
    using text = byte_text<16>;
    using chain = chains<lift, w != 2>;

    static constexpr int lanes = rows * w;
    using vec = typename vector_of<std::uint32_t, 4 * lanes>::type;    // the rows of w steps
    using narrow = typename vector_of<std::uint16_t, 4 * lanes>::type; // the same bytes
    using half = typename vector_of<std::uint16_t, 2 * lanes>::type;
    using part = typename vector_of<std::uint32_t, 4 * w>::type; // one row of w steps
    using entries_vec = typename vector_of<std::uint16_t, 2 * w>::type;

    // What the pass applies to every time step, lane by lane.
    struct constants {
        vec row_digits; // the rows' digits of the multiplier
        vec above_row0; // all ones but for row 0, whose entries come from the accumulator
        vec read_lift;  // bits up that the sums read one lane early sit
        vec write_lift; // bits up that the sums of each lane sit
    };

    // Returns the constants for the multiplier digits d[0] to d[rows - 1].
    static constants constants_for(const std::uint16_t *d) {
        std::uint32_t row_digits[lanes], above_row0[lanes], read_lift[lanes], write_lift[lanes];
        for (int i = 0; i < lanes; ++i) {
            row_digits[i] = d[i % rows];
            above_row0[i] = i % rows == 0 ? 0 : ~0U;
            read_lift[i] = chain::lifted((i + rows - 1) % rows);
            write_lift[i] = chain::lifted(i % rows);
        }
        return {load<vec>(row_digits), load<vec>(above_row0), load<vec>(read_lift),
                load<vec>(write_lift)};
    }

    // The pass over the block from t, as kernel.h describes it, after the chains through the
    // block at links when `chained`.
    template <bool chained>
    [[gnu::always_inline]] static inline void
    form_block(bool added, std::uint32_t *c, int t, const std::uint32_t *da,
               const std::uint16_t *acc, const constants &g, std::uint16_t *harvest,
               std::uint32_t *links, reg (&s)[registers]) {
        if constexpr (chained) chain::loop(links, s);
        if (added)
            form_vectors<true>(c, t, da, acc, g, harvest);
        else
            form_vectors<false>(c, t, da, acc, g, harvest);
    }

    // The vectors of the pass over the block from t, as form_block forms them.
    template <bool added>
    [[gnu::always_inline]] static inline void
    form_vectors(std::uint32_t *c, int t, const std::uint32_t *da, const std::uint16_t *acc,
                 const constants &g, std::uint16_t *harvest) {
        // Unrolled whole, so that the rows' vectors stay in registers.
#pragma GCC unroll 16
        for (int u = t; u < t + block_steps; u += lanes) {
            vec a[rows], dg[rows];
            stagger(da, u, a);
#pragma GCC unroll 4
            for (int m = 0; m < rows; ++m) {
                const int p = u + m * w;
                // Read one lane early, the sums give row k the digits that row k - 1 made at
                // the same place, and lane 0 the last row's digit of the step before.
                const vec f =
                    shifted<false>(load<vec>(c + stride * (p - lag_steps) - 1), g.read_lift) &
                    remainder_mask;
                dg[m] = remainders_of(f);
                const vec x =
                    (dg[m] & g.above_row0) + mul16(a[m], g.row_digits) + entries<added>(acc + p);
                const vec q = mul16(x, vec{} + tenth) >> tenth_shift;
                store(c + stride * p,
                      shifted<true>(x + mul16(q, vec{} + bias) + bias, g.write_lift));
            }
            const auto pick = std::make_index_sequence<lanes>();
            store(harvest + u,
                  __builtin_convertvector(join(heads(dg[0], dg[1], pick), heads(dg[2], dg[3], pick),
                                               std::make_index_sequence<lanes>()),
                                          half));
        }
    }

    // Returns the products of the lanes of x and y, all below 2^16, formed in 16-bit lanes,
    // which every vector unit multiplies in one instruction; the upper halves of the lanes of
    // x are 0, so theirs stay 0 whatever the byte order.
    [[gnu::always_inline]] static inline vec mul16(const vec &x, const vec &y) {
        return as<vec>(as<narrow>(x) * as<narrow>(y));
    }

    // Returns v with each lane shifted up, or down when not `up`, by as many bits as the same
    // lane of by; v itself without a lift.
    template <bool up>
    [[gnu::always_inline]] static inline vec shifted(const vec &v, const vec &by) {
        if constexpr (lift == 0)
            return v;
        else if constexpr (up)
            return v << by;
        else
            return v >> by;
    }

    // Returns the accumulator's entries for row 0 of the w time steps at acc, in lane 0 of
    // each, when `added`, and otherwise zeros.
    template <bool added>
    [[gnu::always_inline]] static inline vec entries(const std::uint16_t *acc) {
        if constexpr (added)
            return spread(__builtin_convertvector(load<entries_vec>(acc), part),
                          std::make_index_sequence<lanes>());
        else
            return vec{};
    }

    // Returns lane 0 of each step in x, then in y, in the lower half of the lanes; the upper
    // half repeats them.
    template <std::size_t... i>
    [[gnu::always_inline]] static inline vec heads(const vec &x, const vec &y,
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

    // Returns in v[m] the first operand digits that the rows of the time steps t + m * w to
    // t + m * w + w - 1 multiply: row k takes digit t - k * (lag_steps + 1) of d, which has
    // `pad_digits` zeros before digit 0 and zeros after the last.
    [[gnu::always_inline]] static inline void stagger(const std::uint32_t *d, int t,
                                                      vec (&v)[rows]) {
        const auto zip = std::make_index_sequence<lanes>();
        constexpr std::ptrdiff_t gap = lag_steps + 1;
        const auto r0 = load<vec>(d + t), r1 = load<vec>(d + t - gap);
        const auto r2 = load<vec>(d + t - 2 * gap), r3 = load<vec>(d + t - 3 * gap);
        const vec lo01 = interleave<1, 0>(r0, r1, zip), hi01 = interleave<1, 1>(r0, r1, zip);
        const vec lo23 = interleave<1, 0>(r2, r3, zip), hi23 = interleave<1, 1>(r2, r3, zip);
        v[0] = interleave<2, 0>(lo01, lo23, zip);
        v[1] = interleave<2, 1>(lo01, lo23, zip);
        v[2] = interleave<2, 0>(hi01, hi23, zip);
        v[3] = interleave<2, 1>(hi01, hi23, zip);
    }

    // Returns the lane of x, or of y after it, that lane i of their interleave takes.
    static constexpr std::size_t interleave_lane(std::size_t i, std::size_t n, std::size_t h) {
        constexpr auto all = static_cast<std::size_t>(lanes);
        return i / n % 2 * all + h * all / 2 + i / (2 * n) * n + i % n;
    }

    // Returns runs of n lanes from the lower (h = 0) or upper (h = 1) halves of x and y in
    // turn: x's first, y's first, x's second and so on.
    template <int n, int h, std::size_t... i>
    [[gnu::always_inline]] static inline vec interleave(const vec &x, const vec &y,
                                                        std::index_sequence<i...> /*lanes*/) {
        return shuffle<vec, interleave_lane(i, n, h)...>(x, y);
    }
};

} // namespace multiplier
