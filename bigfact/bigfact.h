// The factorial table: exact factorials built by long multiplication of decimal texts.
#pragma once

#include <cstdio>

// Largest n whose factorial the multiplier can build: 1776! has 5002 digits, and a first
// operand may have at most 5000.
constexpr int maxn = 1776;

// Returns the product of the decimal texts a and b, in a buffer that the next call
// overwrites; both operands are read in full first, so either may be that buffer's copy.
// The product is as long as the operands make it, leading zeros and all. It is empty when an
// operand is empty or holds anything but digits, or when the operands are beyond the
// multiplier's capacity: a first operand of at most 5000 digits, and a second of at most
// 5005 minus the first's length when it is no longer than the first, and of at most 2502
// when it is longer.
char *spmul(char *a, char *b);

// Returns how many of the multiplier's kernels this processor runs: the one of 16-byte
// vectors, which every processor runs, and on x86 those of 32-byte (AVX2) and 64-byte
// (AVX-512) vectors, narrowest first. spmul uses the widest.
int kernels();

// Returns spmul(a, b) as kernel k, from 0 to kernels() - 1, forms it.
char *spmul_by(int k, char *a, char *b);

// Returns n! as decimal text for 0 <= n <= maxn, in a buffer that the next call overwrites.
char *fact(int n);

// A source of factorials: n! as decimal text for 0 <= n <= maxn, as fact gives it.
using factorials = char *(*)(int n);

// Answers each number read from in on out: its label "n!", then its factorial from table for
// 0 to maxn or an empty line for another int. Names on err each token that has no factorial
// and goes on; stops at the first failed write. Returns the exit status: 1 when it wrote
// anything to err, else 0.
int run(FILE *in, FILE *out, FILE *err, factorials table = fact);
