#include "statements/conditionals.h"

#include <string>
#include <string_view>

#include "diagnostics/diagnostics.h"
#include "labels/label_table.h"
#include "reader/expressions.h"
#include "reader/source_stack.h"
#include "reader/token_reader.h"
#include "state/state.h"
#include "statements/source_lines.h"

namespace velmot {

namespace {

// Whether an .IF of the file `file` (an index of SOURCE_NAMES) can still
// be read on: its file is being read, or waits below the one being read.
bool file_open(int32_t file) { return SOURCE_BEING_READ(file); }

void report_open(const Conditional& c) { SHOW_ERROR_AT(E_IF_WITHOUT_ENDIF, c.place, ".IF"); }

// Passes over the lines of a branch that is not assembled, up to the .ELSE
// or .ENDIF of the innermost open .IF (the .IFs within it nest). An .ELSE
// there begins the assembled branch when none has been; an .ENDIF closes
// the .IF. The end of the .IF's file first is an error.
void skip_branch() {
    const int32_t file = G.CONDITIONALS.back().place.file;
    FINISH_LINE();
    int depth = 0;
    for (;;) {
        if (G.FILE_INDEX != file || G.INFI.eof()) {
            report_open(G.CONDITIONALS.back());
            G.CONDITIONALS.pop_back();
            return;
        }
        const std::string word = FIRST_WORD();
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
        if (G.LIST_FILE) G.LIST_SKIPPED.push_back(G.LIST_POI);  // marked in the listing
        NEW_LINE();
    }
}

// Opens a conditional whose condition is `holds`: its branch is assembled,
// or passed over up to its .ELSE or .ENDIF.
void open_conditional(bool holds, const SourcePlace& place) {
    G.CONDITIONALS.push_back({place, holds, false});
    if (holds)
        FINISH_LINE();
    else
        skip_branch();
}

// .IFDEF and .IFNDEF: whether the name is a constant or a label defined so far.
void if_defined(bool wanted) {
    const SourcePlace place = G.TOKEN_PLACE;
    const std::string name = OPERAND_OF_LINE();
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
    const std::string operand = OPERAND_OF_LINE();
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
