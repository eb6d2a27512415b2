#include "statements/conditionals.h"

#include <string>
#include <string_view>

#include "diagnostics/diagnostics.h"
#include "labels/label_table.h"
#include "reader/expressions.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

inline char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The operand of the directive just read, as the rest of its line: blanks
// outside quotes dropped, letters in capitals outside quotes, up to a
// comment or the line end. Then the line is finished. Empty, with nothing
// read, where the directive's token ended its line.
std::string operand_of_line() {
    std::string operand;
    if (G.LIST_CTRL || G.INFI.pos() == 0 || G.C == ' ') return operand;
    const std::string_view text = G.INFI.text();
    bool quoted = false;
    for (std::size_t p = G.INFI.pos() - 1; p < text.size(); ++p) {
        const char c = text[p];
        if (c == '\r' || c == '\n' || (!quoted && c == ';')) break;
        if (c == '\'') quoted = !quoted;
        if (!quoted && (c == ' ' || c == '\t')) continue;
        operand.push_back(quoted ? c : capital(c));
    }
    return operand;
}

// Finishes the directive's own line, where its token did not end it.
void finish_line() {
    if (!G.LIST_CTRL && !G.INFI.eof()) NEW_LINE();
}

// Whether an .IF of the file `file` (an index of SOURCE_NAMES) can still
// be read on: its file is being read, or is the main file below it.
bool file_open(int32_t file) { return file == 0 || (G.INC_FILE && file == G.FILE_INDEX); }

void report_open(const Conditional& c) { SHOW_ERROR_AT(E_IF_WITHOUT_ENDIF, c.place, ".IF"); }

// The first word of the line being read, in capitals: a directive such
// as .ENDIF, or anything else.
std::string first_word() {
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

// Passes over the lines of a branch that is not assembled, up to the .ELSE
// or .ENDIF of the innermost open .IF (the .IFs within it nest). An .ELSE
// there begins the assembled branch when none has been; an .ENDIF closes
// the .IF. The end of the .IF's file first is an error.
void skip_branch() {
    const int32_t file = G.CONDITIONALS.back().place.file;
    finish_line();
    int depth = 0;
    for (;;) {
        if (G.FILE_INDEX != file || G.INFI.eof()) {
            report_open(G.CONDITIONALS.back());
            G.CONDITIONALS.pop_back();
            return;
        }
        const std::string word = first_word();
        if (word == ".IF" || word == ".IFDEF" || word == ".IFNDEF") {
            ++depth;
        } else if (word == ".ENDIF") {
            if (depth == 0) {
                NEW_LINE();
                G.CONDITIONALS.pop_back();
                return;
            }
            --depth;
        } else if (word == ".ELSE" && depth == 0) {
            Conditional& c = G.CONDITIONALS.back();
            if (c.else_seen) SHOW_ERROR_AT(E_ELSE_WITHOUT_IF, {G.FILE_INDEX, G.LINE_PLACE.line, 1}, ".ELSE");
            c.else_seen = true;
            if (!c.taken) {
                c.taken = true;
                NEW_LINE();
                return;
            }
        }
        NEW_LINE();
    }
}

// Opens a conditional whose condition is `holds`: its branch is assembled,
// or passed over up to its .ELSE or .ENDIF.
void open_conditional(bool holds, const SourcePlace& place) {
    G.CONDITIONALS.push_back({place, holds, false});
    if (holds)
        finish_line();
    else
        skip_branch();
}

// .IFDEF and .IFNDEF: whether the name is a constant or a label defined so far.
void if_defined(bool wanted) {
    const SourcePlace place = G.TOKEN_PLACE;
    const std::string name = operand_of_line();
    bool defined = false;
    if (name.empty() || name.size() > static_cast<std::size_t>(NAME_LENG)) {
        SHOW_ERROR(name.empty() ? SYNTAX : E_NAME_TOO_LONG);
    } else if (G.KONST_INDEX.count(name) > 0) {
        defined = true;
    } else {
        std::string padded = name.substr(0, LAB_LENG);
        padded.resize(LAB_LENG, ' ');
        int32_t high, middle, low;
        ST_INT3(padded, high, middle, low);
        const int16_t long_id = FIND_LONG_NAME_ID(name);
        defined = long_id >= 0 && FIND_LABEL(high, middle, low, long_id) > 0;
    }
    open_conditional(defined == wanted, place);
}

}  // namespace

void DO_IF(int) {
    const SourcePlace place = G.TOKEN_PLACE;
    const std::string operand = operand_of_line();
    bool holds = true;
    if (operand.empty()) {
        SHOW_ERROR(SYNTAX);  // no condition
    } else {
        const ExprResult r = EVAL_EXPRESSION(operand, 32);
        if (r.status == ExprStatus::OK) {
            holds = r.value != 0;
        } else {
            G.ST.assign(operand);
            SHOW_ERROR(r.status == ExprStatus::DIV_ZERO      ? E_DIV_ZERO
                       : r.status == ExprStatus::RANGE       ? E_CONST_RANGE
                       : r.status == ExprStatus::UNKNOWN_NAME ? E_UNKNOWN_NAME
                                                              : SYNTAX);
        }
    }
    open_conditional(holds, place);
}

void DO_IFDEF(int) { if_defined(true); }

void DO_IFNDEF(int) { if_defined(false); }

void DO_ELSE(int) {
    if (G.CONDITIONALS.empty() || G.CONDITIONALS.back().else_seen) {
        SHOW_ERROR(E_ELSE_WITHOUT_IF);
        return;
    }
    // The branch before it was assembled: the one after it is not.
    G.CONDITIONALS.back().else_seen = true;
    skip_branch();
}

void DO_ENDIF(int) {
    if (G.CONDITIONALS.empty()) {
        SHOW_ERROR(E_ENDIF_WITHOUT_IF);
        return;
    }
    G.CONDITIONALS.pop_back();
}

void CHECK_ENDED_CONDITIONALS() {
    while (!G.CONDITIONALS.empty() && !file_open(G.CONDITIONALS.back().place.file)) {
        report_open(G.CONDITIONALS.back());
        G.CONDITIONALS.pop_back();
    }
}

void END_CONDITIONALS() {
    while (!G.CONDITIONALS.empty()) {
        report_open(G.CONDITIONALS.back());
        G.CONDITIONALS.pop_back();
    }
}

}  // namespace velmot
