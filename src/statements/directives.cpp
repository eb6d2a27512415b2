#include "statements/directives.h"

#include <cstring>

#include "diagnostics/diagnostics.h"
#include "image/code_image.h"
#include "reader/expressions.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"
#include "statements/statement_loop.h"

namespace velmot {

void DO_EXTERNA() {
    do {
        GETST();
        bool duplicate = false;
        for (int32_t i = 0; i <= G.EXT_ROUTS; ++i) {
            if (G.ST == G.EXT_ROUT[i]) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) {
            SHOW_ERROR(E_EXT_DUPLICATE);
        } else {
            if (G.ST.size() > NAME_LENG) SHOW_ERROR(E_NAME_TOO_LONG);
            ++G.EXT_ROUTS;
            G.EXT_ROUT[G.EXT_ROUTS].assign(G.ST.view());
        }
    } while (G.C == ',');
}

namespace {

// Whether a fill byte follows the operand: a comma on the operand's line
// with more behind it. A comma that ends the line (before blanks, a comment
// or the line end), or that stands on a later line, gives none and
// separates as any comma does.
bool fill_follows() {
    if (G.C != ',') return false;
    if (G.LINE_PLACE.line != G.TOKEN_PLACE.line || G.LINE_PLACE.file != G.TOKEN_PLACE.file) return false;
    const char* p = G.INFI.cursor();  // behind the comma
    const char* const end = G.INFI.limit();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    return p < end && *p != '\r' && *p != '\n' && *p != ';';
}

// The fill byte after the comma, a constant of -128..255 (a negative value
// is its two's complement byte); -1 where there is none or it is faulty.
int32_t read_fill() {
    if (!fill_follows()) return -1;
    GETST_VALUE();
    GET_ZAHL();
    if (!G.KONSTANTE) {
        SHOW_ERROR(E_CONST_EXPECTED);
        return -1;
    }
    if (G.ZAHL < -128 || G.ZAHL > 255) {
        SHOW_ERROR(E_CONST_RANGE);
        return -1;
    }
    return G.ZAHL & 0xFF;
}

// A count of a reservation: a constant of at least 0; 0 when it is faulty.
int32_t read_count() {
    GETST_VALUE();
    GET_ZAHL();
    if (!G.KONSTANTE) {
        SHOW_ERROR(E_CONST_EXPECTED);
        return 0;
    }
    if (G.ZAHL < 0) {
        SHOW_ERROR(E_CONST_RANGE);
        return 0;
    }
    return G.ZAHL;
}

}  // namespace

void DO_ALIGN() {
    GETST_VALUE();
    GET_ZAHL();
    if (!G.KONSTANTE)
        SHOW_ERROR(E_CONST_EXPECTED);
    else if (G.ZAHL < 1)
        SHOW_ERROR(E_CONST_RANGE);
    ++G.ALIGNS;
    G.ALIGN_AR[G.ALIGNS] = G.ZAHL;
    G.ALIGN_IN[G.ALIGNS] = G.INSTRUC;
    if (G.C == ',') [[unlikely]] {
        const int32_t fill = read_fill();
        if (fill >= 0) {
            G.ALIGN_FILL[G.ALIGNS] = static_cast<int16_t>(fill + 1);
            ++G.ALIGN_FILLS;
        }
    }
}

void DO_SPACE() {
    OPEN_RECORD();
    const int32_t count = read_count();
    const int32_t fill = read_fill();
    EMIT_FILL(static_cast<uint8_t>(fill >= 0 ? fill : 0), count);
    CLOSE_RECORD();
}

void DO_BLOCK(int32_t unit) {
    OPEN_RECORD();
    EMIT_FILL(0, int64_t{read_count()} * unit);
    CLOSE_RECORD();
}

namespace {

inline char read_string_char() {
    if (!G.INFI.eof()) COUNT_TEXT_LINES(G.INFI.cursor(), 1);
    const char c = G.INFI.read();
    if (G.LIST_FILE) LIST_APPEND(c);
    return c;
}

// The byte of a C escape for one character after a backslash, or -1.
inline int c_escape(char c) {
    switch (c) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'a': return '\a';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'v': return '\v';
        case '\\': return '\\';
        case '\'': return '\'';
        default: return -1;
    }
}

inline void store_byte(int32_t b) { EMIT_BYTE(b); }

// The plain characters of a string up to its next quote or backslash, at
// once, where the image and the listing text have room for all of them;
// otherwise one by one, so that a full table stops at the same character.
void plain_string_run() {
    const char* const at = G.INFI.cursor();
    const char* const end = G.INFI.limit();
    // Speed: two scans of the library, which look at many characters at
    // once: the quote, then a backslash before it.
    const void* const quote = std::memchr(at, '"', static_cast<std::size_t>(end - at));
    const char* p = quote ? static_cast<const char*>(quote) : end;
    if (const void* const backslash = std::memchr(at, '\\', static_cast<std::size_t>(p - at)))
        p = static_cast<const char*>(backslash);
    const long n = p - at;
    if (n == 0) return;
    const bool room = G.MEM_POI + n <= MAX_BYTE + 1L && (!G.LIST_FILE || G.LIST_COU + n <= MAX_LIST);
    if (room) {
        EMIT_BYTES(at, static_cast<std::size_t>(n));
        READ_RUN(static_cast<std::size_t>(n));
    } else {
        for (long k = 0; k < n; ++k) store_byte(static_cast<unsigned char>(read_string_char()));
    }
}

}  // namespace

void DO_ASCII() {
    OPEN_RECORD();
    // The lookahead is normally the opening quote already.
    if (G.C != '"') GET_C();
    if (G.C != '"') {
        SHOW_ERROR(SYNTAX);
    } else {
        bool open = true;
        while (open) {
            plain_string_run();
            if (G.INFI.eof()) {
                SHOW_ERROR(SYNTAX);  // the string is not closed before the end of the file
                break;
            }
            char c = read_string_char();
            if (c == '"') break;
            if (c != '\\') {
                store_byte(static_cast<unsigned char>(c));
                continue;
            }
            if (G.INFI.eof()) {
                SHOW_ERROR(SYNTAX);
                break;
            }
            // The escapes of C for one character: \n \r \t \a \b \f \v \\ \'.
            if (const int named = c_escape(*G.INFI.cursor()); named >= 0) {
                read_string_char();
                store_byte(named);
                continue;
            }
            // Otherwise a decimal escape, ended by the first character that is
            // not a digit, which is dropped (a quote also ends the string).
            // A backslash before anything but a digit or the quote is an error.
            c = *G.INFI.cursor();
            if ((c < '0' || c > '9') && c != '"') SHOW_ERROR(SYNTAX);
            int32_t value = 0;
            for (;;) {
                if (G.INFI.eof()) {
                    open = false;
                    SHOW_ERROR(SYNTAX);
                    break;
                }
                c = read_string_char();
                if (c < '0' || c > '9') break;
                value = value * 10 + (c - '0');
                CHECK_RANGE("escape value", value, 0, 255);
            }
            store_byte(value);
            if (c == '"') open = false;
        }
    }
    G.C = ' ';
    CLOSE_RECORD();
}

void DO_IGNORED_LINE() {
    if (!G.LIST_CTRL) NEW_LINE();
}

}  // namespace velmot
