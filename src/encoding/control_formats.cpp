// Branches, returns, register lists, external calls, string instructions,
// dedicated and memory-management registers, SETCFG and CINV.
#include "diagnostics/diagnostics.h"
#include "encoding/encoders.h"
#include "encoding/opcode_table.h"
#include "labels/label_refs.h"
#include "operands/address_parser.h"
#include "operands/emission.h"
#include "operands/operand_check.h"
#include "reader/expressions.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

// RET, RETT, RXP and the frame size of ENTER: a constant as a displacement.
void write_constant_disp() {
    GETST_VALUE();
    GET_ZAHL();
    if (!G.KONSTANTE) SHOW_ERROR(E_CONST_EXPECTED);
    WR_DISP(G.ZAHL);
}

// The option letters of a bracketed item after the mnemonic.
template <typename Option>
void read_options(Option option) {
    if (G.C != '[') return;
    GETST();
    // The letters stand at every second position: "[B,U]".
    for (int p = 2; p < G.ST.size(); p += 2) {
        const int32_t bits = option(G.ST.at(p - 1));
        if (bits == 0) SHOW_ERROR(E_OPTION);
        G.OP_PATTERN |= bits;
    }
}

// Searches a register-name table from entry 15 down; -1 when not found.
int find_register(const char* const table[16]) {
    for (int i = 15; i >= 0; --i)
        if (table[i][0] != '\0' && G.ST == table[i]) return i;
    return -1;
}

}  // namespace

void ENCODE_BRANCH() {
    WR_OPCODE();
    GETST();
    WR_LAB(G.ST.view(), G.TOKEN_PLACE);
}

void ENCODE_BR() {
    const int32_t refs_before = G.S_LABELS;
    WR_OPCODE();
    GETST();
    WR_LAB(G.ST.view(), G.TOKEN_PLACE);
    if (G.S_LABELS == refs_before || G.LABELS <= 0) return;
    // A target with an offset (BR TAB+4) is no label to fold into.
    if (G.SOURCE_ADDEND[G.S_LABELS] != 0) return;
    // Branch folding: earlier references to a label standing on this BR are
    // to name the BR's own target. The labels are counted now; the
    // references change in the closing phase (FOLD_INTO_BRANCH), when those
    // written 1B or 1F know their labels.
    const int32_t own = G.S_LABELS;
    // A return before any reference leaves BR_LIMIT at 0: there is no
    // reference 0 to look at.
    const int32_t lowest = G.BR_LIMIT > 1 ? G.BR_LIMIT : 1;
    int32_t i = G.LABELS;
    while (G.LABEL_ADR[i] == G.INSTRUC) {
        --i;
        ++G.BR_FOLD;
    }
    if (i < G.LABELS && lowest < own) FOLD_INTO_BRANCH(own, lowest, G.LABELS, i + 1);
}

void ENCODE_RETURN() {
    WR_OPCODE();
    write_constant_disp();
    G.BR_LIMIT = G.S_LABELS;
}

void ENCODE_SINGLE() { WR_OPCODE(); }

void ENCODE_REG_LIST() {
    WR_OPCODE();
    GETST();
    const int len = G.ST.size();
    if (len < 2 || G.ST.at(0) != '[' || G.ST.back() != ']') {
        SHOW_ERROR(E_REG_MASK);
        return;
    }
    const int base = IS_REVERSED_MASK(G.OP_PATTERN) ? 8 : 0;
    int32_t mask = 0;
    bool bad = false;
    // A list of blanks only, "[ ]", is the empty list, as old frame macros
    // write it.
    const std::string_view inside = G.ST.view().substr(1, static_cast<std::size_t>(len - 2));
    const bool blank = inside.find_first_not_of(' ') == std::string_view::npos;
    // "[R0,R1]": one R and one digit per register, single commas between.
    for (int p = 3; p < len && !blank; p += 3) {
        const char digit = G.ST.at(p - 1);
        if (digit < '0' || digit > '7' || G.ST.at(p - 2) != 'R' ||
            (p < len - 1 && G.ST.at(p) != ',') || (mask & RMASK[base + digit - '0'])) {
            bad = true;
            break;
        }
        mask += RMASK[base + digit - '0'];
    }
    if (!bad && !blank && (len - 2) % 3 != 2) bad = true;
    if (bad) {
        SHOW_ERROR(E_REG_MASK);
        return;
    }
    EMIT_BYTE(mask);
    if (G.OP_PATTERN == ENTER_PATTERN) write_constant_disp();
}

void ENCODE_CXP() {
    WR_OPCODE();
    GETST();
    // The name in full against each routine, in the order of declaration.
    // Speed: the table's range is checked once, and a name is compared only
    // when its length and its last character agree (names often share their
    // first characters).
    const std::string_view name = G.ST.view();
    if (G.EXT_ROUTS >= 0 && name.size() <= static_cast<std::size_t>(NAME_LENG)) {
        const NameText* const routines = G.EXT_ROUT.range(0, G.EXT_ROUTS);
        const int len = static_cast<int>(name.size());
        const char last = G.ST.back();  // '\0' for an empty name, as for an empty routine
        for (int32_t i = 0; i <= G.EXT_ROUTS; ++i) {
            const NameText& r = routines[i];
            if (r.size() == len && r.back() == last && r.view() == name) {
                WR_DISP(i);
                return;
            }
        }
    }
    SHOW_ERROR(E_EXT_UNKNOWN);
}

void ENCODE_STRING() {
    read_options([](char c) -> int32_t {
        switch (c) {
            case 'B': return 0x10000;
            case 'W': return 0x20000;
            case 'U': return 0x60000;
            default: return 0;
        }
    });
    WR_OPCODE();
}

void ENCODE_SETCFG() {
    read_options([](char c) -> int32_t {
        switch (c) {
            case 'I': return 0x8000;
            case 'F': return 0x10000;
            case 'M': return 0x20000;
            case 'C': return 0x40000;
            default: return 0;
        }
    });
    WR_OPCODE();
}

namespace {

// LPR/SPR and LMR/SMR: a register name, a comma, one general operand.
void encode_named_register(const char* const table[16], int32_t reg_shift, int32_t gen_shift) {
    GETST();
    G.OP_TEMP = find_register(table);
    if (G.OP_TEMP < 0 || G.C != ',') {
        SHOW_ERROR(ILL_REG);
        return;
    }
    READ_OPERAND(G.SRC, 1);
    CHECK_OPERANDS();
    G.OP_PATTERN += SHIFT(G.OP_TEMP, reg_shift) + SHIFT(G.SRC.MODUS, gen_shift);
    WR_OPCODE();
    SOURCE_TAIL();
}

}  // namespace

void ENCODE_PROC_REG() { encode_named_register(PROC_REG, 7, 11); }

void ENCODE_MMU_REG() { encode_named_register(MMU_REG, 15, 19); }

void ENCODE_CINV() {
    int32_t seen = 0;
    for (;;) {
        G.OPERAND_FAULT.error = 0;  // only the operand after the options counts
        READ_OPERAND(G.SRC, 0);  // an option letter is read as an operand, too
        const char c = G.ST.at(0);
        if (G.ST.size() == 1 && G.SRC.MODUS < SCALED_B && (c == 'A' || c == 'D' || c == 'I')) {
            const int32_t bit = c == 'A' ? 0x20000 : c == 'D' ? 0x8000 : 0x10000;
            if (seen & bit) SHOW_ERROR(E_OPTION);  // the same option twice
            seen |= bit;
            G.OP_PATTERN += bit;
            continue;
        }
        break;
    }
    CHECK_OPERANDS();
    G.OP_PATTERN += SHIFT(G.SRC.MODUS, 19);
    WR_OPCODE();
    SOURCE_TAIL();
}

}  // namespace velmot
