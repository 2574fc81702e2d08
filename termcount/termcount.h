// termcount: the term counter of the 3n+1 walk, the reader of its numbers and the case loop
// that joins them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

// Returns the number of terms of the 3n+1 walk from A that the limit lets through.
long long alg(long long A, long long limit);

// Returns the number of terms that the limit lets through of the walk from the term
// -(hi * 2^64 + lo), for a magnitude up to 2^127. alg walks from A of 0 or below as from hi 0
// and lo -A; starts below the 64-bit range reach terms that no 64-bit start is known to.
long long alg_below(std::uint64_t hi, std::uint64_t lo, long long limit);

// Characters that a source holds at a time; a stream buffer of the usual size hands over
// its whole content in one piece.
constexpr std::size_t chunk_cap = 8192;

// Input taken from a stream in pieces, so that numbers are parsed in memory. It keeps the
// stream's own reading rules: it reads through the stream buffer, and a read error there
// leaves the stream bad, as for any other read.
struct source {
    explicit source(std::istream &stream) : in(&stream) {}
    source(const source &) = delete;
    source &operator=(const source &) = delete;
    ~source() = default;

    std::istream *in;
    std::size_t at = 0, size = 0; // the characters not yet taken are buf[at] to buf[size - 1]
    char buf[chunk_cap + 1] = {}; // with room for a mark after the last character
};

// What a read of one number found.
enum class got {
    number, // a number in the 64-bit range
    end,    // no such number: the end of the input, or text that is not one
    error,  // the stream could not be read
};

// Reads one number from s into v as stream extraction of a long long reads it in the C
// locale, a stream's default: white space skipped, an optional sign straight before decimal
// digits, the first other character left unread; a value outside the 64-bit range is no
// number, and a read error before the number has ended is an error. Returns what it found;
// v is set only for a number.
got read_number(source &s, long long &v);

// Writes a case report for each pair read from in, with diagnostics to err; returns the exit
// status.
int run(std::istream &in, std::ostream &out, std::ostream &err);
