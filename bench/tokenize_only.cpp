// A reference for the benchmark: the least that any assembler reading a
// source token by token has to do, and nothing more. It maps the source,
// splits it into the tokens velmot's reader finds there (names and numbers
// between blanks, tabs, "(", ")", ",", line ends and comments; a bracketed
// or quoted item as one token), folds each into a token buffer of 80
// characters and prints how many there were. No statement is parsed, no
// byte encoded, no file written.
//
//   tokenize_only SOURCE
//
// bench/run.sh builds it and times it against cat on the workload, beside
// velmot: the ratio it prints is a floor under velmot's own ratio.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

enum Kind : unsigned char { PART, BLANK, SPECIAL };

struct Kinds {
    Kind of[256];
    constexpr Kinds() : of() {
        for (int c = 0; c < 256; ++c) of[c] = PART;
        for (unsigned char c : {' ', '\t', '(', ')', ',', '\r', '\n'}) of[c] = BLANK;
        for (unsigned char c : {';', '[', '\''}) of[c] = SPECIAL;
    }
};
constexpr Kinds KINDS;

inline Kind kind(char c) { return KINDS.of[static_cast<unsigned char>(c)]; }

inline char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The first character at or after p that is not a blank, eight at a time.
inline const char* skip_blanks(const char* p, const char* end) {
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        const uint64_t diff = word ^ 0x2020202020202020u;
        if (diff != 0) return p + (__builtin_ctzll(diff) >> 3);
        p += 8;
    }
    while (p < end && *p == ' ') ++p;
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tokenize_only SOURCE\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    const char* p = "";
    if (size > 0) {
        void* m = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (m == MAP_FAILED) {
            std::perror(argv[1]);
            return 1;
        }
        p = static_cast<const char*>(m);
    }
    const char* const end = p + size;
    char token[80];
    long tokens = 0;
    uint32_t check = 0;  // depends on every token, so that none is skipped
    while (p < end) {
        p = skip_blanks(p, end);
        if (p == end) break;
        const Kind k = kind(*p);
        if (k == BLANK) {
            ++p;
            continue;
        }
        int n = 0;
        if (k == SPECIAL && *p == ';') {  // a comment: to the end of the line
            const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            p = lf ? static_cast<const char*>(lf) : end;
            continue;
        }
        if (k == SPECIAL) {  // a bracketed or quoted item
            const char closing = *p == '[' ? ']' : '\'';
            token[n++] = *p++;
            while (p < end && *p != closing) {
                if (n < 80) token[n++] = fold(*p);
                ++p;
            }
            if (p < end) ++p;
        } else {
            while (p < end && kind(*p) == PART) {
                if (n < 80) token[n++] = fold(*p);
                ++p;
            }
        }
        ++tokens;
        check = check * 31 + static_cast<unsigned char>(token[0]) + static_cast<unsigned char>(token[n - 1]) +
                static_cast<uint32_t>(n);
    }
    std::printf("%ld tokens (check %08X)\n", tokens, static_cast<unsigned>(check));
    return 0;
}
