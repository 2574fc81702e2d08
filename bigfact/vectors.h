// Portable vector helpers of the multiplier's kernel, in the compilers' vector extensions:
// vector types of any width, unaligned loads and stores, and shuffles.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace multiplier {

// The vector of n bytes of elements T. Its lanes are indexed by element whatever the byte
// order; compilers map it to SSE2, AVX, NEON, VSX and the like, or to plain code.
template <class T, int n> struct vector_of { typedef T type __attribute__((vector_size(n))); };

// The loads and stores go through a type of V that may sit at any address and alias any
// object, not through memcpy: a fortified build (_FORTIFY_SOURCE=3) turns a memcpy whose
// destination's size is known only at run time into a call of a checked copy, which no
// optimiser then folds into a move.
template <class V> struct unaligned_of { typedef V type __attribute__((aligned(1), may_alias)); };

// Returns the value of type V at p, which may be unaligned.
template <class V, class T> [[gnu::always_inline]] inline V load(const T *p) {
    return *reinterpret_cast<const typename unaligned_of<V>::type *>(p);
}

// Writes v to p, which may be unaligned.
template <class V, class T> [[gnu::always_inline]] inline void store(T *p, const V &v) {
    *reinterpret_cast<typename unaligned_of<V>::type *>(p) = v;
}

// Returns the bytes of u as a value of type V, of the same size.
template <class V, class U> [[gnu::always_inline]] inline V as(const U &u) {
    static_assert(sizeof(V) == sizeof(U), "a vector of the same size");
    return __builtin_bit_cast(V, u);
}

// Returns the vector of type R, of as many lanes as V or more, whose lane k is lane i_k of
// x, or of y after it, as the compilers' __builtin_shufflevector(x, y, i...) does.
//
// GCC 11 lacks that builtin. There x and y are widened to R and shuffled by GCC's own
// __builtin_shuffle, with the lanes as a mask; its mask must be a vector of integers of the
// lanes' size, and both inputs must have as many lanes as the result. primepairs and
// wordclass, which write their own shuffles, refer to this note.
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

// Returns the lanes of v in reverse order.
template <class V, std::size_t... i>
[[gnu::always_inline]] inline V reverse(const V &v, std::index_sequence<i...> /*lanes*/) {
    return shuffle<V, (sizeof...(i) - 1 - i)...>(v, v);
}

} // namespace multiplier
