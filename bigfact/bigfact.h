#pragma once

#include <cstdio>

// Largest n whose factorial the multiplier can build: 1776! has 5002 digits, and a first
// operand may have at most 5000.
constexpr int maxn = 1776;

// Returns the product of the decimal texts a and b, in a buffer that the next call
// overwrites; both operands are read in full first, so either may be that buffer's copy.
char *spmul(char *a, char *b);

// Returns n! as decimal text for 0 <= n <= maxn, in a buffer that the next call overwrites.
char *fact(int n);

// Prints the factorial of each number read from in, with diagnostics to err; returns the exit
// status.
int run(FILE *in, FILE *out, FILE *err);
