// The multiplier's conversions between decimal text, most significant digit first, and digit
// arrays, least significant first: in bytes, as the compilers vectorize plain loops, or, for
// x86's baseline vectors (SSE2), which have no byte shuffle, through 16-bit lanes.
#pragma once

#include <cstdint>
#include <utility>

#include "vectors.h"

namespace multiplier {

// Writes the digit values of the first len characters of text to d, least significant
// first; returns whether they were all digits. Plain loops, which the compilers vectorize, widening
// included, better than explicit vectors of bytes widened twice: `stretch` characters at a time,
// text and d declared apart, so that GCC's cheapest vectorizing, that of -O2, needs neither a count
// check nor an overlap check.
template <class T>
[[gnu::always_inline]] inline bool read_digits(const char *__restrict text, int len,
                                               T *__restrict d) {
    constexpr int stretch = 64;
    unsigned bad = 0;
    int i = 0;
    for (; i + stretch <= len; i += stretch) {
        const char *c = text + len - i - stretch;
        // Kept a loop, which the compilers vectorize well, not unrolled into single steps,
        // which they turn into poorer shuffles; in bytes, so that the vectors compare 16
        // characters at a time, not 4.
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

// Writes the len digits of d, least significant first, to text as characters, the most
// significant first: `per_store` at a time, then one by one.
template <int per_store>
[[gnu::always_inline]] inline void write_chars(const std::uint16_t *d, int len, char *text) {
    int p = 0;
    using digits = typename vector_of<std::uint16_t, 2 * per_store>::type;
    using chars = typename vector_of<std::uint8_t, per_store>::type;
    for (; p + per_store <= len; p += per_store) {
        const chars c = __builtin_convertvector(load<digits>(d + len - p - per_store), chars) + '0';
        store(text + p, reverse(c, std::make_index_sequence<per_store>()));
    }
    for (; p < len; ++p) text[p] = static_cast<char>(d[len - 1 - p] + '0');
}

// The conversions in bytes, characters written `per_store` at a time: 16 where the processor
// reverses 16 bytes in one shuffle.
template <int per_store> struct byte_text {
    // Writes the digit values of the first len characters of text to d, least significant
    // first; returns whether they were all digits.
    template <class T>
    [[gnu::always_inline]] static inline bool read(const char *__restrict text, int len,
                                                   T *__restrict d) {
        return read_digits(text, len, d);
    }

    // Writes the len digits of d, least significant first, to text as characters, the most
    // significant first.
    [[gnu::always_inline]] static inline void write(const std::uint16_t *d, int len, char *text) {
        write_chars<per_store>(d, len, text);
    }
};

// The conversions through 16-bit lanes, for x86's 16-byte vectors (SSE2): 16 characters read
// at a time, 8 written, with the rest in bytes. SSE2 reverses 16-bit lanes in three shuffles.
struct halfword_text {
    using bytes8 = typename vector_of<std::uint8_t, 8>::type;
    using halfwords8 = typename vector_of<std::uint16_t, 16>::type;
    using words4 = typename vector_of<std::uint32_t, 16>::type;
    // Characters written at a time after the 16-bit lanes: as many as the kernel's rows, which
    // keeps SSE2 off a long reversal of bytes.
    static constexpr int per_store = 4;

    // Writes the digit values of the first len characters of text to d, least significant
    // first; returns whether they were all digits.
    [[gnu::always_inline]] static inline bool read(const char *__restrict text, int len,
                                                   std::uint16_t *__restrict d) {
        // 16 characters at a time: each 8 widened to 16-bit lanes, then reversed.
        constexpr int group = 8, whole = 2 * group;
        unsigned bad = 0;
        int i = 0;
        halfwords8 wrong{};
        for (; i + whole <= len; i += whole) {
            const halfwords8 lo = values_of(load<bytes8>(text + len - i - whole));
            const halfwords8 hi = values_of(load<bytes8>(text + len - i - group));
            wrong |= as<halfwords8>(lo > 9) | as<halfwords8>(hi > 9);
            store(d + i, reversed(hi));
            store(d + i + group, reversed(lo));
        }
        for (int k = 0; k < group; ++k) bad |= wrong[k];
        // The rest, the most significant characters, as bytes.
        return read_digits(text, len - i, d + i) && bad == 0;
    }

    // Writes the len digits of d, least significant first, to text as characters, the most
    // significant first.
    [[gnu::always_inline]] static inline void write(const std::uint16_t *d, int len, char *text) {
        // 8 at a time: reversed in 16-bit lanes, then narrowed.
        int p = 0;
        for (; p + 8 <= len; p += 8) {
            const halfwords8 v = reversed(load<halfwords8>(d + len - p - 8));
            store(text + p, __builtin_convertvector(v, bytes8) + '0');
        }
        // The rest, the least significant digits, as bytes.
        write_chars<per_store>(d, len - p, text + p);
    }

    // Returns the 8 lanes of v in reverse order, in steps that SSE2 has, where GCC takes a
    // reversal of 16-bit lanes apart lane by lane: each pair of lanes swapped by rotating the
    // 32-bit lanes by 16 bits, which swaps their halves whatever the byte order, then the
    // 32-bit lanes reversed.
    [[gnu::always_inline]] static inline halfwords8 reversed(const halfwords8 &v) {
        const words4 q = as<words4>(v);
        const words4 swapped = q << 16 | q >> 16;
        return as<halfwords8>(shuffle<words4, 3, 2, 1, 0>(swapped, swapped));
    }

    // Returns the digit values of the characters c, in 16-bit lanes; those of other
    // characters lie above 9.
    [[gnu::always_inline]] static inline halfwords8 values_of(const bytes8 &c) {
        return __builtin_convertvector(c, halfwords8) - '0';
    }
};

} // namespace multiplier
