// The encoding that makes each step of a carry chain one add and one shift, and the proof, at
// compile time, that it gives every step's carry and digit.
#pragma once

namespace multiplier {

constexpr int operand_cap = 5000; // digits of either operand
constexpr int acc_cap = 5007;     // digits of a product while it is built
constexpr int base = 10;

// A step of a row forms v = a * d + entry + carry, keeps v % 10 and passes v / 10 on. The
// parts that do not need the carry, x = a * d + entry, are formed beforehand in vectors and
// encoded as enc(x) = 32 * (x / 10) + x % 10 + bias, so that with s = enc(x) + carry, the
// carry out is s >> shift: the bias makes x % 10 + carry reach bit 5 exactly when it reaches
// 10. The chain is then one add and one shift per step.
constexpr unsigned shift = 5;
constexpr unsigned bias = (1U << shift) - base; // 22
// The bits of a sum below the carry: x % 10 + carry + bias, less 32 once that passed 10.
constexpr unsigned remainder_mask = (1U << shift) - 1;
constexpr unsigned tenth = 205, tenth_shift = 11; // (x * 205) >> 11 is x / 10 for x < 100
constexpr unsigned largest_x = 9 * 9 + 9;         // a digit product and an entry

// Returns enc(x) for 0 <= x <= largest_x.
constexpr unsigned encode(unsigned x) {
    const unsigned q = (x * tenth) >> tenth_shift;
    return x + bias * q + bias; // 32 * q + (x - 10 * q) + bias
}

// Returns the digit that a sum s of the chain keeps: its bits below the carry less the bias,
// or, when they passed 10 and so lost 32, those bits themselves.
constexpr unsigned remainder_of(unsigned s) {
    const unsigned f = s & remainder_mask;
    return f >= bias ? f - bias : f;
}

// Returns remainder_of each lane of the vector f of a sum's bits below the carry: the lesser
// of f and f - bias, unsigned, which is f less the bias, or f itself for a field that passed
// 10 and so lost 32.
template <class V> [[gnu::always_inline]] inline V remainders_of(const V &f) {
    const V lowered = f - bias;
#if __has_builtin(__builtin_elementwise_min)
    // Clang would see through the select below to a compare of f with the bias and a blend,
    // one instruction more than the minimum.
    return __builtin_elementwise_min(lowered, f);
#else
    return lowered < f ? lowered : f;
#endif
}

// Returns whether the encoding gives every step's carry and digit.
constexpr bool encoding_holds() {
    for (unsigned x = 0; x <= largest_x; ++x)
        for (unsigned c = 0; c < base; ++c) {
            const unsigned s = encode(x) + c;
            if ((s >> shift) != (x + c) / base || remainder_of(s) != (x + c) % base) return false;
        }
    return true;
}
static_assert(encoding_holds(), "the encoding must give the quotient and remainder by 10");

} // namespace multiplier
