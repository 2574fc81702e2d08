// Micro-benchmarks of the word reader: whole texts of short, long and NUL-cut words read from
// a file in memory through the program's own chunks.
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "wordclass.h"

namespace {

// Returns about size bytes of words separated by blanks and line feeds; a word has 1 to 12
// characters, or, for one in every `rare`, 1000 to 1007, with a NUL among its first two
// bytes for one in every `cut`. The seed is fixed, so every run reads the same text.
std::string words(size_t size, int rare, int cut) {
    std::mt19937 rng(11);
    auto roll = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::string letters = "0123456789abcdefxyz";
    std::string t;
    while (t.size() < size) {
        const int n = roll(0, rare - 1) == 0 ? roll(1000, 1007) : roll(1, 12);
        for (int i = 0; i < n; ++i) t += letters[static_cast<size_t>(roll(0, 18))];
        if (cut > 0 && roll(0, cut - 1) == 0) t[t.size() - static_cast<size_t>(n) + (n > 1)] = '\0';
        t += roll(0, 7) == 0 ? '\n' : ' ';
    }
    return t;
}

// Reads every word of the text in a file in memory, from its start on each pass.
void read_all(benchmark::State &state, const std::string &text) {
    const int fd = memfd_create("wordclass_bench", 0);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        state.SkipWithError("cannot make the file in memory");
        return;
    }
    auto s = std::make_unique<source>();
    long long read = 0;
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        attach(*s, fd);
        word w{};
        while (readword(*s, w)) ++read;
        benchmark::DoNotOptimize(w);
    }
    close(fd);
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(text.size()));
    state.counters["words"] =
        benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsRate);
}

constexpr size_t size = 4 << 20; // bytes of each text

// Words of 1 to 12 characters only: the fast path.
void short_words(benchmark::State &state) {
    read_all(state, words(size, 1 << 30, 0));
}
BENCHMARK(short_words)->Unit(benchmark::kMillisecond);

// One word in a hundred of 1000 to 1007 characters, the rest short: the timed input's mix.
void one_in_100_long(benchmark::State &state) {
    read_all(state, words(size, 100, 0));
}
BENCHMARK(one_in_100_long)->Unit(benchmark::kMillisecond);

// Long words only: the slow path's search for white space.
void long_words(benchmark::State &state) {
    read_all(state, words(size, 1, 0));
}
BENCHMARK(long_words)->Unit(benchmark::kMillisecond);

// Short words, one in ten cut by a NUL: the slow path's search past the NUL.
void nul_cut(benchmark::State &state) {
    read_all(state, words(size, 1 << 30, 10));
}
BENCHMARK(nul_cut)->Unit(benchmark::kMillisecond);

} // namespace
