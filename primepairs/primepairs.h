// The prime table of primepairs, the pair count loop that reads it, and the input loop.
#pragma once

#include <cstdio>

constexpr int table_size = 32776; // entries of the prime table
constexpr int sieved = 32768;     // the sieve settles entries 0 to sieved
constexpr int maxn = 32770;       // largest n whose pairs lie within the settled entries

// The prime table: after gen, entry x for 0 <= x <= sieved is 0 when x is prime, else 1.
extern int composite[table_size];

// Fills the prime table by a sieve of Eratosthenes.
void gen();

// Returns how many pairs of primes p <= q have p + q = n, for n <= maxn, by the widest of the
// pair loops below that this machine runs.
int pairs(int n);

// Returns what pairs(n) returns, by a loop of 16-byte vectors, which every processor runs.
int pairs_base(int n);

// x86 builds add loops for wider vectors, each for the machines that have its instructions.
#if defined(__x86_64__) || defined(__i386__)
#define PRIMEPAIRS_WIDE 1

// Returns what pairs(n) returns, by a loop of 32-byte vectors; only for a machine where
// has_avx2().
int pairs_avx2(int n);

// Returns whether this machine runs AVX2 code.
bool has_avx2();

// Returns what pairs(n) returns, by a loop of 64-byte vectors; only for a machine where
// has_avx512f().
int pairs_avx512(int n);

// Returns whether this machine runs AVX-512 code (AVX512F).
bool has_avx512f();
#endif

// Prints the pair count of each number read from in until a 0, with diagnostics to err;
// stops at the first token it cannot answer and at the first failed write. Returns the exit
// status.
int run(FILE *in, FILE *out, FILE *err);
