// The rows of the multiplier's kernel, how they are staggered in time, and their carry
// chains, which run in general registers, two rows to a register where registers hold 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "encoding.h"
#include "vectors.h"

namespace multiplier {

// Up to four rows of the multiplication run at once, one per digit of the multiplier; row k
// lags row k - 1 by `lag_steps` time steps, so that the entry it adds is one that row k - 1
// finished long before. Each row's carry chain runs in a general register; the rest of the
// work runs in vector passes, `lead_blocks` blocks ahead of the chains, on the sums of the
// block before the one the chains just ran, so that neither side waits for the other's stores.
constexpr int rows = 4;
constexpr int block_steps = 16; // time steps of the chains between two vector passes
constexpr int lead_blocks = 3;  // blocks the vector passes run ahead of the chains
constexpr int lag_steps = (lead_blocks + 1) * block_steps; // of a row behind the one before
constexpr std::ptrdiff_t stride = rows;                    // sums of one time step
static_assert(block_steps % (rows * 4) == 0 && lag_steps >= (lead_blocks + 1) * block_steps);

// A general register of the chains, and the rows it holds in 32-bit fields.
using reg =
    std::conditional_t<sizeof(void *) >= sizeof(std::uint64_t), std::uint64_t, std::uint32_t>;
constexpr int fields = sizeof(reg) / sizeof(std::uint32_t);
constexpr int registers = rows / fields;
// The lane of a register's two that holds its upper row, as memory orders them.
constexpr int upper = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 1 : 0;
constexpr int sum_bits = 9; // of a sum, enc(x) plus a carry

// The chains of the rows of a time step, the upper row of each register sitting lift bits up
// in its field. The shift drags the low bits of the upper row into the top of the lower row's
// field, five bits further down at each step; every `period` steps all but the lower row's
// sum and the upper field are cleared, before the dragged bits reach the sum. A lift gives the
// lower row a wider field, and so a longer period. With `pinned`, each register's chain is
// held in a general register: see pin.
template <int lift, bool pinned> struct chains {
    static constexpr int lower_bits = 32 + lift;    // of a register's lower row
    static constexpr int period = lift > 0 ? 8 : 4; // steps from one clearing to the next
    static_assert(fields == 1 ||
                  (sum_bits + period * shift <= lower_bits && lower_bits + sum_bits <= 64));
    static constexpr reg kept_mask =
        static_cast<reg>((~0ULL << lower_bits) | ((1ULL << sum_bits) - 1));

    // Returns how many bits up lane k of a time step's sums holds its row's sum.
    static constexpr int lifted(int k) {
        return lift * static_cast<int>(fields == 2 && k % 2 == upper);
    }

    // Keeps x in a general register when `pinned`: an empty instruction that takes and gives
    // x in one. Clang, and GCC for steps written out, would otherwise pack two registers'
    // chains into one vector register, whose adds and shifts lengthen each step's latency.
    [[gnu::always_inline]] static inline void pin(reg &x) {
        if constexpr (pinned) asm("" : "+r"(x));
    }

    // Runs the chains through the time steps from..to - 1 of the block at c: each row adds
    // its carry to the encoded x and keeps the sum in place of it. Written out step by step
    // and register by register, whatever a compiler would unroll, so that which steps clear
    // the fields is known at each.
    template <int from, int to>
    [[gnu::always_inline]] static inline void advance(std::uint32_t *c, reg (&s)[registers]) {
        advance_steps<from>(c, s, std::make_integer_sequence<int, to - from>());
    }

    // Runs the steps from + i of the chains, as advance does.
    template <int from, int... i>
    [[gnu::always_inline]] static inline void
    advance_steps(std::uint32_t *c, reg (&s)[registers],
                  std::integer_sequence<int, i...> /*steps*/) {
        (advance_step<from + i>(c, s, std::make_integer_sequence<int, registers>()), ...);
    }

    // Runs step i of the chains in the registers r, as advance does.
    template <int i, int... r>
    [[gnu::always_inline]] static inline void
    advance_step(std::uint32_t *c, reg (&s)[registers],
                 std::integer_sequence<int, r...> /*registers*/) {
        constexpr bool clear = fields == 2 && i % period == 0;
        ((s[r] = load<reg>(c + stride * i + std::ptrdiff_t{fields} * r) +
                 ((clear ? s[r] & kept_mask : s[r]) >> shift),
          pin(s[r]), store(c + stride * i + std::ptrdiff_t{fields} * r, s[r])),
         ...);
    }

    // Runs the chains through the block at c, as advance<0, block_steps> does, as a loop unrolled
    // by pragma, for which GCC at -O2 keeps each register's chain apart where it packs the
    // steps written out into one vector register.
    [[gnu::always_inline]] static inline void loop(std::uint32_t *c, reg (&s)[registers]) {
#pragma GCC unroll 16
        for (int i = 0; i < block_steps; ++i)
#pragma GCC unroll 4
            for (int r = 0; r < registers; ++r) {
                const reg carry =
                    (fields == 2 && i % period == 0 ? s[r] & kept_mask : s[r]) >> shift;
                s[r] = load<reg>(c + stride * i + std::ptrdiff_t{fields} * r) + carry;
                pin(s[r]);
                store(c + stride * i + std::ptrdiff_t{fields} * r, s[r]);
            }
    }
};

} // namespace multiplier
