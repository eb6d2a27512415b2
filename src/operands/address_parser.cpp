#include "operands/address_parser.h"

#include "diagnostics/diagnostics.h"
#include "labels/label_refs.h"
#include "operands/emission.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

// The label of a label operand, and the constant offset it may carry.
void set_label(Operand& d) {
    const std::string name = LABEL_NAME(G.ST.view(), d.LAB_OFFSET);
    d.LAB.assign(std::string_view(name).substr(0, LAB_LENG));
}

inline bool is_reg_digit(char c) { return c >= '0' && c <= '7'; }

void parse_operand(Operand& d, bool source) {
    d.MODUS = -1;
    d.INDEX = -1;
    d.PC_NUM = false;
    // An operand written in parentheses, (R0): the token reader drops the
    // opening one, and the closing one must follow the token.
    const bool parenthesized = G.C == '(';
    GETST();
    d.PLACE = G.TOKEN_PLACE;
    if (G.C == '(') {
        if (G.ST == "EXT") {
            // EXT(n), EXT(n)+m, EXT(n)-m
            d.MODUS = EXTERNAL;
            GETST();
            GET_ZAHL();
            if (!G.KONSTANTE || G.C != ')') SHOW_ERROR(SYNTAX);
            if (G.KONSTANTE) d.DISP1 = G.ZAHL;
            GET_C();
            if (G.C == '+' || G.C == '-') {
                GETST();
                GET_ZAHL();
                if (G.KONSTANTE)
                    d.DISP2 = G.ZAHL;
                else
                    SHOW_ERROR(SYNTAX);
            } else {
                d.DISP2 = 0;
            }
        } else {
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
            if (G.ST == "SB" || G.ST == "FP" || G.ST == "SP" || G.ST == "PC" ||
                (G.ST.size() == 2 && G.ST.at(0) == 'R')) {
                if (G.ST.at(0) == 'R') {
                    if (is_reg_digit(G.ST.at(1)))
                        d.MODUS = REG_REL + (G.ST.at(1) - '0');
                    else
                        SHOW_ERROR(ILL_REG);
                } else if (G.ST == "FP") {
                    d.MODUS = FP_REL;
                } else if (G.ST == "SP") {
                    d.MODUS = SP_REL;
                } else if (G.ST == "SB") {
                    d.MODUS = SB_REL;
                } else {
                    d.MODUS = PC_MEMORY;
                    d.PC_NUM = !label;
                }
            } else {
                // d2(d1(base)): the inner displacement, then the base register.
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
            if (G.C != ')') SHOW_ERROR(SYNTAX);
            GET_C();
        }
    } else {
        if (parenthesized != (G.C == ')')) SHOW_ERROR(SYNTAX);  // unbalanced parenthesis
        if (G.ST == "TOS") {
            d.MODUS = TOP_OF_STACK;
        } else if (G.ST.size() == 2 && (G.ST.at(0) == G.CPU_FPU || (G.ST.at(0) == 'R' && G.C == '[')) &&
                   is_reg_digit(G.ST.at(1))) {
            d.MODUS = G.ST.at(1) - '0';
        }
        if (d.MODUS == -1) {
            if (G.ST.at(0) == '@') {
                d.MODUS = ABSOLUTE;
                G.ST.erase_first();
                GET_ZAHL();
                if (G.KONSTANTE)
                    d.DISP1 = G.ZAHL;
                else
                    SHOW_ERROR(SYNTAX);
            } else if (!source) {
                set_label(d);
                d.MODUS = PC_MEMORY;
                if (G.CMPI) {
                    GET_ZAHL();
                    if (G.KONSTANTE) {
                        d.DISP1 = G.ZAHL;
                        d.MODUS = IMMEDIATE;
                    }
                }
            } else {
                if (G.CPU_FPU == 'R')
                    GET_ZAHL();
                else
                    GET_FLOAT();
                if (G.KONSTANTE) {
                    d.DISP1 = G.ZAHL;
                    if (G.CPU_FPU != 'R') d.HIGH = G.ZAHL_HIGH;
                    d.MODUS = IMMEDIATE;
                } else {
                    set_label(d);
                    d.MODUS = PC_MEMORY;
                }
            }
        }
    }
    if (G.C == '[') {
        GETST();
        const char scale = G.ST.at(4);
        if (G.ST.at(1) == 'R' && is_reg_digit(G.ST.at(2)) && G.ST.at(3) == ':' &&
            (scale == 'B' || scale == 'W' || scale == 'D' || scale == 'Q') && G.ST.at(5) == ']') {
            if (d.MODUS == IMMEDIATE) SHOW_ERROR(E_IMMEDIATE);  // an immediate cannot be indexed
            d.MODUS_IN = d.MODUS;
            d.INDEX = d.MODUS * 8 + (G.ST.at(2) - '0');
            d.MODUS = scale == 'B' ? SCALED_B : scale == 'W' ? SCALED_W : scale == 'D' ? SCALED_D : SCALED_Q;
        } else {
            SHOW_ERROR(E_SCALED_INDEX);
        }
    }
}

}  // namespace

void ADRESSE() {
    parse_operand(G.DEST, false);
}

void ADRESSE_S() {
    parse_operand(G.SRC, true);
}

void NEXT() {
    if (G.C != ',') {
        GETST();
        if (G.C != ',') SHOW_ERROR(SYNTAX);
    }
}

void GET_ADR() {
    ADRESSE_S();
    NEXT();
    ADRESSE();
}

void GET_REG() {
    GETST();
    if (G.ST.size() == 2 && G.ST.at(0) == 'R' && is_reg_digit(G.ST.at(1)) && G.C == ',')
        G.OP_PATTERN += (G.ST.at(1) - '0') * 2048;
    else
        SHOW_ERROR(ILL_REG);
}

}  // namespace velmot
