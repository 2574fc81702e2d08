// The multiplier of the factorial table, spmul_by, and its kernels, one for each width of
// vector that processors run. The build turns GCC's notes on the vector calling conventions
// (-Wpsabi) off for this file alone; bigfact/CMakeLists.txt says why.
#include "bigfact.h"

#include <algorithm>
#include <cstring>

#include "kernel.h"
#include "pass16.h"
#include "pass32.h"

namespace {

using namespace multiplier;

constexpr int product_cap = 5008; // product text and its terminator

// Multiplies digit texts with the vectors that the processor runs best.
using multiply_fn = bool (*)(const char *, int, const char *, int, char *);

// With the vectors of the baseline: 16 bytes, in 16-bit lanes, two time steps to a vector.
bool multiply16(const char *a, int la, const char *b, int lb, char *product) {
    return kernel<pass16>::multiply(a, la, b, lb, product);
}

#if defined(__x86_64__) || defined(__i386__)
// With AVX2: 32 bytes, in 32-bit lanes, two time steps to a vector.
[[gnu::target("avx2")]] bool multiply32(const char *a, int la, const char *b, int lb,
                                        char *product) {
    return kernel<pass32<2>>::multiply(a, la, b, lb, product);
}

// With AVX-512: 64 bytes, in 32-bit lanes, four time steps to a vector.
[[gnu::target("avx512f,avx512bw,avx512vl")]] bool multiply64(const char *a, int la, const char *b,
                                                             int lb, char *product) {
    return kernel<pass32<4>>::multiply(a, la, b, lb, product);
}
#endif

// The multipliers, narrowest first.
constexpr multiply_fn multipliers[] = {
    multiply16,
#if defined(__x86_64__) || defined(__i386__)
    multiply32,
    multiply64,
#endif
};

// Returns how many of the multipliers, narrowest first, this processor runs.
int runnable() {
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return 3;
    if (__builtin_cpu_supports("avx2")) return 2;
#endif
    return 1;
}

} // namespace

int kernels() {
    static const int count = runnable();
    return count;
}

char *spmul_by(int k, char *a, char *b) {
    static char product[product_cap];
    const int la = static_cast<int>(std::strlen(a)), lb = static_cast<int>(std::strlen(b));
    // Outside its capacity the multiplier yields an empty text instead of running past its
    // arrays, and so it does for an operand that is not a run of digits, whose steps would
    // leave the range of values that the rows work in; the factorial driver never gets there.
    if (la > operand_cap || lb > operand_cap || std::max(la, lb) + lb + 2 > acc_cap || la == 0 ||
        lb == 0 || !multipliers[k](a, la, b, lb, product))
        product[0] = '\0';
    return product;
}
