#include "reader/token_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <ostream>

#include "diagnostics/diagnostics.h"
#include "reader/source_stack.h"
#include "state/state.h"

namespace velmot {

namespace {

inline char upcase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline char read_char() {
    char c = G.INFI.read();
    if (G.LIST_FILE) LIST_APPEND(c);
    return c;
}

// Speed: the loops of GETST read one character per step, and each step loads
// and stores the state again. The runs below take the characters that need
// no special step at once, on local pointers: blanks, the characters of a
// name or number, the text of a quoted item, the rest of a line. They read
// exactly what the steps would read, put the same characters into ST and the
// listing text and leave the same lookahead in C; every other character
// still goes through the steps.

// Appends the n characters at s, in INFI's text, to the listing text. Speed:
// they are counted at once, with the range checked as before, and copied
// later: a run that follows the pending one in the text extends it, so a
// line costs one copy instead of one per token (FLUSH_LIST_TEXT). A run that
// would overflow the buffer goes character by character, to stop at the
// same character as ever.
[[gnu::noinline]] void list_append_new_run(const char* s, std::size_t n) {
    if (n == 0) return;
    const long last = static_cast<long>(G.LIST_COU) + static_cast<long>(n);
    if (last > MAX_LIST) {
        for (std::size_t k = 0; k < n; ++k) LIST_APPEND(s[k]);
        return;
    }
    FLUSH_LIST_TEXT();
    G.LIST_PENDING = s;
    G.LIST_PENDING_N = n;
    G.LIST_COU = static_cast<int32_t>(last);
}

inline void list_append_run(const char* s, std::size_t n) {
    const long last = static_cast<long>(G.LIST_COU) + static_cast<long>(n);
    if (last > MAX_LIST || G.LIST_PENDING + G.LIST_PENDING_N != s) [[unlikely]] {
        list_append_new_run(s, n);
        return;
    }
    G.LIST_PENDING_N += n;
    G.LIST_COU = static_cast<int32_t>(last);
}

// Reads the n characters at the read position (into the listing text).
inline void read_run(const char* at, std::size_t n) {
    if (G.LIST_FILE) list_append_run(at, n);
    G.INFI.advance(n);
}

// What the plain-token steps do with a character, as a table:
//   NAME      appended to a token that has begun, and begins one (but '\'')
//   SEPARATOR a blank, a tab or a separator: skipped before a token, ends one
//   SPECIAL   a line end, a comment, a quote or a bracket: the steps decide
// "+" and "-" are separators while DATA_TRENNER holds: one table for each.
// UPPER folds a character to capitals as upcase() does.
enum CharKind : unsigned char { NAME, SEPARATOR, SPECIAL };

// The fold tables say the kind and the folded character at once: NAME_BIT
// with the folded character for a NAME, SEPARATOR_BIT for a SEPARATOR, 0
// for a SPECIAL.
constexpr uint16_t NAME_BIT = 0x100;
constexpr uint16_t SEPARATOR_BIT = 0x200;

struct CharTables {
    CharKind plain[256];
    CharKind data[256];
    char upper[256];
    uint16_t plain_fold[256];
    uint16_t data_fold[256];
    constexpr CharTables() : plain(), data(), upper(), plain_fold(), data_fold() {
        for (int c = 0; c < 256; ++c) {
            plain[c] = NAME;
            upper[c] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
        for (unsigned char c : {'\r', ';', '[', '\''}) plain[c] = SPECIAL;
        for (unsigned char c : {' ', '\t', '(', ')', ','}) plain[c] = SEPARATOR;
        std::copy(std::begin(plain), std::end(plain), data);
        data[static_cast<unsigned char>('+')] = data[static_cast<unsigned char>('-')] = SEPARATOR;
        for (int c = 0; c < 256; ++c) {
            const uint16_t folded = NAME_BIT | static_cast<unsigned char>(upper[c]);
            plain_fold[c] = plain[c] == NAME ? folded : plain[c] == SEPARATOR ? SEPARATOR_BIT : 0;
            data_fold[c] = data[c] == NAME ? folded : data[c] == SEPARATOR ? SEPARATOR_BIT : 0;
        }
    }
};
constexpr CharTables CHARS;

inline const CharKind* char_kinds() { return G.DATA_TRENNER ? CHARS.data : CHARS.plain; }
inline const uint16_t* name_folds() { return G.DATA_TRENNER ? CHARS.data_fold : CHARS.plain_fold; }

// Appends the n characters at s to ST, folded to capitals.
void append_upcased(const char* s, std::size_t n) {
    char folded[ST_LENG];
    const std::size_t room = static_cast<std::size_t>(ST_LENG - G.ST.size());
    if (n > room) n = room;  // push_back would drop the rest
    for (std::size_t k = 0; k < n; ++k) folded[k] = CHARS.upper[static_cast<unsigned char>(s[k])];
    G.ST.append(std::string_view(folded, n));
}

// The first character at or after p (p < end) that is not a blank, eight
// blanks compared at a time: the indentation of a line is one step.
inline const char* skip_blanks(const char* p, const char* end) {
    if (p < end && *p != ' ') return p;  // mostly: no blank at all
    constexpr uint64_t BLANKS = 0x2020202020202020u;
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        const uint64_t diff = word ^ BLANKS;
        if (diff != 0) {
            // The lowest byte that differs is the first one in memory on a
            // little-endian machine; elsewhere the bytes are looked at below.
            if constexpr (std::endian::native == std::endian::little) return p + (std::countr_zero(diff) >> 3);
            break;
        }
        p += 8;
    }
    while (p < end && *p == ' ') ++p;
    return p;
}

// The first ']' or line end at or after p, before stop; stop where there is
// none. Eight characters compared at a time (a byte of 0 in word ^ pattern
// lends its top bit to the lowest such byte exactly).
inline const char* bracket_close_or_line_end(const char* p, const char* stop) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t ONES = 0x0101010101010101u, TOPS = 0x8080808080808080u;
        while (stop - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t close = word ^ (ONES * ']'), lf = word ^ (ONES * '\n');
            const uint64_t found = (((close - ONES) & ~close) | ((lf - ONES) & ~lf)) & TOPS;
            if (found != 0) return p + (std::countr_zero(found) >> 3);
            p += 8;
        }
    }
    while (p < stop && *p != ']' && *p != '\n') ++p;
    return p;
}

// A token begins with the character at position pos: its line in the
// listing text, its position in the file and its place for the diagnostics.
inline void mark_token_at(std::size_t pos) {
    G.LIST_TOKEN = G.LIST_POI;
    G.TOKEN_POS = pos;
    const std::size_t column = G.TOKEN_POS >= G.LINE_START ? G.TOKEN_POS - G.LINE_START + 1 : 1;
    G.TOKEN_PLACE = G.LINE_PLACE;
    G.TOKEN_PLACE.column = static_cast<int32_t>(column);
}

// A token begins with the character just read.
inline void mark_token_start() { mark_token_at(G.INFI.pos() - 1); }

// The file ended inside a quoted or bracketed item.
void unclosed_item() {
    SHOW_ERROR(SYNTAX);
    G.C = ' ';
}

// The steps of the plain-token loop that need nothing special, at once: with
// ST empty the blanks before a token and the token's first character, then
// the characters that continue it, and a blank or separator that ends it
// (STOP set, C that character, a tab as a blank). Stops before any other
// character, which the steps then read.
void plain_token_run() {
    const char* const at = G.INFI.cursor();
    const char* const end = G.INFI.limit();
    const CharKind* const kinds = char_kinds();
    auto kind = [kinds](const char* c) { return kinds[static_cast<unsigned char>(*c)]; };
    const char* p = at;
    if (G.ST.empty()) {
        for (;;) {
            p = skip_blanks(p, end);
            if (p == end || *p != '\t') break;
            ++p;
        }
        if (p == end || kind(p) != NAME) {
            // Blanks only: a blank each (a tab too), nothing else begins here.
            if (p != at) {
                read_run(at, static_cast<std::size_t>(p - at));
                G.C = ' ';
            }
            return;
        }
        mark_token_at(G.INFI.pos() + static_cast<std::size_t>(p - at));
    }
    // The token's characters, folded on the way; push_back drops those
    // beyond the capacity of ST.
    char folded[ST_LENG];
    const std::size_t room = static_cast<std::size_t>(ST_LENG - G.ST.size());
    const char* const copy_end = static_cast<std::size_t>(end - p) > room ? p + room : end;
    char* f = folded;
    for (; p < copy_end && kind(p) == NAME; ++p) *f++ = CHARS.upper[static_cast<unsigned char>(*p)];
    if (p == copy_end && p < end && kind(p) == NAME) {
        G.TOKEN_CUT = true;  // beyond the capacity
        while (p < end && kind(p) == NAME) ++p;
    }
    G.ST.append(std::string_view(folded, static_cast<std::size_t>(f - folded)));
    if (p < end && kind(p) == SEPARATOR) {
        G.C = *p == '\t' ? ' ' : *p;
        G.STOP = true;
        ++p;
    } else if (p != at) {
        G.C = p[-1];
    }
    read_run(at, static_cast<std::size_t>(p - at));
}

// Step 4 of GETST: moves C to the next character that is not blank.
void skip_to_lookahead() {
    while (G.C == ' ' && !G.INFI.eof()) {
        // The blanks and the character after them, as a loop of read_char()
        // while C is a blank would read them.
        const char* const at = G.INFI.cursor();
        const char* const end = G.INFI.limit();
        const char* p = skip_blanks(at, end);
        if (p < end) ++p;
        G.C = p[-1];
        read_run(at, static_cast<std::size_t>(p - at));
        if (G.C == '\r' || G.C == ';')
            NEW_LINE();
        else if (G.C >= 'a' && G.C <= 'z')
            G.C = upcase(G.C);
        else if (G.C == '\t')
            G.C = ' ';
    }
}

// The rest of a quoted or bracketed item whose first character is in ST:
// the characters up to the closing one go into ST (folded when fold), the
// closing one into C. False when the file ends first: then every character
// left has been read and stored.
bool read_item_rest(char closing, bool fold) {
    const char* const at = G.INFI.cursor();
    const std::size_t left = static_cast<std::size_t>(G.INFI.limit() - at);
    const void* found = std::memchr(at, closing, left);
    const std::size_t inside = found ? static_cast<std::size_t>(static_cast<const char*>(found) - at) : left;
    // The closing character needs room too.
    if (inside + 1 > static_cast<std::size_t>(ST_LENG - G.ST.size())) G.TOKEN_CUT = true;
    if (fold) {
        append_upcased(at, inside);
    } else {
        G.ST.append(std::string_view(at, inside));
    }
    const std::size_t n = found ? inside + 1 : inside;
    if (n > 0) G.C = at[n - 1];
    COUNT_TEXT_LINES(at, n);
    read_run(at, n);
    return found != nullptr;
}

}  // namespace

void SET_LIST_POI() { G.LIST_INST[G.INSTRUC] = G.LIST_TOKEN; }

void COUNT_TEXT_LINES(const char* at, std::size_t n) {
    const char* const end = at + n;
    for (const char* lf = static_cast<const char*>(std::memchr(at, '\n', n)); lf != nullptr;
         lf = static_cast<const char*>(std::memchr(lf + 1, '\n', static_cast<std::size_t>(end - lf - 1)))) {
        ++G.LINE_PLACE.line;
        G.LINE_START = static_cast<std::size_t>(lf + 1 - G.INFI.text().data());
    }
}

void READ_RUN(std::size_t n) {
    COUNT_TEXT_LINES(G.INFI.cursor(), n);
    read_run(G.INFI.cursor(), n);
}

void FLUSH_LIST_TEXT() {
    const std::size_t n = G.LIST_PENDING_N;
    if (n == 0) return;
    const long last = G.LIST_COU;
    std::memcpy(G.LIST_MEM.range(last - static_cast<long>(n) + 1, last), G.LIST_PENDING, n);
    G.LIST_PENDING_N = 0;
}

void KEEP_LIST_TEXT() {
    if (G.LIST_SOURCE.is_open()) return;  // kept already
    const std::string_view text = G.INFI.text();
    const bool whole = G.LIST_PENDING_N > 0 && G.LIST_PENDING_N == static_cast<std::size_t>(G.LIST_COU);
    if (whole && !G.INC_FILE && G.LIST_PENDING >= text.data() && G.LIST_PENDING < text.data() + text.size()) {
        const std::size_t offset = static_cast<std::size_t>(G.LIST_PENDING - text.data());
        G.LIST_SOURCE = std::move(G.INFI);
        G.INFI.close();
        G.LIST_PENDING = G.LIST_SOURCE.text().data() + offset;  // a text of its own may have moved
        return;
    }
    FLUSH_LIST_TEXT();
}

namespace {

// The listing text lies in the main file's kept text (KEEP_LIST_TEXT).
inline bool list_text_kept() {
    return G.LIST_SOURCE.is_open() && G.LIST_PENDING_N == static_cast<std::size_t>(G.LIST_COU);
}

}  // namespace

const char* LIST_TEXT(int32_t from, int32_t to) {
    const char* const in_table = G.LIST_MEM.range(from, to);
    return list_text_kept() ? G.LIST_PENDING + (from - 1) : in_table;
}

const char* LIST_TEXT_END() {
    if (list_text_kept()) {
        const std::string_view text = G.LIST_SOURCE.text();
        return text.data() + text.size();
    }
    return G.LIST_MEM.range(1, MAX_LIST) + MAX_LIST;
}

void LIST_APPEND(char c) {
    // Mostly c is the character just read, as it stands in the text, right
    // after the pending characters: it joins them (or begins them).
    const char* const read = G.INFI.pos() > 0 ? G.INFI.cursor() - 1 : nullptr;
    if (read && *read == c && G.LIST_COU < MAX_LIST &&
        (G.LIST_PENDING_N == 0 || G.LIST_PENDING + G.LIST_PENDING_N == read)) {
        if (G.LIST_PENDING_N == 0) G.LIST_PENDING = read;
        ++G.LIST_PENDING_N;
        ++G.LIST_COU;
        return;
    }
    FLUSH_LIST_TEXT();
    ++G.LIST_COU;
    G.LIST_MEM[G.LIST_COU] = c;
}

namespace {

// The progress count on the console, every LINEDELTA lines.
[[gnu::noinline]] void show_progress() {
    CONSOLE() << '\r' << std::setw(6) << G.LINE_NR << std::flush;
    G.LINE_STEP += LINEDELTA;
}

// One more line begins.
inline void count_line() {
    ++G.LINE_NR;
    ++G.LINE_PLACE.line;
    if (G.LINE_NR >= G.LINE_STEP) [[unlikely]]
        show_progress();
}

}  // namespace

void NEW_LINE() {
    if (G.LIST_FILE) {
        // The rest of the line up to its line feed into the listing text.
        const char* const at = G.INFI.cursor();
        const std::size_t left = static_cast<std::size_t>(G.INFI.limit() - at);
        // Mostly called at a carriage return: only its line feed is left.
        const void* lf = left > 0 && *at == '\n' ? at : std::memchr(at, '\n', left);
        const std::size_t n = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - at) + 1 : left;
        if (n > 0) G.C = at[n - 1];
        read_run(at, n);
        G.LIST_OLD = G.LIST_POI;
        G.LIST_POI = G.LIST_COU + 1;
    } else if (!G.INFI.eof()) {
        G.INFI.skip_line();
    }
    G.C = ' ';
    G.LINE_START = G.INFI.pos();
    count_line();
    // At the end of an include file reading goes back to the source below
    // it, and C is that source's lookahead again. That ends the token being
    // read, even an empty one: else the loop of GETST would read on behind
    // the lookahead, and the lookahead would be lost.
    bool included_file_ended = false;
    if (G.INFI.eof() && G.INC_FILE && !G.SOURCE_END_HELD) {
        END_INCLUDE();
        included_file_ended = true;
    }
    if (!G.ST.empty() || G.INFI.eof() || included_file_ended) G.STOP = true;
    G.LIST_CTRL = G.STOP;
}

namespace {

// One step towards the lookahead: the next character of the line into C, a
// tab as a blank; a line end or a comment finishes the line (C a blank).
void read_lookahead() {
    if (G.INFI.eoln()) {
        NEW_LINE();
        return;
    }
    G.C = G.INFI.read();
    if (G.C == '\t') G.C = ' ';
    if (G.LIST_FILE) LIST_APPEND(G.C);
    if (G.C == ';') NEW_LINE();
}

}  // namespace

namespace {

// A line end has been read up to its line feed, and the next line begins,
// before the end of the file: what NEW_LINE does then, after a token (STOP
// holds).
inline void next_line() {
    if (G.LIST_FILE) {
        G.LIST_OLD = G.LIST_POI;
        G.LIST_POI = G.LIST_COU + 1;
    }
    G.C = ' ';
    G.LINE_START = G.INFI.pos();
    count_line();
    G.LIST_CTRL = true;
}

// skip_to_lookahead when C is a blank after a line end, at once while the
// lines are plain: blanks and tabs, then a character that is the lookahead,
// or a comment or nothing up to a line feed before the end of the file.
// False, at a line start, where the steps must go on. For GET_C, which
// lists a tab as a blank, (tabs false) a tab is left to the steps, and so is
// a line feed, which ends its line there.
[[gnu::always_inline]] inline bool fast_lookahead(bool tabs = true) {
    const char* const end = G.INFI.limit();
    for (;;) {
        const char* const line = G.INFI.cursor();
        const char* q = line;
        for (;;) {
            q = skip_blanks(q, end);
            if (q == end || *q != '\t') break;
            if (!tabs) return false;
            ++q;
        }
        if (q == end) return false;
        const char c = *q;
        if (!tabs && c == '\n') return false;
        if (c != '\r' && c != ';') {
            G.C = CHARS.upper[static_cast<unsigned char>(c)];
            read_run(line, static_cast<std::size_t>(q + 1 - line));
            return true;
        }
        const char* const lf = static_cast<const char*>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
        if (!lf || end - lf < 2) return false;
        read_run(line, static_cast<std::size_t>(lf + 1 - line));
        next_line();
    }
}

}  // namespace

void GET_C() {
    // Mostly the next character is the lookahead itself.
    if (!G.INFI.eof()) {
        const char c = *G.INFI.cursor();
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') {
            G.INFI.advance(1);
            if (G.LIST_FILE) LIST_APPEND(c);
            G.C = upcase(c);
            return;
        }
        // Else mostly the line ends after a token, and the lookahead is on
        // a later line: the line end as NEW_LINE does it, and what follows
        // as the steps below read it, at once where the lines are plain.
        const char* const at = G.INFI.cursor();
        if (c == '\r' && !G.ST.empty() && G.INFI.limit() - at >= 3 && at[1] == '\n') {
            read_run(at, 2);
            G.STOP = true;
            next_line();
            if (fast_lookahead(false)) return;
        }
    }
    do {
        if (G.INFI.eof()) {
            // Nothing left to read: the caller sees a blank and reports its own error.
            G.C = ' ';
            return;
        }
        // A run of blanks at once: each would be one step below, C a blank.
        const char* const at = G.INFI.cursor();
        const std::size_t blanks = static_cast<std::size_t>(skip_blanks(at, G.INFI.limit()) - at);
        if (blanks > 0) {
            read_run(at, blanks);
            G.C = ' ';
            continue;
        }
        read_lookahead();
    } while (G.C == ' ');
    G.C = upcase(G.C);
}

namespace {

// A quoted or bracketed item (C is its opening quote or bracket); false
// when the file ends inside it.
[[gnu::noinline]] bool quoted_item() {
    G.STOP = false;
    G.FOUND = (G.C == '[');
    mark_token_start();
    const char closing = G.FOUND ? ']' : '\'';
    G.ST.clear();
    if (G.FOUND) G.C = upcase(G.C);
    G.ST.push_back(G.C);
    if (!read_item_rest(closing, G.FOUND)) {
        unclosed_item();
        return false;
    }
    G.ST.push_back(G.C);
    // The lookahead is folded, and a comment right after the item is a
    // comment, as after any other token.
    read_lookahead();
    G.C = upcase(G.C);
    return true;
}

// One step of the plain-token loop: the next character, whatever it is;
// false when the file ends inside a quoted item. Out of line, so that the
// runs of GETST keep their registers.
[[gnu::noinline]] bool plain_token_step() {
    if (G.INFI.eof()) {
        G.C = ' ';
        G.STOP = true;
        return true;
    }
    G.C = read_char();
    if (G.C == '\r') {
        NEW_LINE();
    } else if (G.C == '\'' && G.ST.empty()) {
        mark_token_start();
        G.ST.push_back(G.C);
        if (!read_item_rest('\'', false)) {
            unclosed_item();
            return false;
        }
        G.ST.push_back(G.C);
    } else if (G.C == ';') {
        NEW_LINE();
    } else if (G.C == '[' && !G.ST.empty()) {
        G.STOP = true;
    } else {
        if (G.C == '\t') G.C = ' ';
        if (G.C != ' ' || !G.ST.empty()) {
            if (TRENNER(G.C)) {
                G.STOP = true;
            } else {
                if (G.ST.empty()) mark_token_start();
                // A quote after other characters, but for the one of X'1F
                // and B'101: a character constant within the token.
                if (G.C == '\'' && G.ST.back() != 'X' && G.ST.back() != 'B') G.TOKEN_QUOTE = true;
                if (G.ST.size() == ST_LENG) G.TOKEN_CUT = true;
                G.ST.push_back(upcase(G.C));
            }
        }
    }
    return true;
}

// The common plain token at once, on local pointers, with one store of the
// state at the end: blanks and tabs before it (when C is a blank or a
// separator), its characters, the separator, line end, comment or bracket
// that ends it, and the blanks up to the lookahead. It reads exactly what
// the steps and runs above would read and leaves the same state; a token of
// any other shape (it ends at the end of the file, holds a quote, or no
// token begins before a separator) is left to them: then nothing has been
// changed, and false is returned.
bool fast_plain_token() {
    const char* const at = G.INFI.cursor();
    const char* const end = G.INFI.limit();
    const uint16_t* const folds = name_folds();
    auto fold = [folds](char c) { return folds[static_cast<unsigned char>(c)]; };
    const char* p = at;
    char* const st = G.ST.data();  // every path of GETST sets ST anew
    int len = 0;
    std::size_t token_at;
    char c = G.C;
    if (!TRENNER(c)) {
        st[0] = c;
        len = 1;
        token_at = G.INFI.pos() - 1;
    } else {
        for (;;) {
            p = skip_blanks(p, end);
            if (p == end || *p != '\t') break;
            ++p;
        }
        if (p == end || !(fold(*p) & NAME_BIT)) return false;
        token_at = G.INFI.pos() + static_cast<std::size_t>(p - at);
    }
    // The token's characters, folded; those beyond the capacity of ST are
    // read and dropped.
    // One index steps through the text and ST together.
    const std::size_t room = static_cast<std::size_t>(ST_LENG - len);
    const std::size_t left = static_cast<std::size_t>(end - p);
    const std::size_t copy_n = left > room ? room : left;
    char* const to = st + len;
    std::size_t i = 0;
    for (; i < copy_n; ++i) {
        const uint16_t f = fold(p[i]);
        if (!(f & NAME_BIT)) break;
        to[i] = static_cast<char>(f);
    }
    len += static_cast<int>(i);
    p += i;
    if (i == copy_n) {
        const char* const full = p;
        while (p < end && (fold(*p) & NAME_BIT)) ++p;
        if (p != full) return false;  // longer than ST: the steps report it
    }
    if (p == end) return false;
    // What ends it.
    enum { LOOKAHEAD, LINE_END, DONE } then = LOOKAHEAD;
    c = *p;
    if (fold(c) & SEPARATOR_BIT) {
        if (c == '\t') c = ' ';
    } else if (c == '\r' || c == ';') {
        then = LINE_END;
    } else if (c == '[') {
        then = DONE;
    } else {
        return false;  // a quote inside the token
    }
    ++p;
    // The blanks up to the lookahead, on the same line.
    if (then == LOOKAHEAD) {
        while (c == ' ' && p < end) {
            p = skip_blanks(p, end);
            if (p == end) break;
            c = *p++;
            if (c == '\r' || c == ';') {
                then = LINE_END;
                break;
            }
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            else if (c == '\t')
                c = ' ';
        }
    }
    G.LIST_TOKEN = G.LIST_POI;
    G.TOKEN_POS = token_at;
    const std::size_t column = token_at >= G.LINE_START ? token_at - G.LINE_START + 1 : 1;
    G.TOKEN_PLACE = G.LINE_PLACE;
    G.TOKEN_PLACE.column = static_cast<int32_t>(column);
    G.ST.set_size(len);
    G.STOP = true;
    if (then == LINE_END) {
        // Mostly the token ends its line, and a later line holds the next
        // token: the line ends as NEW_LINE does them, and the lookahead as
        // skip_to_lookahead reads it, at once. Lines of blanks or of a
        // comment between them are stepped over the same way.
        const char* lf = c == '\r' && p < end && *p == '\n' ? p : nullptr;
        if (!lf) lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (lf && end - lf >= 2) {
            read_run(at, static_cast<std::size_t>(lf + 1 - at));
            next_line();
            if (fast_lookahead()) return true;
            skip_to_lookahead();
            return true;
        }
    }
    G.C = c;
    read_run(at, static_cast<std::size_t>(p - at));
    if (then == LINE_END) {
        NEW_LINE();
        skip_to_lookahead();
    }
    return true;
}

// A bracketed item at once, as quoted_item and skip_to_lookahead read it,
// when it fits in ST and a character that is not a line end, a comment or a
// tab follows it. False, with nothing changed, for any other.
bool fast_bracket_item() {
    const char* const at = G.INFI.cursor();
    const char* const end = G.INFI.limit();
    const char* const stop = end - at > ST_LENG - 2 ? at + (ST_LENG - 2) : end;
    const char* const q = bracket_close_or_line_end(at, stop);
    // (An item over lines is left to the steps, which count its line ends for the places.)
    if (q == stop || *q == '\n' || end - q < 2) return false;
    const char c = q[1];
    // (A tab there goes into the listing text as a blank: the steps do that.)
    if (c == '\r' || c == '\n' || c == ';' || c == '\t') return false;
    G.STOP = false;
    G.FOUND = true;
    mark_token_start();
    char* const st = G.ST.data();
    int len = 0;
    st[len++] = '[';
    for (const char* s = at; s < q; ++s) st[len++] = CHARS.upper[static_cast<unsigned char>(*s)];
    st[len++] = ']';
    G.ST.set_size(len);
    G.C = CHARS.upper[static_cast<unsigned char>(c)];
    read_run(at, static_cast<std::size_t>(q + 2 - at));
    if (G.C == ' ') skip_to_lookahead();
    return true;
}

}  // namespace

namespace {

// A plain token of any shape, step by step (see fast_plain_token). Out of
// line, so that GETST's common path keeps a small frame.
// A token longer than ST: an error, but for a quoted item that the caller
// reads from the source text itself (LONG_ITEMS), which TOKEN_CUT tells.
void token_cut() {
    if (G.LONG_ITEMS && G.ST.at(0) == '\'') return;
    G.TOKEN_CUT = false;
    SHOW_ERROR(E_TOKEN_TOO_LONG);
}

[[gnu::noinline]] void plain_token() {
    G.TOKEN_CUT = false;
    if (!TRENNER(G.C)) {
        G.ST.assign(std::string_view(&G.C, 1));
        mark_token_start();
    } else {
        G.ST.clear();
    }
    G.STOP = false;
    while (!G.STOP) {
        plain_token_run();
        if (G.STOP) break;
        if (!plain_token_step()) return;
    }
    skip_to_lookahead();
    if (G.TOKEN_CUT) token_cut();
}

}  // namespace

namespace {

// A quoted or bracketed item and its lookahead. Out of line, like
// plain_token.
[[gnu::noinline]] void item_token() {
    if (G.C == '[' && fast_bracket_item()) return;
    G.TOKEN_CUT = false;
    if (quoted_item()) skip_to_lookahead();
    if (G.TOKEN_CUT) token_cut();
}

}  // namespace

void READ_TOKEN_TEXT(std::size_t from, std::size_t to) {
    const std::string_view text = G.INFI.text();
    // Where the reader has read beyond the text already, the token began at
    // from and the lookahead behind it stands: ST alone is new.
    const bool behind = to > G.INFI.pos();
    if (behind) {
        G.LIST_CTRL = false;
        mark_token_at(from);
    }
    G.ST.clear();
    bool quoted = false;
    bool cut = false;
    for (std::size_t p = from; p < to; ++p) {
        char c = text[p];
        if (c == '\'' && !quoted) {
            // The quote of X'1F or B'101 opens nothing.
            const char before = p > from ? CHARS.upper[static_cast<unsigned char>(text[p - 1])] : '\0';
            auto name_char = [](char k) {
                const char u = CHARS.upper[static_cast<unsigned char>(k)];
                return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.' || u == '$';
            };
            const bool base = (before == 'X' || before == 'B') && (p - 1 == from || !name_char(text[p - 2]));
            if (!base) quoted = true;
        } else if (c == '\'' && quoted) {
            quoted = false;
        } else if (!quoted) {
            c = CHARS.upper[static_cast<unsigned char>(c)];
        }
        if (G.ST.size() == ST_LENG)
            cut = true;
        else
            G.ST.push_back(c);
    }
    if (behind) {
        COUNT_TEXT_LINES(G.INFI.cursor(), to - G.INFI.pos());
        read_run(G.INFI.cursor(), to - G.INFI.pos());
        G.C = ' ';
        G.STOP = true;
        skip_to_lookahead();
    }
    if (cut) SHOW_ERROR(E_TOKEN_TOO_LONG);
}

void GETST() {
    G.LIST_CTRL = false;
    if (G.C == '\'' || G.C == '[') {
        item_token();
    } else if (!fast_plain_token()) {
        plain_token();
    }
}

}  // namespace velmot
