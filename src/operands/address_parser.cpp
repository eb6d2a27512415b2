#include "operands/address_parser.h"

#include <cstdint>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "labels/label_refs.h"
#include "operands/emission.h"
#include "reader/expressions.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

// The label of a label operand, and the constant offset it may carry.
void set_label(Operand& d) {
    const std::string name = LABEL_NAME(G.ST.view(), d.LAB_OFFSET);
    d.LAB.assign(name);  // kept up to the significant characters and a :D; a longer one is reported
}

inline bool is_reg_digit(char c) { return c >= '0' && c <= '7'; }

// Speed: a token of two characters compared as one 16-bit value, the first
// character in the low byte.
constexpr uint16_t pair(char a, char b) {
    return static_cast<uint16_t>(static_cast<unsigned char>(a) | static_cast<unsigned char>(b) << 8);
}
inline uint16_t token_pair() {
    uint16_t k;
    std::memcpy(&k, G.ST.data(), 2);
    return k;
}

// EXT(n), EXT(n)+m, EXT(n)-m, from the token after EXT on.
void external_operand(Operand& d) {
    d.MODUS = EXTERNAL;
    GETST();  // the group is EXT's own: an expression within it
    EXTEND_EXPRESSION_TOKEN();
    GET_ZAHL();
    if (!G.KONSTANTE || G.C != ')') SHOW_ERROR(SYNTAX);
    if (G.KONSTANTE) d.DISP1 = G.ZAHL;
    GET_C();
    if (G.C == '+' || G.C == '-') {
        GETST_VALUE();
        GET_ZAHL();
        if (G.KONSTANTE)
            d.DISP2 = G.ZAHL;
        else
            SHOW_ERROR(SYNTAX);
    } else {
        d.DISP2 = 0;
    }
}

// d2(d1(base)): the inner displacement in ST, then the base register.
void memory_relative(Operand& d) {
    GET_ZAHL();
    if (G.KONSTANTE)
        d.DISP2 = G.ZAHL;
    else
        SHOW_ERROR(SYNTAX);
    GETST();
    if (G.ST == "FP")
        d.MODUS = FP_MEM_REL;
    else if (G.ST == "SP")
        d.MODUS = SP_MEM_REL;
    else if (G.ST == "SB")
        d.MODUS = SB_MEM_REL;
    else
        SHOW_ERROR(ILL_REG);
    GETST();
    if (!G.ST.empty()) SHOW_ERROR(SYNTAX);
}

// An operand whose first token is followed by "(": d(Rn), d(FP), d(SP),
// d(SB), d(PC), label(PC), d2(d1(base)) or EXT(n).
void relative_operand(Operand& d) {
    if (G.ST.size() == 3 && std::memcmp(G.ST.data(), "EXT", 3) == 0) {
        external_operand(d);
        return;
    }
    bool label = false;
    GET_ZAHL();
    if (G.KONSTANTE) {
        d.DISP1 = G.ZAHL;
        GETST();
    } else {
        label = true;
        set_label(d);
        GETST();
        if (!(G.ST == "PC")) SHOW_ERROR(SYNTAX);
    }
    bool base_register = G.ST.size() == 2;
    if (base_register) {
        switch (token_pair()) {
            case pair('F', 'P'): d.MODUS = FP_REL; break;
            case pair('S', 'P'): d.MODUS = SP_REL; break;
            case pair('S', 'B'): d.MODUS = SB_REL; break;
            case pair('P', 'C'):
                d.MODUS = PC_MEMORY;
                d.PC_NUM = !label;
                break;
            default:
                if (G.ST[0] != 'R')
                    base_register = false;
                else if (is_reg_digit(G.ST[1]))
                    d.MODUS = REG_REL + (G.ST[1] - '0');
                else
                    SHOW_ERROR(ILL_REG);
                break;
        }
    }
    if (!base_register) memory_relative(d);
    if (G.C != ')') SHOW_ERROR(SYNTAX);
    GET_C();
}

// An immediate whose expression names labels: its entry in DEFERRED_FIELDS.
[[gnu::noinline]] void defer_immediate(Operand& d) {
    G.ZAHL_DEFERRED = false;
    d.DEFERRED = static_cast<int32_t>(G.DEFERRED_FIELDS.size());
    G.DEFERRED_FIELDS.push_back({0, 0, 0, 0, G.LABELS, G.ST.str(), G.TOKEN_PLACE});
}

// The value of an immediate operand: a number or constant expression, or
// one that names labels, written in the closing phase (d.DEFERRED).
[[gnu::always_inline]] inline void immediate_value(Operand& d) {
    G.DEFER_LABELS = true;
    GET_ZAHL();
    G.DEFER_LABELS = false;
    if (G.ZAHL_DEFERRED) [[unlikely]]
        defer_immediate(d);
}

// An operand that does not fit its kind, noted for CHECK_OPERANDS.
[[gnu::noinline]] void note_fault(const Operand& d, int fault) {
    if (G.OPERAND_FAULT.error == 0) G.OPERAND_FAULT = {fault, d.PLACE};
}

// An operand whose first token stands alone: a register, TOS, @n, an
// immediate or a label, as the operand's kind reads them. True, with nothing
// parsed, where the token grew into an expression that is followed by "(":
// a displacement after all.
// Where the mode found is one that the operand's kind may refuse (a
// register, an immediate), it is tested here.
bool plain_operand(Operand& d, bool parenthesized) {
    const OperandKind kind = d.KIND;
    if (parenthesized != (G.C == ')')) SHOW_ERROR(SYNTAX);  // unbalanced parenthesis
    const int n = G.ST.size();
    const char* const p = G.ST.data();
    if (n == 2) {
        // R0..R7 where the kind has integer registers, or as the base of a
        // scaled index; F0..F7 where it has floating-point ones.
        const bool float_registers = HAS(kind, kind_bit::FLOAT_REGISTER);
        if (is_reg_digit(p[1]) &&
            (p[0] == 'R' ? !float_registers || G.C == '[' : p[0] == 'F' && float_registers)) {
            d.MODUS = p[1] - '0';
            // (R1 before a scaled index is the base, not the operand.)
            if (HAS(kind, kind_bit::EVEN_REGISTER)) [[unlikely]]
                if (const int fault = KIND_FAULT(kind, d.MODUS); fault != 0 && G.C != '[')
                    note_fault(d, fault);
            return false;
        }
    } else if (n == 3 && p[0] == 'T' && p[1] == 'O' && p[2] == 'S') {
        d.MODUS = TOP_OF_STACK;
        return false;
    }
    // A character constant in an expression, 'A'+1, is read as written.
    if (EXPRESSION_WITH_QUOTE() && EXTEND_EXPRESSION_TOKEN_AT() && G.C == '(') return true;
    if (!G.ST.empty() && G.ST.data()[0] == '@') {  // ST may have grown into an expression above
        d.MODUS = ABSOLUTE;
        G.ST.erase_first();
        GET_ZAHL();
        if (G.KONSTANTE)
            d.DISP1 = G.ZAHL;
        else
            SHOW_ERROR(SYNTAX);
    } else if (!HAS(kind, kind_bit::SOURCE_READER)) {
        set_label(d);
        d.MODUS = PC_MEMORY;
        if (HAS(kind, kind_bit::COMPARED_READER)) {
            immediate_value(d);
            if (G.KONSTANTE) {
                d.DISP1 = G.ZAHL;
                d.MODUS = IMMEDIATE;
            }
        }
    } else {
        if (!HAS(kind, kind_bit::FLOAT_NUMBER))
            immediate_value(d);
        else
            GET_FLOAT();
        if (G.KONSTANTE) {
            d.DISP1 = G.ZAHL;
            if (HAS(kind, kind_bit::FLOAT_NUMBER)) d.HIGH = G.ZAHL_HIGH;
            d.MODUS = IMMEDIATE;
            if (const int fault = KIND_FAULT(kind, IMMEDIATE)) [[unlikely]]
                note_fault(d, fault);
        } else {
            set_label(d);
            d.MODUS = PC_MEMORY;
        }
    }
    return false;
}

// The scaled index [Rn:B], [Rn:W], [Rn:D] or [Rn:Q] after a base operand.
void scaled_index(Operand& d) {
    GETST();
    const char scale = G.ST.at(4);
    if (G.ST.at(1) == 'R' && is_reg_digit(G.ST.at(2)) && G.ST.at(3) == ':' &&
        (scale == 'B' || scale == 'W' || scale == 'D' || scale == 'Q') && G.ST.at(5) == ']') {
        if (d.MODUS == IMMEDIATE) SHOW_ERROR_AT_OPERAND(E_IMMEDIATE, d.PLACE);  // an immediate cannot be indexed
        d.MODUS_IN = d.MODUS;
        d.INDEX = d.MODUS * 8 + (G.ST.at(2) - '0');
        d.MODUS = scale == 'B' ? SCALED_B : scale == 'W' ? SCALED_W : scale == 'D' ? SCALED_D : SCALED_Q;
    } else {
        SHOW_ERROR(E_SCALED_INDEX);
    }
}

}  // namespace

void PARSE_OPERAND(Operand& d) {
    d.MODUS = -1;
    d.INDEX = -1;
    d.PC_NUM = false;
    d.DEFERRED = -1;
    // An operand written in parentheses, (R0): the token reader drops the
    // opening one, and the closing one must follow the token. A group that
    // begins an expression, as in (A+3)*4, is read with the expression.
    bool parenthesized = G.C == '(';
    if (parenthesized && READ_GROUP_EXPRESSION())
        parenthesized = false;
    else
        GETST();
    d.PLACE = G.TOKEN_PLACE;
    // A group after an operator belongs to an expression: -(2+1)*2, 4*(1+2)(R1).
    if (G.C == '(' && EXPRESSION_AT_GROUP()) [[unlikely]]
        EXTEND_EXPRESSION_TOKEN_AT();
    // One call of each: both stay in line.
    if (G.C == '(' || plain_operand(d, parenthesized)) relative_operand(d);
    if (G.C == '[') scaled_index(d);
}

// NEXT where the operand did not end at its comma: what it left behind may
// be read away (a blank, a closing parenthesis), but nothing of the operand
// may be dropped.
void NEXT_TO_COMMA() {
    GETST();
    if (G.C != ',' || !G.ST.empty()) SHOW_ERROR(SYNTAX);
}

void GET_REG() {
    GETST();
    if (G.ST.size() == 2 && G.ST.at(0) == 'R' && is_reg_digit(G.ST.at(1)) && G.C == ',')
        G.OP_PATTERN += (G.ST.at(1) - '0') * 2048;
    else
        SHOW_ERROR(ILL_REG);
}

}  // namespace velmot
