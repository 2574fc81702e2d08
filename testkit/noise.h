// Random inputs of every kind of token, for the tests that a program ends by itself.
#pragma once

#include <random>
#include <string>

namespace testkit {

// Returns a random input of up to 40 tokens of every kind, separated by every kind of white
// space: plain numbers up to big with signs and leading zeros, numbers at the edges of int,
// of the programs' ranges and of 64-bit integers, digit strings far beyond them, lone signs,
// letters, tokens thousands of characters long, and raw bytes.
std::string noise(std::mt19937 &rng, int big);

} // namespace testkit
