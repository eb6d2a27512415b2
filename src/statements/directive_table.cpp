/*
 * Maps directives to the handlers that carry them out, through two constant tables. Rows for
 * directives of the opcode table are indexed by statement class at compile time, so their dispatch
 * is one array access. The further directives are searched by blank-filled name, and the row found
 * supplies both class and handler. Only the small handlers that just skip tokens or set option
 * flags are written out here.
 */
#include "statements/directive_table.h"

#include <string_view>

#include "reader/include_files.h"
#include "reader/token_reader.h"
#include "state/state.h"
#include "statements/conditionals.h"
#include "statements/data_directives.h"
#include "statements/directives.h"
#include "statements/macros.h"

namespace velmot {

namespace {

void title(int) { GETST(); }  // .TITLE, .MODULE, .GLOBL: one token, ignored
void nothing(int) {}          // .PROGRAM, .DEBUG
void opt_on(int) { G.OPTIMAL = true; }
void opt_off(int) { G.OPTIMAL = G.MOV_NORM = G.MOV_SHORT = G.MOV_FLOAT = false; }
void lcomm(int) {  // name and size, ignored
    GETST();
    GETST();
}

// The directives of the opcode table, by class.
constexpr DirectiveRow TABLE_DIRECTIVES[] = {
    {".INCLUDE", DIR_INCLUDE, [](int) { DO_INCLUDE(); }},
    {".EXTERNA", DIR_EXTERNA, [](int) { DO_EXTERNA(); }},
    {".TITLE  ", DIR_TITLE, title},  // and .MODULE
    {".PROGRAM", DIR_PROGRAM, nothing},
    {".ALIGN  ", DIR_ALIGN, [](int) { DO_ALIGN(); }},
    {".BYTE   ", DIR_DATA, DO_DATA},  // and .WORD, .DOUBLE, .QUAD
    {".FLOAT  ", DIR_FLOAT_DATA, DO_FLOAT_DATA},  // and .LONG
    {".OPT_ON ", DIR_OPT_ON, opt_on},
    {".DEBUG  ", DIR_DEBUG, nothing},
    {".OPT_OFF", DIR_OPT_OFF, opt_off},
    {".ASCII  ", DIR_ASCII, [](int) { DO_ASCII(); }},
    {".GLOBL  ", DIR_GLOBL, title},
    {".LCOMM  ", DIR_LCOMM, lcomm},
    {".TEXT   ", DIR_IGNORED_LINE, [](int) { DO_IGNORED_LINE(); }},  // and #NO_APP, .TYPE, .SIZE
};

// The further directives, which the opcode table does not hold.
constexpr DirectiveRow FURTHER_DIRECTIVES[] = {
    {".IF     ", DIR_IF, DO_IF},
    {".IFDEF  ", DIR_IFDEF, DO_IFDEF},
    {".IFNDEF ", DIR_IFNDEF, DO_IFNDEF},
    {".ELSE   ", DIR_ELSE, DO_ELSE},
    {".ENDIF  ", DIR_ENDIF, DO_ENDIF},
    // Reserved space: a record of bytes.
    {".SPACE  ", DIR_SPACE, [](int) { DO_SPACE(); }},
    {".BLKB   ", DIR_SPACE, [](int) { DO_BLOCK(1); }},
    {".BLKW   ", DIR_SPACE, [](int) { DO_BLOCK(2); }},
    {".BLKD   ", DIR_SPACE, [](int) { DO_BLOCK(4); }},
    // Macros and repetitions.
    {".MACRO  ", DIR_MACRO, DO_MACRO},
    {".ENDM   ", DIR_ENDM, DO_ENDM},
    {".EXITM  ", DIR_EXITM, DO_EXITM},
    {".REPT   ", DIR_REPT, DO_REPT},
    {".ENDR   ", DIR_ENDR, DO_ENDR},
};

struct HandlerIndex {
    DirectiveHandler by_class[NOT_IN_TABLE + 1];
    constexpr HandlerIndex() : by_class() {
        // Classes without a row keep a null handler. FURTHER_DIRECTIVES stays out because .SPACE
        // and .BLKB to .BLKD share DIR_SPACE, so a class could not select their handler.
        for (const DirectiveRow& d : TABLE_DIRECTIVES) by_class[d.cls] = d.handler;
    }
};
constexpr HandlerIndex HANDLERS;

}  // namespace

DirectiveHandler DIRECTIVE_HANDLER(StatementClass cls) { return HANDLERS.by_class[cls]; }

std::vector<std::string_view> FURTHER_DIRECTIVE_NAMES() {
    std::vector<std::string_view> names;
    for (const DirectiveRow& d : FURTHER_DIRECTIVES) {
        std::string_view name(d.name, 8);
        // ".IF     " is cut at index 3 to ".IF"; a name filling all 8 characters has no blank and
        // stays whole. The views point into string literals, so they outlive the call.
        name = name.substr(0, name.find(' '));
        names.push_back(name);
    }
    return names;
}

const DirectiveRow* FIND_DIRECTIVE(std::string_view st8) {
    // All 8 characters must match, blanks included, so an unpadded ".IF" finds nothing.
    for (const DirectiveRow& d : FURTHER_DIRECTIVES)
        if (st8 == std::string_view(d.name, 8)) return &d;
    return nullptr;
}

}  // namespace velmot
