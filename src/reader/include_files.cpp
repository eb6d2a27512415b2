#include "reader/include_files.h"

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "reader/include_search.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

bool has_control_character(std::string_view name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The listing text of LIST_MEM at a change of files. Speed: these run once
// per .INCLUDE, never per character or statement.

// A line end that is no source text: where a file's text begins or ends in
// the middle of a line, the listing shows it on lines of its own.
void add_line_end() {
    G.LIST_MEM[++G.LIST_COU] = '\r';
    G.LIST_MEM[++G.LIST_COU] = '\n';
    G.LIST_ADDED += 2;
}

// The position at which the line holding position at (1 <= at <= LIST_COU) begins.
int32_t line_start(int32_t at) {
    const char* const text = G.LIST_MEM.range(1, at);
    int32_t p = at;
    while (p > 1 && text[p - 2] != '\n') --p;
    return p;
}

// At an .INCLUDE, before the include file is read. Reading the operand has
// read the main file on up to its lookahead: the rest of the operand's line,
// the blank and comment lines after it, and the first character of the next
// token. That text is taken out of the listing text and held
// (list_held_text puts it back after the include file), so that the include
// file's lines follow the operand's line and the main file's next lines stand
// whole after them. Where the operand's line goes on (another statement
// after it on the same line), the rest of it, from its lookahead on, is held,
// and the include file's text begins a line of its own. LIST_MEM holds the
// whole text (the pending text flushed).
void hold_main_text(bool include_has_text) {
    const int32_t line = G.LIST_TOKEN;  // the operand's line
    const int32_t count = G.LIST_COU;
    const char* const text = G.LIST_MEM.range(line, count);
    const void* const lf = std::memchr(text, '\n', static_cast<std::size_t>(count - line + 1));
    int32_t from;  // the first position held
    if (lf != nullptr) {
        from = line + static_cast<int32_t>(static_cast<const char*>(lf) - text) + 1;
        G.LIST_HELD_LINE = G.LIST_POI - from;
    } else {
        // The lookahead is the last character read, unless the file has ended.
        from = G.C != ' ' ? count : count + 1;
        G.LIST_HELD_LINE = 0;
    }
    G.LIST_HELD.assign(text + (from - line), static_cast<std::size_t>(count + 1 - from));
    G.LIST_COU = from - 1;
    G.LIST_OLD = line;
    if (include_has_text && G.LIST_MEM[G.LIST_COU] != '\n') add_line_end();
    G.LIST_POI = G.LIST_COU + 1;
    G.LIST_INCLUDED = G.LIST_POI;
}

// At the end of the include file: the main file's held text follows its
// text, on a line of its own, and the line being read is the main file's
// again. Where the include file has added no text and the operand's line
// goes on, it goes on as one line.
void list_held_text() {
    const std::size_t n = G.LIST_HELD.size();
    if (n > 0 && G.LIST_COU >= G.LIST_INCLUDED && G.LIST_MEM[G.LIST_COU] != '\n') add_line_end();
    const int32_t at = G.LIST_COU + 1;
    if (n > 0) {
        std::memcpy(G.LIST_MEM.range(at, at + static_cast<long>(n) - 1), G.LIST_HELD.data(), n);
        G.LIST_COU += static_cast<int32_t>(n);
    }
    G.LIST_POI = at == 1 || G.LIST_MEM[at - 1] == '\n' ? at + G.LIST_HELD_LINE : line_start(at - 1);
    G.LIST_OLD = G.LIST_POI > 1 ? line_start(G.LIST_POI - 1) : 1;
    G.LIST_HELD.clear();
}

}  // namespace

void DO_INCLUDE() {
    if (G.INC_FILE) {
        SHOW_ERROR(E_INCLUDE_LEVEL);
        return;
    }
    G.LONG_ITEMS = true;  // a long name is taken from the source text below
    GETST();
    G.LONG_ITEMS = false;
    if (G.STATEMENT_FAILED) return;  // the operand itself was faulty: nothing is opened
    std::string_view tok = G.ST.view();
    std::string name;
    if (tok.size() > 2) name = std::string(tok.substr(1, tok.size() - 2));
    if (tok.size() == ST_LENG && tok[0] == '\'') {
        // The token is cut to its first 80 characters: the name is taken
        // whole from the source text, up to its closing quote.
        const std::string_view text = G.INFI.text();
        const std::size_t close = text.find('\'', G.TOKEN_POS + 1);
        if (close != std::string_view::npos) name = std::string(text.substr(G.TOKEN_POS + 1, close - G.TOKEN_POS - 1));
    }
    std::vector<std::string> spellings = {name};
    if (!tok.empty() && tok[0] == '"') {
        // Read as a plain token, a double-quoted name arrives in capitals;
        // the name as written comes first, the capitals are still found.
        const std::string written = DOUBLE_QUOTED_NAME(name);
        if (written != name) spellings.insert(spellings.begin(), written);
    }
    // A control character cannot stand in a file name: a NUL would end it
    // where the system reads it, and the file opened would be another.
    for (const std::string& spelling : spellings)
        if (has_control_character(spelling)) {
            SHOW_ERROR(SYNTAX);
            return;
        }
    FLUSH_LIST_TEXT();
    const IncludeSearch search = OPEN_INCLUDE(G.INFI2, spellings);
    if (!search.found) {
        G.ERROR = true;
        G.STATEMENT_FAILED = true;
        G.ERROR_PLACE = G.TOKEN_PLACE;
        if (ERROR_SLOT()) {
            CONSOLE() << "\r%-I- Anything wrong with input-file !: " << spellings[0] << '\n';
            WRITE_DIAGNOSTIC(G.TOKEN_PLACE, "error", "cannot read include file '" + spellings[0] + "'");
            REPORT_INCLUDE_NOT_FOUND(spellings[0], search);
        }
        G.FILE_NAME = G.MAIN_NAME;
        return;
    }
    if (G.LIST_FILE) hold_main_text(!G.INFI2.eof());
    G.FILE_NAME.assign(search.name);
    G.INPUT_FILES.push_back({search.path, G.INFI2.dev(), G.INFI2.ino()});
    G.INC_FILE = true;
    CHANGE_FILE(G.INFI, G.INFI2);
    G.SOURCE_NAMES.push_back(search.name);
    G.FILE_INDEX = static_cast<int32_t>(G.SOURCE_NAMES.size() - 1);
    G.LINE_START_OLD = G.LINE_START;
    G.LINE_START = 0;
    G.C_OLD = G.C;
    G.C = ' ';
    G.LINE_OLDREF = G.LINE_REF;
    G.LINE_REF = G.LINE_NR;
    G.LINE_PLACE = {G.FILE_INDEX, G.LINE_NR + 1 - G.LINE_REF, 1};
}

void END_INCLUDE() {
    FLUSH_LIST_TEXT();
    if (G.LIST_FILE) list_held_text();
    CHANGE_FILE(G.INFI, G.INFI2);
    G.INC_FILE = false;
    G.INFI2.close();
    G.C = G.C_OLD;
    G.FILE_NAME = G.MAIN_NAME;
    G.FILE_INDEX = 0;
    G.LINE_START = G.LINE_START_OLD;
    G.LINE_REF = G.LINE_NR - G.LINE_REF + G.LINE_OLDREF;
    G.LINE_PLACE = {G.FILE_INDEX, G.LINE_NR + 1 - G.LINE_REF, 1};
}

void CLOSE_SOURCES() {
    KEEP_LIST_TEXT();
    if (G.INC_FILE) {
        CHANGE_FILE(G.INFI, G.INFI2);
        G.INC_FILE = false;
        G.INFI2.close();
    }
    G.INFI.close();
}

}  // namespace velmot
