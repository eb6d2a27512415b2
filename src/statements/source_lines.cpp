#include "statements/source_lines.h"

#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

inline char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

std::string REST_OF_LINE() {
    std::string rest;
    if (G.LIST_CTRL || G.INFI.pos() == 0 || G.C == ' ') return rest;
    const std::string_view text = G.INFI.text();
    bool quoted = false;
    for (std::size_t p = G.INFI.pos() - 1; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '\r' || c == '\n' || (!quoted && c == ';')) break;
        if (c == '\'' || c == '"') quoted = !quoted;
        rest.push_back(c);
    }
    return rest;
}

std::string OPERAND_OF_LINE() {
    std::string operand;
    bool quoted = false;
    for (const char c : REST_OF_LINE()) {
        if (c == '\'' || c == '"') quoted = !quoted;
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
    return text.substr(G.LINE_START, (p < end ? p + 1 : end) - G.LINE_START);
}

}  // namespace velmot
