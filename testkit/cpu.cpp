// Reads the processor's vector instruction sets with cpuid and xgetbv, as Intel's manual
// tells programs to before they use them.
#include "cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace testkit {

#if defined(__x86_64__) || defined(__i386__)

namespace {

constexpr unsigned osxsave = 1U << 27; // leaf 1, ecx: xgetbv is enabled
constexpr unsigned avx2 = 1U << 5;     // leaf 7, ebx
constexpr unsigned avx512f = 1U << 16, avx512bw = 1U << 30, avx512vl = 1U << 31;
constexpr unsigned ymm_state = 0x6;  // XCR0: the xmm registers and the upper halves of ymm
constexpr unsigned zmm_state = 0xe0; // XCR0: the mask registers, zmm's upper halves, zmm16-31

} // namespace

vector_sets vectors() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & osxsave) == 0) return {};
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    // A set the processor has is still unusable while the system does not save its registers.
    if ((low & ymm_state) != ymm_state || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return {};
    const bool zmm = (low & zmm_state) == zmm_state;
    return {(b & avx2) != 0, zmm && (b & avx512f) != 0, zmm && (b & avx512bw) != 0,
            zmm && (b & avx512vl) != 0};
}

#else

vector_sets vectors() {
    return {};
}

#endif

} // namespace testkit
