#pragma once

#include <iosfwd>

// Returns the number of terms of the 3n+1 walk from A that the limit lets through.
long long alg(long long A, long long limit);

// Writes a case report for each pair read from in, with diagnostics to err; returns the exit
// status.
int run(std::istream &in, std::ostream &out, std::ostream &err);
