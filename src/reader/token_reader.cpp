#include "reader/token_reader.h"

#include <iomanip>
#include <ostream>

#include "diagnostics/diagnostics.h"
#include "reader/include_files.h"
#include "state/state.h"

namespace velmot {

namespace {

inline char upcase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

inline char read_char() {
    char c = G.INFI.read();
    if (G.LIST_FILE) LIST_APPEND(c);
    return c;
}

// A token begins with the character just read: its line in the listing
// text, its position in the file and its place for the diagnostics.
inline void mark_token_start() {
    G.LIST_TOKEN = G.LIST_POI;
    G.TOKEN_POS = G.INFI.pos() - 1;
    const std::size_t column = G.TOKEN_POS >= G.LINE_START ? G.TOKEN_POS - G.LINE_START + 1 : 1;
    G.TOKEN_PLACE = {G.FILE_INDEX, G.LINE_NR + 1 - G.LINE_REF, static_cast<int32_t>(column)};
}

// The file ended inside a quoted or bracketed item.
void unclosed_item() {
    SHOW_ERROR(SYNTAX);
    G.C = ' ';
}

// Step 4 of GETST: moves C to the next character that is not blank.
void skip_to_lookahead() {
    while (G.C == ' ' && !G.INFI.eof()) {
        do {
            G.C = read_char();
        } while (G.C == ' ' && !G.INFI.eof());
        if (G.C == '\r' || G.C == ';')
            NEW_LINE();
        else if (G.C >= 'a' && G.C <= 'z')
            G.C = upcase(G.C);
        else if (G.C == '\t')
            G.C = ' ';
    }
}

}  // namespace

void SET_LIST_POI() { G.LIST_INST[G.INSTRUC] = G.LIST_TOKEN; }

void LIST_APPEND(char c) {
    ++G.LIST_COU;
    G.LIST_MEM[G.LIST_COU] = c;
}

void NEW_LINE() {
    if (G.LIST_FILE) {
        while (!G.INFI.eof()) {
            G.C = G.INFI.read();
            LIST_APPEND(G.C);
            if (G.C == '\n') break;
        }
        G.LIST_OLD = G.LIST_POI;
        G.LIST_POI = G.LIST_COU + 1;
    } else if (!G.INFI.eof()) {
        G.INFI.skip_line();
    }
    G.C = ' ';
    G.LINE_START = G.INFI.pos();
    ++G.LINE_NR;
    if (G.LINE_NR >= G.LINE_STEP) {
        CONSOLE() << '\r' << std::setw(6) << G.LINE_NR << std::flush;
        G.LINE_STEP += LINEDELTA;
    }
    if (G.INFI.eof() && G.INC_FILE) END_INCLUDE();
    if (!G.ST.empty() || G.INFI.eof()) G.STOP = true;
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

void GET_C() {
    do {
        if (G.INFI.eof()) {
            // Nothing left to read: the caller sees a blank and reports its own error.
            G.C = ' ';
            return;
        }
        read_lookahead();
    } while (G.C == ' ');
    G.C = upcase(G.C);
}

void GETST() {
    G.LIST_CTRL = false;
    if (G.C == '\'' || G.C == '[') {
        // A quoted or bracketed item.
        G.STOP = false;
        G.FOUND = (G.C == '[');
        mark_token_start();
        const char closing = G.FOUND ? ']' : '\'';
        G.ST.clear();
        do {
            if (G.FOUND) G.C = upcase(G.C);
            G.ST.push_back(G.C);
            if (G.INFI.eof()) {
                unclosed_item();
                return;
            }
            G.C = read_char();
        } while (G.C != closing);
        G.ST.push_back(G.C);
        // The lookahead is folded, and a comment right after the item is a
        // comment, as after any other token.
        read_lookahead();
        G.C = upcase(G.C);
    } else {
        // A plain token.
        if (!TRENNER(G.C)) {
            G.ST.assign(std::string_view(&G.C, 1));
            mark_token_start();
        } else
            G.ST.clear();
        G.STOP = false;
        while (!G.STOP) {
            if (G.INFI.eof()) {
                G.C = ' ';
                G.STOP = true;
                break;
            }
            G.C = read_char();
            if (G.C == '\r') {
                NEW_LINE();
            } else if (G.C == '\'' && G.ST.empty()) {
                mark_token_start();
                do {
                    G.ST.push_back(G.C);
                    if (G.INFI.eof()) {
                        unclosed_item();
                        return;
                    }
                    G.C = read_char();
                } while (G.C != '\'');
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
                        G.ST.push_back(upcase(G.C));
                    }
                }
            }
        }
    }
    skip_to_lookahead();
}

}  // namespace velmot
