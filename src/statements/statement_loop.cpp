#include "statements/statement_loop.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "diagnostics/diagnostics.h"
#include "diagnostics/hints.h"
#include "encoding/encoders.h"
#include "encoding/opcode_table.h"
#include "labels/label_table.h"
#include "reader/expressions.h"
#include "reader/include_files.h"
#include "reader/token_reader.h"
#include "state/state.h"
#include "statements/conditionals.h"
#include "statements/directive_table.h"
#include "statements/macros.h"

namespace velmot {

namespace {

// Class 54: name .EQU value, or an unknown mnemonic.
void constant_definition() {
    if (G.C != '.') {
        std::string_view name = G.ST.view();
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (SHOW_ERROR(SYNTAX)) NOTE_UNKNOWN_INSTRUCTION(name, G.TOKEN_PLACE);
        return;
    }
    G.OLD_ST = G.ST;
    const SourcePlace name_place = G.TOKEN_PLACE;  // the errors about the name stand at it
    GETST();
    if (!(G.ST == ".EQU")) {
        G.ST = G.OLD_ST;
        SHOW_ERROR_NAMING(SYNTAX, name_place, G.ST.view());
        return;
    }
    // The name as written: OLD_ST up to its first blank at position 2 or later.
    for (int i = 1; i < G.OLD_ST.size(); ++i) {
        if (G.OLD_ST.at(i) == ' ') {
            G.OLD_ST.resize(i);
            break;
        }
    }
    ++G.KONSTS;
    G.KONST_AR[G.KONSTS].assign(G.OLD_ST.view());
    GETST_VALUE();
    if (G.ST.size() > KON_LENG) SHOW_ERROR(E_CONST_TOO_LONG);
    G.KONST_WERT[G.KONSTS].assign(G.ST.view().substr(0, KON_LENG));
    const std::string_view name = G.OLD_ST.view();
    // A name defined before is found; the first definition stays in force.
    const bool declared = G.KONST_INDEX.count(name) > 0;
    G.KONST_INDEX.emplace(G.KONST_AR[G.KONSTS].str(), G.KONSTS);
    G.ST = G.OLD_ST;
    if (name.size() > static_cast<std::size_t>(NAME_LENG)) SHOW_ERROR_NAMING(E_NAME_TOO_LONG, name_place, name);
    if (declared) SHOW_ERROR_NAMING(E_CONST_DECLARED, name_place, name);
    const char first = name.empty() ? '\0' : name[0];
    if (first < 'A' || first > 'Z' || HAS_UNPRINTABLE(name)) SHOW_ERROR_NAMING(SYNTAX, name_place, name);
}

void instruction(int row) {
    const OpcodeRow& r = OPCODE_ROW(row);
    OPEN_RECORD();
    G.SIZE = r.OP_SIZE;
    G.OP_PATTERN = r.OP_PATT;
    G.IMME = r.OP_IMM;
    G.OP_KINDS = r.OP_KINDS;
    ++G.OP_NUM;
    ENCODE_INSTRUCTION();
    CLOSE_RECORD();
}

// One statement, its first token in ST: a label definition, a directive, a
// constant definition or an instruction.
void statement() {
    if (G.MOV_AGE < 2) ++G.MOV_AGE;  // one more statement since the recorded move
    if (G.ST.back() == ':') {
        ADD_LABEL();
        return;
    }
    // Seven blanks after the token (as many as fit), and the search key:
    // its first eight characters. Speed: one eight-byte move each where ST
    // has room for it.
    const int len = G.ST.size();
    char* const text = G.ST.data();
    if (len <= ST_LENG - 8) {
        std::memcpy(text + len, "        ", 8);
        G.ST.set_size(len + 7);
    } else {
        G.ST.append("       ");
    }
    std::memcpy(G.ST8.data(), text, 8);  // the token is never empty here: 8 characters at least
    G.ST8.set_size(8);
    const int row = FIND_OPCODE(G.ST8.view());
    if (row != 0) {
        G.TYPUS = OPCODE_ROW(row).OP_TYPUS;
        if (G.TYPUS < DIR_INCLUDE)
            instruction(row);
        else
            DIRECTIVE_HANDLER(static_cast<StatementClass>(G.TYPUS))(row);
    } else if (const DirectiveRow* d = FIND_DIRECTIVE(G.ST8.view())) {
        G.TYPUS = d->cls;
        d->handler(0);
    } else if (EXPAND_MACRO(G.ST.view().substr(0, static_cast<std::size_t>(len)))) {
        G.TYPUS = NOT_IN_TABLE;  // a macro: its expansion is read next
    } else {
        G.TYPUS = NOT_IN_TABLE;
        constant_definition();
    }
}

}  // namespace

bool DEFINE_CONSTANT(std::string_view name, std::string_view value, std::string& why) {
    auto capital = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    std::string n, v;
    for (const char c : name) n.push_back(capital(c));
    bool quoted = false;
    for (const char c : value) {
        if (c == '\'') quoted = !quoted;
        v.push_back(quoted ? c : capital(c));
    }
    const bool name_chars = std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '$';
    });
    if (n.empty() || n[0] < 'A' || n[0] > 'Z' || !name_chars)
        why = "a constant's name begins with a letter and holds letters, digits, '_', '.' and '$'";
    else if (n.size() > static_cast<std::size_t>(NAME_LENG))
        why = "a name has at most 31 characters";
    else if (G.KONST_INDEX.count(n) > 0)
        why = "the constant is defined twice";
    else if (v.empty() || v.size() > static_cast<std::size_t>(KON_LENG))
        why = "a constant's value has 1 to 40 characters";
    else
        why.clear();
    if (!why.empty()) return false;
    ++G.KONSTS;
    G.KONST_AR[G.KONSTS].assign(n);
    G.KONST_WERT[G.KONSTS].assign(v);
    G.KONST_INDEX.emplace(n, G.KONSTS);
    return true;
}

namespace {

// What an unknown mnemonic may have been meant to be: the rows of the opcode
// table, the further directives and the macros defined.
std::vector<std::string_view> vocabulary() {
    std::vector<std::string_view> names;
    for (const OpcodeRow& r : OPCODE_ROWS) {
        std::string_view name(r.OPCODE);
        names.push_back(name.substr(0, name.find(' ')));
    }
    for (const std::string_view d : FURTHER_DIRECTIVE_NAMES()) names.push_back(d);
    for (const auto& [name, index] : G.MACRO_INDEX) names.push_back(name);
    return names;
}

}  // namespace

void STATEMENT_LOOP() {
    SET_VOCABULARY(vocabulary);
    for (;;) {
        // An include file that ends without a final line end hands back here.
        if (G.INC_FILE && G.INFI.eof()) END_INCLUDE();
        if (!G.CONDITIONALS.empty()) [[unlikely]]
            CHECK_ENDED_CONDITIONALS();
        if (G.INFI.eof() || READING_STOPPED()) {
            if (!G.CONDITIONALS.empty() && !READING_STOPPED()) END_CONDITIONALS();
            return;
        }
        G.STATEMENT_FAILED = false;
        do {
            GETST();
            if (G.ST.empty() && G.INC_FILE && G.INFI.eof()) END_INCLUDE();
        } while (G.ST.empty() && !G.INFI.eof() && !READING_STOPPED());
        if (!G.ST.empty() && !G.STATEMENT_FAILED && !READING_STOPPED()) statement();
        // With -k the pass goes on at the start of the line after an error.
        // (Its lookahead may already stand on a later line.)
        if (G.KEEP_GOING && G.STATEMENT_FAILED && G.ERROR_PLACE.file == G.FILE_INDEX &&
            G.ERROR_PLACE.line == G.LINE_NR + 1 - G.LINE_REF && !G.INFI.eof())
            NEW_LINE();
    }
}
}  // namespace velmot
