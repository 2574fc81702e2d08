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

// Returns how many pairs of primes p <= q have p + q = n, for n <= maxn.
int pairs(int n);

// Prints the pair count of each number read from in until a 0, with diagnostics to err;
// stops at the first token it cannot answer and at the first failed write. Returns the exit
// status.
int run(FILE *in, FILE *out, FILE *err);
