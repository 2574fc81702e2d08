#pragma once

#include <cstdio>

// Returns the mark of a word of len characters that begins with first and ends with
// before_last and last (before_last is unused for words shorter than 2).
char mark(long long len, char first, char before_last, char last);

// Reads a count and that many words from in and writes their marks, with diagnostics to err;
// returns the exit status.
int run(FILE *in, FILE *out, FILE *err);
