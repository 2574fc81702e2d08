// The driver of the multiplier's kernel: the long multiplication of two digit texts, four rows
// at a time, its time steps in blocks, the carry chains between the vector passes, and the
// harvest of the product's digits. The vector pass is the template parameter: a pass in
// 16-bit lanes (pass16.h) or one in 32-bit lanes (pass32.h). Only multipliers.cpp includes it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "chains.h"
#include "encoding.h"
#include "vectors.h"

namespace multiplier {

// First operand zeros before its digit 0, which the lagging rows read first.
constexpr int pad_digits = (rows - 1) * (lag_steps + 1);
// Time steps from the place of a last-row digit to the pass that harvests it.
constexpr int harvest_lag = rows * lag_steps + 1;
// Time steps of a group: all places of a row, and as many more as the last row lags, in whole
// blocks; the vector passes run `lag_steps` steps further.
constexpr int places_cap = operand_cap + rows;
constexpr int steps_cap = places_cap + (rows - 1) * lag_steps + block_steps;
constexpr int reach_cap = steps_cap + lag_steps + block_steps;
// Time steps of the sums of zeros before step 0: `lag_steps`, and one more for the lane read
// early, in whole vectors of the widest pass, of 4 time steps.
constexpr int lead_in_steps = lag_steps + 4;
// The sums of the time steps, row k of step t at index rows * t + k, after those before.
constexpr int sums_cap = rows * (lead_in_steps + reach_cap);
// First operand digits with the zeros that the rows read before and after them.
constexpr int padded_cap = pad_digits + reach_cap;
// Accumulator entries, with room for the rows' reach beyond the product.
constexpr int acc_room = acc_cap + reach_cap;

// The multiplier, its vector work done by `pass`, which gives:
//   steps_per_vector  the time steps of one vector of 32-bit sums, four rows each
//   digit             the type of a first operand digit that the pass reads
//   text              the conversions between texts and digits (text.h)
//   chain             the carry chains (chains.h) that the pass runs between its vectors
//   constants         what the pass applies to every time step, and constants_for(d), those
//                     for the multiplier digits d[0] to d[rows - 1]
//   form_block<chained>(added, c, t, da, acc, g, harvest, links, s)
//                     forms the encoded x of the block of time steps from t, in the sums at
//                     c, from the sums the rows left `lag_steps` earlier and the first operand
//                     digits da, with the accumulator's entries acc when `added`; harvests the
//                     last row's digits of those sums, place p at index p + harvest_lag; and,
//                     when `chained`, runs the chains s through the block at links
// The pass's functions are always inlined, and none is a lambda, so that each is built for
// the vectors of the function that uses the kernel, whose target a lambda would not take on.
template <class pass> struct kernel {
    using digit = typename pass::digit;
    using sums_vec = typename vector_of<std::uint32_t, 16 * pass::steps_per_vector>::type;
    static constexpr int lanes = rows * pass::steps_per_vector;

    // Writes to product the product of the texts a and b, of la and lb characters within the
    // multiplier's capacity; returns false, having written nothing, when they are not both
    // runs of digits.
    [[gnu::always_inline]] static inline bool multiply(const char *a, int la, const char *b, int lb,
                                                       char *product) {
        // The work arrays, some 150 KB with the sums below, are static, not on the stack: a
        // build with stack clash protection, as the distributions harden theirs, touches
        // every 4 KiB page of a frame on each call, used or not. One thread runs the kernel.
        static digit da[padded_cap];
        static std::uint16_t db[operand_cap + rows], acc[acc_room],
            harvest[reach_cap + block_steps];
        std::fill(da, da + pad_digits, 0);
        if (!pass::text::read(a, la, da + pad_digits) || !pass::text::read(b, lb, db)) return false;
        std::fill(db + lb, db + lb + rows, 0);
        // Each group covers the places of its rows' digit products and carries; the first
        // operand digits and the entries that its passes read beyond them are zeros.
        const int places = la + rows, reach = steps_for(places) + lag_steps + block_steps;
        std::fill(da + pad_digits + la, da + pad_digits + reach, 0);
        const std::uint16_t *result = harvest + harvest_lag;
        if (lb <= rows) {
            group(da + pad_digits, db, acc, places, false, harvest);
        } else {
            std::fill_n(acc, lb + reach, 0);
            for (int j = 0; j < lb; j += rows) {
                group(da + pad_digits, db + j, acc + j, places, j > 0, harvest);
                std::copy(harvest + harvest_lag, harvest + harvest_lag + places, acc + j);
            }
            result = acc;
        }
        // The last row leaves its carry, when there is one, in the place after its digit
        // products.
        const int k = la + lb - (result[la + lb - 1] == 0 ? 1 : 0);
        pass::text::write(result, k, product);
        product[k] = '\0';
        return true;
    }

    // Returns the time steps that the chains run for rows over places positions: until the
    // last row has left them, in whole blocks.
    static constexpr int steps_for(int places) {
        return (places + (rows - 1) * lag_steps + block_steps - 1) / block_steps * block_steps;
    }

    // Adds the rows of multiplier digits d[0] to d[rows - 1] over the first operand digits da
    // to the entries of the accumulator acc, positions 0 to places - 1, or to zeros when not
    // `added`; writes the digits of position p to harvest at index p + harvest_lag.
    [[gnu::always_inline]] static inline void group(const digit *da, const std::uint16_t *d,
                                                    std::uint16_t *acc, int places, bool added,
                                                    std::uint16_t *harvest) {
        static std::uint32_t sums[sums_cap]; // static, as multiply's arrays are
        // Before time step 0 the rows' sums are those of zeros, with no carry.
        std::uint32_t zeros[lanes];
        for (int i = 0; i < lanes; ++i) zeros[i] = encode(0) << pass::chain::lifted(i % rows);
        static_assert(rows * lead_in_steps % lanes == 0, "whole vectors before step 0");
        for (int i = 0; i < rows * lead_in_steps; i += lanes)
            store(sums + i, load<sums_vec>(zeros));
        std::uint32_t *c = sums + stride * lead_in_steps;
        const typename pass::constants g = pass::constants_for(d);
        const int chain_steps = steps_for(places);
        reg s[registers] = {};
        for (int t = 0; t < lead_blocks * block_steps; t += block_steps)
            pass::template form_block<false>(added, c, t, da, acc, g, harvest, c, s);
        for (int t = 0; t < chain_steps; t += block_steps)
            pass::template form_block<true>(added, c, t + lead_blocks * block_steps, da, acc, g,
                                            harvest, c + stride * t, s);
        // The last row's sums of the final steps are harvested `lag_steps` steps later.
        for (int t = chain_steps + lead_blocks * block_steps; t <= chain_steps + lag_steps;
             t += block_steps)
            pass::template form_block<false>(added, c, t, da, acc, g, harvest, c, s);
    }
};

} // namespace multiplier
