#include "reader/include_files.h"

#include <ostream>
#include <string>
#include <utility>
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
    const SourcePlace directive = G.TOKEN_PLACE;  // where the file's lines are said to be included from
    // The limit is met before the operand is read: the error names the
    // .INCLUDE's own line.
    if (INCLUDE_DEPTH() >= MAX_INCLUDE_DEPTH) {
        SHOW_ERROR(E_INCLUDE_DEPTH);
        return;
    }
    G.LONG_ITEMS = true;  // a long name is taken from the source text below
    // Where the operand ends the last line of an include file, that file
    // waits below the one it includes (and ends with it), as any other.
    G.SOURCE_END_HELD = true;
    GETST();
    G.SOURCE_END_HELD = false;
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
    SourceFile file;
    const IncludeSearch search = OPEN_INCLUDE(file, spellings);
    if (!search.found) {
        G.ERROR = true;
        G.STATEMENT_FAILED = true;
        G.ERROR_PLACE = G.TOKEN_PLACE;
        if (ERROR_SLOT()) {
            CONSOLE() << "\r%-I- Anything wrong with input-file !: " << spellings[0] << '\n';
            WRITE_DIAGNOSTIC(G.TOKEN_PLACE, "error",
                             "cannot read include file '" + spellings[0] + "': " + search.why);
            REPORT_INCLUDE_NOT_FOUND(spellings[0], search);
        }
        return;
    }
    // A file being read already would include itself for ever.
    if (SOURCE_IS_OPEN(SourceKind::DISK_FILE, file, search.name)) {
        const std::string chain = SOURCE_CHAIN() + " -> " + search.name;
        if (SHOW_ERROR(E_INCLUDE_CYCLE))
            WRITE_RUN_DIAGNOSTIC("error", search.name + " includes itself: " + chain);
        return;
    }
    G.INPUT_FILES.push_back({search.path, file.dev(), file.ino()});
    PUSH_SOURCE(std::move(file), SourceKind::DISK_FILE, search.name, directive, search.path);
}

}  // namespace velmot
