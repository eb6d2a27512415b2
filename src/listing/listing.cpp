#include "listing/listing.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <algorithm>
#include <string>
#include <vector>

#include "state/vector_code.h"

#include "output/hex_text.h"
#include "output/output_files.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

// Speed: the listing is the source text with the addresses and code bytes
// put in front of its lines. It was built character by character into a
// growing string; here it is written through a pointer into the output
// buffer (OutputFile), which goes to the file whenever it is full, the text
// of a line copied and searched for its line feed sixteen characters a step,
// its range of LIST_MEM checked once, the entries of the record tables
// checked as one range each, and the address and code bytes formatted
// eight bytes at once (hex_text.h). The text written is the same.

// A run of blanks copied at once (fixed-size copies; only those wanted count).
constexpr std::size_t BLANK_RUN = 32;
constexpr char BLANKS[BLANK_RUN + 1] = "                                ";

// The characters at s up to the first line feed, the line feed included,
// or all n of them when there is none, copied to o; returns their number.
// Takes sixteen characters a step where the text is not near readable (the
// end of LIST_MEM): may then read and write up to 15 characters more than
// it copies (the output has the slack).
inline std::size_t copy_line(char* o, const char* s, std::size_t n, [[maybe_unused]] const char* readable) {
#if VELMOT_SSE2
    constexpr std::size_t STEP = sizeof(__m128i);
    if (static_cast<std::size_t>(readable - s) >= n + STEP) {
        const __m128i line_feed = _mm_set1_epi8('\n');
        for (std::size_t i = 0;; i += STEP) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), v);
            const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, line_feed)));
            if (found != 0 || n - i <= STEP) {
                // A line feed beyond the text is none of it.
                const std::size_t len = found != 0 ? i + static_cast<std::size_t>(std::countr_zero(found)) + 1 : n;
                return std::min(len, n);
            }
        }
    }
#endif
    const void* lf = std::memchr(s, '\n', n);
    const std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - s) + 1 : n;
    std::memcpy(o, s, len);
    return len;
}

// The n <= 8 code bytes at MEM_AR[mem] as hex digits at p, two blanks for
// each missing one and two more: 18 columns (and up to 32 more written
// beyond them). Eight bytes are written where MEM_AR has them, a loop of a
// fixed count, and the blanks over those beyond n.
inline char* put_code_column(char* p, int32_t mem, int32_t n) {
    if (n > 0) {
        const uint8_t* const b = G.MEM_AR.range(mem, mem + n - 1);
        PUT_HEX_BYTES_8(p, b);  // MEM_AR has room for the read beyond n
    }
    std::memcpy(p + 2 * n, BLANKS, BLANK_RUN);
    return p + 18;
}

// The address line's head with -code: the eight digits of address, two
// blanks, the n <= 8 code bytes at MEM_AR[mem] as hex digits, and blanks to
// the eighteenth column of the code (up to 32 more written beyond it);
// returns p + 28.
inline char* put_address_and_code(char* p, uint32_t address, int32_t mem, int32_t n) {
    p = PUT_HEX_WORD(p, address);
    return put_code_column(PUT_LITERAL(p, "  "), mem, n);
}

// The code bytes of a record not shown yet: MEM_AR[mem + shown .. mem + len - 1].
struct CodeLeft {
    int32_t mem, shown, len;
};

// The lines that conditional assembly passed over, in the order of their
// place in LIST_MEM: their prefix is marked.
struct Skipped {
    const int32_t* next;
    const int32_t* end;
    // Marks the prefix at p when the line at position pos was passed over.
    void mark(char* p, int32_t pos) {
        while (next != end && *next < pos) ++next;
        if (next != end && *next == pos) std::memcpy(p, "skipped", 7);
    }
};
Skipped skipped_lines;

// The error lines of a failed run's listing, in the order of the lines they
// stand under (ListedError::list_at), each written after the line feed that
// ends its line: "*** " and the error's line for editors.
struct ErrorLines {
    std::vector<ListedError> lines;
    std::size_t next = 0;
    bool pending() const { return next < lines.size(); }
    // The error lines of the lines that begin at or before position lf (a
    // line feed just written).
    char* put(OutputFile& file, char* p, int32_t lf) {
        while (next < lines.size() && lines[next].list_at <= lf) p = put_line(file, p, lines[next++].text);
        return p;
    }
    // Those left after the last line; a last line without line end is ended first.
    char* put_rest(OutputFile& file, char* p) {
        if (!pending()) return p;
        if (G.LIST_COU > 0 && *LIST_TEXT(G.LIST_COU, G.LIST_COU) != '\n') p = file.put(p, "\r\n");
        while (next < lines.size()) p = put_line(file, p, lines[next++].text);
        return p;
    }
    static char* put_line(OutputFile& file, char* p, const std::string& text) {
        p = file.put(p, "*** ");
        p = file.put(p, text.data(), text.size());
        return file.put(p, "\r\n");
    }
};
ErrorLines error_lines;

// Lines of ten blanks and up to eight code bytes, until every byte is shown.
char* put_code_lines(OutputFile& file, char* p, CodeLeft& code) {
    const uint8_t* at = G.MEM_AR.range(code.mem + code.shown, code.mem + code.len - 1);
    while (code.shown < code.len) {
        const int32_t n = code.len - code.shown < 8 ? code.len - code.shown : 8;
        p = file.room(p);
        std::memcpy(p, BLANKS, 10);
        if (n == 8)
            p = PUT_HEX_BYTES_8(p + 10, at);
        else
            p = PUT_HEX_BYTES(p + 10, at, static_cast<std::size_t>(n));
        p = PUT_LITERAL(p, "\r\n");
        at += n;
        code.shown += n;
    }
    return p;
}

// The text LIST_MEM[from..to] (from <= to) at p, the prefix after every
// line feed but a last one, and after the first line feed the code bytes
// left.
char* put_text(OutputFile& file, char* p, int32_t from, int32_t to, std::size_t prefix, CodeLeft code) {
    const char* s = LIST_TEXT(from, to);
    const char* const readable = LIST_TEXT_END();
    std::size_t n = static_cast<std::size_t>(to - from) + 1;
    while (n > 0) {
        constexpr std::size_t PIECE = 4096;
        p = file.room(p, PIECE);
        const std::size_t len = copy_line(p, s, n < PIECE ? n : PIECE, readable);
        p += len;
        s += len;
        n -= len;
        if (p[-1] != '\n') continue;
        if (code.shown < code.len) p = put_code_lines(file, p, code);
        if (error_lines.pending()) p = error_lines.put(file, p, to - static_cast<int32_t>(n));
        if (n > 0) {
            p = file.room(p);
            std::memcpy(p, BLANKS, BLANK_RUN);
            skipped_lines.mark(p, to - static_cast<int32_t>(n) + 1);
            p += prefix;
        }
    }
    return p;
}

}  // namespace

void WR_LIST(bool succeeded) {
    if (succeeded) CONSOLE() << " write LIST-File ... " << std::flush;
    error_lines = ErrorLines{};
    if (!succeeded) {
        error_lines.lines = G.LISTED_ERRORS;
        std::stable_sort(error_lines.lines.begin(), error_lines.lines.end(),
                         [](const ListedError& a, const ListedError& b) { return a.list_at < b.list_at; });
    }
    const bool code = G.LIST_CODE;
    const std::size_t prefix = code ? 28 : 10;
    const int32_t records = G.INSTRUC;
    const int32_t* const adr = records > 0 ? G.INST_ADR.range(1, records) : nullptr;
    const int32_t* const mem_of = records > 0 ? G.INST_MEM.range(1, records) : nullptr;
    const int32_t* const len_of = records > 0 ? G.INST_LENG.range(1, records) : nullptr;
    const int32_t* const text_of = records > 0 ? G.LIST_INST.range(1, records + 1L) : nullptr;

    const char* const readable = LIST_TEXT_END();
    constexpr std::size_t SHORT_TEXT = 256;
    static_assert(10 + 18 + SHORT_TEXT + 32 + 16 <= OutputFile::LINE_ROOM, "a short record's text fits a line's room");
    // The text read, 1..LIST_COU, as one array: a record's text within it
    // needs no check of its own (any other goes through LIST_TEXT's).
    const int32_t count = G.LIST_COU;
    const char* const text = count > 0 ? LIST_TEXT(1, count) : nullptr;  // text[i - 1]: position i

    OutputFile file(G.OUTPUT_STEM + ".LST");
    char* p = file.start();
    skipped_lines = {G.LIST_SKIPPED.data(), G.LIST_SKIPPED.data() + G.LIST_SKIPPED.size()};
    const int32_t first = G.LIST_INST[1];
    if (first > 1) {
        p = file.room(p);
        std::memcpy(p, BLANKS, BLANK_RUN);  // the text before the first statement: never passed over
        p += prefix;
        p = put_text(file, p, 1, first - 1, prefix, CodeLeft{0, 0, 0});
    }
    for (int32_t r = 0; r < records; ++r) {
        p = file.room(p);
        const int32_t mem = mem_of[r];
        const int32_t len = len_of[r];
        int32_t shown = 0;
        if (code) {
            shown = std::clamp(len, 0, 8);
            p = put_address_and_code(p, static_cast<uint32_t>(adr[r]), mem, shown);
        } else {
            p = PUT_HEX_WORD(p, static_cast<uint32_t>(adr[r]));
            p = PUT_LITERAL(p, "  ");
        }
        const int32_t from = text_of[r];
        const int32_t to = text_of[r + 1] - 1;
        if (from > to) continue;
        CodeLeft left = code ? CodeLeft{mem, shown, len} : CodeLeft{0, 0, 0};
        const std::size_t n = static_cast<std::size_t>(to - from) + 1;
        if (n <= SHORT_TEXT && !error_lines.pending()) [[likely]] {
            // Mostly the record's text is its one line, or a few: copied
            // here, the first line with the room asked for above.
            const char* s = from >= 1 && to <= count ? text + (from - 1) : LIST_TEXT(from, to);
            std::size_t rest = n;
            for (;;) {
                const std::size_t line = copy_line(p, s, rest, readable);
                p += line;
                s += line;
                rest -= line;
                if (p[-1] == '\n' && left.shown < left.len) p = put_code_lines(file, p, left);
                if (rest == 0) break;
                p = file.room(p);
                std::memcpy(p, BLANKS, BLANK_RUN);
                skipped_lines.mark(p, to - static_cast<int32_t>(rest) + 1);
                p += prefix;
            }
            continue;
        }
        p = put_text(file, p, from, to, prefix, left);
    }
    p = error_lines.put_rest(file, p);
    file.finish(p);
    error_lines = ErrorLines{};
    // The count of the source text: the line ends added at a change of files are none of it.
    if (succeeded) CONSOLE() << G.LIST_COU - G.LIST_ADDED << " bytes source text\n";
}

}  // namespace velmot
