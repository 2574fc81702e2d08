// Reads a count and then that many words from a descriptor, through one chunk buffer that both
// readers share, and writes one mark per word.
#include "wordclass.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

// The byte write of a stream that skips its lock, which one thread does not need: POSIX's
// putc_unlocked, the Windows C library's _putc_nolock.
#ifdef _WIN32
#define putc_unlocked _putc_nolock
#endif

namespace {

constexpr int base = 10;
constexpr long long saturate = 1e15;       // beyond every int, far inside long long
constexpr int lanes = 16;                  // bytes of one vector, and bits of its mask
constexpr unsigned controls = '\r' - '\t'; // \t \n \v \f \r are the codes from \t to \r

// Returns whether c is white space in the C locale.
inline bool blank(char c) {
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= controls;
}

// Reads the next chunk over the bytes already taken; returns false at the end of the input or
// at a failed read, and from then on.
bool fill(source &s) {
    if (s.done) return false;
    ssize_t n = 0;
    do n = ::read(s.fd, s.buf, s.cap);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        s.done = true;
        s.failed = n < 0;
        return false;
    }
    s.pos = s.buf;
    s.end = s.buf + n;
    s.buf[n] = ' '; // ends every search for white space at the end of the data
    return true;
}

// Returns the next byte of the input, or EOF.
int get(source &s) {
    if (s.pos == s.end && !fill(s)) return EOF;
    return static_cast<unsigned char>(*s.pos++);
}

// 16 bytes of the input, lane i the byte at offset i, taken as signed; and the result of a
// comparison of two such vectors: all ones in each lane where it holds, else 0.
using bytes [[gnu::vector_size(lanes)]] = signed char;
using flags = bytes;

// The helpers below take and give vectors by reference: passed by value, a vector has no
// settled calling convention on every processor (32-bit x86 without SSE has none), and
// inlined, a reference costs nothing.

// Sets v to the 16 bytes at p, which need not be aligned.
inline void load(bytes &v, const char *p) {
    std::memcpy(&v, p, sizeof v);
}

// A mask of the lanes of a comparison, `per` bits for each lane, lane i's the lowest bits
// but i * per: one bit a lane where x86 gathers them in one instruction, or where the folds
// below do; four where a vector unit narrows 16-bit lanes with a shift (NEON's shrn), which
// leaves a lane's nibble in place only where memory puts the low byte of a 16-bit lane first.
#if !defined(__SSE2__) && (defined(__aarch64__) || defined(__ARM_NEON)) &&                         \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define NIBBLE_MASKS 1
using mask = unsigned long long;
constexpr unsigned per = 4;
#else
using mask = unsigned;
constexpr unsigned per = 1;
#endif

// Returns the first lane set in m, which is not 0.
inline unsigned first(mask m) {
#if defined(NIBBLE_MASKS)
    return static_cast<unsigned>(__builtin_ctzll(m)) / per;
#else
    return static_cast<unsigned>(__builtin_ctz(m)) / per;
#endif
}

#if !defined(__SSE2__) && !defined(NIBBLE_MASKS)
// Bytes, lane i the byte at offset i.
using octets [[gnu::vector_size(lanes)]] = unsigned char;

// Returns b with each lane i replaced by lane i ^ d, its neighbour at distance d (for GCC 11,
// see bigfact's vector helpers).
template <std::size_t d, std::size_t... i>
inline octets exchanged(const octets &b, std::index_sequence<i...> /*lanes*/) {
#if __has_builtin(__builtin_shufflevector)
    return __builtin_shufflevector(b, b, (i ^ d)...);
#else
    return __builtin_shuffle(b, octets{(i ^ d)...});
#endif
}
#endif

// Returns the mask of the lanes of f that hold.
inline mask bits(const flags &f) {
#if defined(__SSE2__)
    // x86 gathers the bits in one instruction, a movemask, which neither compiler finds in
    // the code below: g++ takes that apart byte by byte through memory. x86 without SSE2
    // takes the code below.
    using chars [[gnu::vector_size(lanes)]] = char; // the type the instruction's builtin takes
    return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<chars>(f)));
#elif defined(NIBBLE_MASKS)
    // Each 16-bit lane, its first byte the low one, shifted down by 4 and narrowed to 8 bits
    // keeps the upper half of its first byte and the lower half of its second: one nibble
    // of each lane of f, in their order, in one shift and a 64-bit move.
    using pairs [[gnu::vector_size(lanes)]] = unsigned short;
    using nibbles [[gnu::vector_size(lanes / 2)]] = unsigned char;
    pairs h;
    std::memcpy(&h, &f, sizeof h);
    const nibbles n = __builtin_convertvector(h >> 4, nibbles);
    mask m;
    std::memcpy(&m, &n, sizeof m);
    return m;
#else
    // Lane i keeps bit i % 8, then three folds or each lane with its neighbours at distance
    // 1, 2 and 4, so that lanes 0 and 8 hold the bits of their halves. Lanes are named by
    // their index alone, so the byte order of the machine does not come in.
    const octets weight = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    octets b = reinterpret_cast<octets>(f) & weight;
    constexpr auto all = std::make_index_sequence<lanes>();
    b |= exchanged<1>(b, all);
    b |= exchanged<2>(b, all);
    b |= exchanged<4>(b, all);
    return b[0] | static_cast<unsigned>(b[lanes / 2]) << (lanes / 2);
#endif
}

// Returns the mask of the 16 bytes in v that are white space in the C locale, or, when nul
// is set, NUL.
template <bool nul = false> inline mask whites(const bytes &v) {
    // \t \n \v \f \r are the codes from \t to \r; bytes above 127 are negative here, so lie
    // below them. Two comparisons side by side make a shorter chain than a subtraction
    // before one, and each word's search waits on the one before it.
    flags hit = (v == ' ') | ((v >= '\t') & (v <= '\r'));
    if (nul) hit |= v == 0;
    return bits(hit);
}

// Returns the mask of the 16 bytes in v that are NUL.
inline mask nuls(const bytes &v) {
    return bits(v == 0);
}

// Returns the first byte at or after p that is white space, or, when nul is set, NUL. The
// blank after the data ends the search at the latest, and the pad behind it keeps every load
// inside the buffer.
template <bool nul> const char *stop(const char *p) {
    for (;; p += lanes) {
        bytes v;
        load(v, p);
        const mask hits = whites<nul>(v);
        if (hits != 0) return p + first(hits);
    }
}

// Reads into w a word that lies whole in the 16 bytes at s.pos, after any white space there,
// and is followed by white space within the data; returns false, having read nothing, for any
// other word, which is left to the slow path.
inline bool fast_path(source &s, word &w) {
    const char *p = s.pos;
    bytes v;
    load(v, p);
    const mask white = whites(v), nul = nuls(v);
    unsigned from = 0, to = 0;
#if !defined(NIBBLE_MASKS)
    // The bits above the 16 lanes are set in ~white, so from is at most 16.
    from = first(~white);
    const mask rest = (white | nul) >> from;
    if (rest == 0) return false;
    to = from + first(rest);
    if (p + to >= s.end || ((nul >> to) & 1) != 0) return false;
#else
    // The white space or NUL at or after the word's first lane: the bits of a mask at and
    // above its lowest set bit are the negation of that bit, none when no lane is set,
    // when the 16 lanes are white space. A lane's bits are all set or all clear, so the
    // positions of the bits are multiples of per.
    const mask inside = ~white, rest = (white | nul) & (0 - (inside & (0 - inside)));
    if (rest == 0) return false;
    const auto to_bit = static_cast<unsigned>(__builtin_ctzll(rest));
    from = first(inside);
    to = to_bit / per;
    if (p + to >= s.end || ((nul >> to_bit) & 1) != 0) return false;
#endif
    // A word of one character takes its own byte as before_last, which no rule reads then,
    // so that no byte before the buffer is read.
    w = {to - from, p[from], p[std::max(to, from + 2) - 2], p[to - 1]};
    s.pos = p + to;
    return true;
}

// Adds the characters from p up to q, which hold no NUL, to the end of w.
inline void add(word &w, const char *p, const char *q) {
    const long long n = q - p;
    if (n >= 2) {
        w.before_last = q[-2];
        w.last = q[-1];
    } else if (n == 1) {
        w.before_last = w.last;
        w.last = q[-1];
    }
    w.len += n;
}

// Reads the next word, however it lies in the chunks and whatever it holds; returns false at
// the end of the input. Kept out of line, so that the fast path stays small where it is used.
__attribute__((noinline)) bool slow_path(source &s, word &w) {
    const char *p = s.pos;
    for (;;) {
        while (p < s.end && blank(*p)) ++p;
        if (p < s.end) break;
        s.pos = p;
        if (!fill(s)) return false;
        p = s.pos;
    }
    w = {0, *p, '\0', '\0'};
    for (;;) {
        const char *q = stop<true>(p);
        add(w, p, q);
        s.pos = q;
        if (q < s.end) {
            if (*q != '\0') return true;
            break;
        }
        // The chunk ended inside the word, which may go on in the next.
        if (!fill(s)) return true;
        p = s.pos;
    }
    // A NUL ended the C string: the rest of the word is read but adds nothing.
    for (;;) {
        const char *q = stop<false>(s.pos);
        s.pos = q;
        if (q < s.end || !fill(s)) return true;
    }
}

// Adds character c to the text of t, which holds len characters so far.
void keep(token &t, int &len, int c) {
    if (len < shown) t.text[len] = std::isprint(c) ? static_cast<char>(c) : '?';
    ++len;
}

} // namespace

void attach(source &s, int fd, size_t cap) {
    s.fd = fd;
    s.cap = std::clamp<size_t>(cap, 1, chunk);
    s.pos = s.end = s.buf;
    s.buf[0] = ' ';
    s.done = s.failed = false;
}

bool readcount(source &s, token &t) {
    int c = get(s);
    while (c != EOF && blank(static_cast<char>(c))) c = get(s);
    if (c == EOF) return false;
    int len = 0, ndigits = 0;
    const bool negative = c == '-';
    t.value = 0;
    if (c == '+' || c == '-') {
        keep(t, len, c);
        c = get(s);
    }
    for (; c >= '0' && c <= '9'; c = get(s), ++ndigits) {
        keep(t, len, c);
        if (t.value < saturate) t.value = t.value * base + (c - '0');
    }
    t.number = ndigits > 0;
    if (t.number) {
        // The byte after the digits starts the first word; get has just taken it from the
        // buffer, so it is still there.
        if (c != EOF) --s.pos;
        if (negative) t.value = -t.value;
    } else {
        for (; c != EOF && !blank(static_cast<char>(c)); c = get(s)) keep(t, len, c);
    }
    std::strcpy(t.text + std::min(len, shown), len > shown ? "..." : "");
    return true;
}

bool readword(source &s, word &w) {
    return fast_path(s, w) || slow_path(s, w);
}

char mark(long long len, char first, char before_last, char last) {
    // The three tests as bits, the first rule that holds on top, looked up without a branch:
    // marks of random words would defeat a branch predictor.
    const unsigned rules = (len <= 2 ? 4U : 0U) | (before_last == '3' && last == '5' ? 2U : 0U) |
                           (first == '9' && last == '4' ? 1U : 0U);
    return "?*--++++"[rules];
}

int run(int in, FILE *out, FILE *err, size_t cap) {
    static source s; // static, so that no byte a load touches is undefined
    attach(s, in, cap);
    int status = 0;
    bool written = true;
    token t;
    if (readcount(s, t)) {
        if (!t.number || t.value < INT_MIN || t.value > INT_MAX) {
            std::fprintf(err, "wordclass: count \"%s\" is not a whole number from %d to %d\n",
                         t.text, INT_MIN, INT_MAX);
            status = 1;
        } else {
            // Each mark is followed by a line feed while more marks are due, so that a
            // terminal shows it at once. The program has one thread, so the output stream
            // needs no lock. The loop spells readword out, so that its fast path is inlined;
            // the slow path reads into a word of its own, so that the fast path's word,
            // whose address is never taken, stays in registers.
            for (long long left = t.value; left > 0; --left) {
                word w;
                if (!fast_path(s, w)) {
                    word slow;
                    if (!slow_path(s, slow)) break;
                    w = slow;
                }
                const char m = mark(w.len, w.first, w.before_last, w.last);
                if (putc_unlocked(m, out) == EOF || (left > 1 && putc_unlocked('\n', out) == EOF)) {
                    written = false;
                    break;
                }
            }
        }
    }
    if (s.failed) {
        std::fputs("wordclass: cannot read standard input\n", err);
        status = 1;
    }
    if (!written || std::fflush(out) != 0 || std::ferror(out)) {
        std::fputs("wordclass: cannot write standard output\n", err);
        status = 1;
    }
    return status;
}
