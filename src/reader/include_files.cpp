#include "reader/include_files.h"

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

}  // namespace

void DO_INCLUDE() {
    if (G.INC_FILE) {
        SHOW_ERROR(E_INCLUDE_LEVEL);
        return;
    }
    GETST();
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
