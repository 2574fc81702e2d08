// The vector instructions that this processor runs, read from the processor itself rather than
// through the compilers' run-time checks that the programs choose their kernels by.
#pragma once

namespace testkit {

// The instruction sets that the programs' kernels need, each true when the processor has it
// and the operating system saves the registers it uses.
struct vector_sets {
    bool avx2;
    bool avx512f, avx512bw, avx512vl;
};

// Returns the sets this processor runs, from cpuid and the register that the operating
// system's saved state is declared in (XCR0); none on a processor other than x86.
vector_sets vectors();

} // namespace testkit
