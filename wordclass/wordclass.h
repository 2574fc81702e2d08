// The classifier of words into marks, and the reader that takes the count and the words from a
// descriptor in large chunks.
#pragma once

#include <cstddef>
#include <cstdio>

// Bytes that one read of the input asks for at most.
constexpr size_t chunk = 1 << 16;
// Bytes kept after the chunk: a blank written after the data, and room for a 16-byte load
// that starts at that blank.
constexpr size_t pad = 16;
// Characters of a refused count that its diagnostic shows; longer ones are cut and get "...".
constexpr int shown = 40;

// Input from a descriptor, read into fixed storage a chunk at a time.
struct source {
    int fd;
    size_t cap;      // bytes each read asks for, from 1 to chunk
    const char *pos; // the next unread byte
    const char *end; // just past the bytes read; *end is a blank
    bool done;       // the end of the input or a failed read has been met
    bool failed;     // a read failed
    char buf[chunk + pad];
};

// The parts of a word that decide its mark: its length and characters are those of the C
// string that holds it, up to its first NUL byte (before_last only for 2 characters or more).
struct word {
    long long len;
    char first, before_last, last;
};

// The count as read from the input, or the text that stood in its place.
struct token {
    long long value;      // the number, saturated beyond every int
    bool number;          // an optional sign and at least one digit
    char text[shown + 4]; // the token as typed, cut after `shown` characters
};

// Makes s read from descriptor fd, cap bytes at a time at most (from 1 to chunk).
void attach(source &s, int fd, size_t cap = chunk);

// Reads the count as "%d" reads a number: white space skipped, an optional sign, then digits up
// to the first other byte, which stays unread. What is no number is read up to the next white
// space, to be named. Returns false at the end of the input.
bool readcount(source &s, token &t);

// Reads the next word, a run of bytes that are not white space in the C locale (blank, \t,
// \n, \v, \f, \r), however long; once a NUL byte shows, the rest of the word adds nothing,
// but it is still read up to white space. Returns false at the end of the input. The input is
// read only once the bytes already read are used up, so a word is known as soon as the white
// space after it has come.
bool readword(source &s, word &w);

// Returns the mark of a word of len characters that begins with first and ends with
// before_last and last (before_last is unused for words of at most 2 characters).
char mark(long long len, char first, char before_last, char last);

// Reads a count and that many words from descriptor in, cap bytes at a time at most, and
// writes their marks to out, with diagnostics to err; returns the exit status. Stops at the
// first write that fails.
int run(int in, FILE *out, FILE *err, size_t cap = chunk);
