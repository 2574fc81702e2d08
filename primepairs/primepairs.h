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

// Returns what pairs(n) returns, by a loop built for every x86-64 machine (SSE2).
int pairs_base(int n);

// Returns what pairs(n) returns, by a loop built for AVX2; only for a machine where wide().
int pairs_avx2(int n);

// Returns whether this machine runs AVX2 code.
bool wide();

// Prints the pair count of each number read from in until a 0, with diagnostics to err;
// stops at the first token it cannot answer and at the first failed write. Returns the exit
// status.
int run(FILE *in, FILE *out, FILE *err);
