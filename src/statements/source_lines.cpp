/*
 * Reads the current line straight from the reader's text without moving the reader; FINISH_LINE()
 * alone moves it on. The operand functions start at the lookahead of the token just read, so they
 * must be called before another token is read, while the line functions start at G.LINE_START.
 */
#include "statements/source_lines.h"

#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

inline char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Follows the quoted texts of a line character by character: `quote` is
// the quote character of the text being passed, or 0 outside quotes.
struct Quotes {
    char quote = 0;
    char prev = 0;
    // Takes the next character; true while it lies inside quotes (its own
    // quote characters included).
    bool step(char c) {
        // Settled before the state changes, so a closing quote still counts as inside. In 'it''s'
        // the second quote closes the text and the third opens it again, as no letter or digit
        // stands before it.
        const bool inside = quote != 0 || opens_quote(prev, c);
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (inside) {
            quote = c;
        }
        prev = c;
        return inside;
    }
};

}  // namespace

bool opens_quote(char prev, char c) {
    if (c == '"') return true;
    if (c != '\'') return false;
    const char u = capital(prev);
    return !((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_');
}

std::string REST_OF_LINE() {
    std::string rest;
    if (G.LIST_CTRL || G.INFI.pos() == 0 || G.C == ' ') return rest;
    const std::string_view text = G.INFI.text();
    Quotes quotes;
    for (std::size_t p = G.INFI.pos() - 1; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '\r' || c == '\n') break;
        if (!quotes.step(c) && c == ';') break;
        rest.push_back(c);
    }
    return rest;
}

std::string OPERAND_OF_LINE() {
    std::string operand;
    Quotes quotes;
    // The comment is already cut off here. The rest "a b" , x becomes "a b",X.
    for (const char c : REST_OF_LINE()) {
        const bool quoted = quotes.step(c);
        if (!quoted && (c == ' ' || c == '\t')) continue;
        operand.push_back(quoted ? c : capital(c));
    }
    return operand;
}

void FINISH_LINE() {
    if (!G.LIST_CTRL && !G.INFI.eof()) NEW_LINE();
}

std::string FIRST_WORD() {
    const std::string_view text = G.INFI.text();
    std::size_t p = G.LINE_START;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    std::string word;
    for (; p < text.size(); ++p) {
        const char c = text[p];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == ',' || c == '(') break;
        word.push_back(capital(c));
    }
    return word;
}

std::string_view LINE_TEXT() {
    const std::string_view text = G.INFI.text();
    const std::size_t end = G.INFI.limit() - text.data();
    std::size_t p = G.LINE_START;
    while (p < end && text[p] != '\n') ++p;
    // A view into the reader's text, not a copy; a last line without a line end stops at the
    // limit.
    return text.substr(G.LINE_START, (p < end ? p + 1 : end) - G.LINE_START);
}

}  // namespace velmot
