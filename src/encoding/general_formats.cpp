// The encoder dispatch and the integer instructions with general operands.
#include "diagnostics/diagnostics.h"
#include "encoding/encoders.h"
#include "encoding/opcode_table.h"
#include "encoding/peephole.h"
#include "labels/label_refs.h"
#include "operands/address_parser.h"
#include "operands/emission.h"
#include "operands/operand_check.h"
#include "reader/expressions.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

// G.TYPUS must already hold the class from the instruction's table row. Some classes share an
// encoder: CL_MOVFL and CL_MOVLF run the same code as CL_FLOAT_OP.
void ENCODE_INSTRUCTION() {
    switch (G.TYPUS) {
        case CL_ADD_CMP: ENCODE_ADD_CMP(); break;
        case CL_BRANCH: ENCODE_BRANCH(); break;
        case CL_RETURN: ENCODE_RETURN(); break;
        case CL_SINGLE_BYTE: ENCODE_SINGLE(); break;
        case CL_REG_LIST: ENCODE_REG_LIST(); break;
        case CL_GEN_11: ENCODE_ONE_GEN(); break;
        case CL_CXP: ENCODE_CXP(); break;
        case CL_QUICK: ENCODE_QUICK(); break;
        case CL_CHECK: ENCODE_CHECK(); break;
        case CL_STRING: ENCODE_STRING(); break;
        case CL_PROC_REG: ENCODE_PROC_REG(); break;
        case CL_MOVM_CMPM: ENCODE_MOVM_CMPM(); break;
        case CL_MEI_DEI: ENCODE_MEI_DEI(); break;
        case CL_INT_FLOAT: ENCODE_INT_FLOAT(); break;
        case CL_FLOAT_OP: case CL_MOVFL: case CL_MOVLF: ENCODE_FLOAT_OP(); break;
        case CL_FLOAT_INT: ENCODE_FLOAT_INT(); break;
        case CL_EXT_INS: ENCODE_EXT_INS(); break;
        case CL_SETCFG: ENCODE_SETCFG(); break;
        case CL_TWO_READ: ENCODE_TWO_READ(); break;
        case CL_EXTS_INSS: ENCODE_EXTS_INSS(); break;
        case CL_CVTP: ENCODE_CVTP(); break;
        case CL_THREE_BYTE: ENCODE_THREE_BYTE(); break;
        case CL_SUB: ENCODE_SUB(); break;
        case CL_TWO_BYTE: ENCODE_TWO_BYTE(); break;
        case CL_MMU_REG: ENCODE_MMU_REG(); break;
        case CL_GEN_19: ENCODE_GEN1_3(); break;
        case CL_SFSR: ENCODE_SFSR(); break;
        case CL_MOV: ENCODE_MOV(); break;
        case CL_MOVF: ENCODE_MOVF(); break;
        case CL_BR: ENCODE_BR(); break;
        case CL_CINV: ENCODE_CINV(); break;
        case CL_MUL_DIV: ENCODE_MUL_DIV(); break;
        default: SHOW_ERROR(E_GENERATION_CODE); break;
    }
}

namespace {

// The quick form: the four-bit value in bits 7..10, the destination in 11..15.
void write_quick(int32_t value) {
    // A negative value has sign bits above bit 10, and the mask cuts them off. Value -3 with
    // pattern 0x0D gives 0x68D, with 1101 in bits 7..10. The mask has to come before the
    // destination is added, or it would clear that field too.
    G.OP_PATTERN = (SHIFT(value, 7) + G.OP_PATTERN) & 0x7FF;
    G.OP_PATTERN += SHIFT(G.DEST.MODUS, 11);
    WR_OPCODE();
    DEST_TAIL();
}

// ADDi/CMPi/MOVi into their quick forms ADDQi/CMPQi/MOVQi.
inline int32_t quick_pattern(int32_t p) { return SHIFT(p & 0x1C, 2) + (p & 3) + 0x0C; }

// The bounds are parameters because SUBi negates its value before it is stored and so needs a
// shifted range.
inline bool fits_quick(int32_t lo, int32_t hi) {
    return G.SRC.MODUS == IMMEDIATE && G.SRC.DISP1 >= lo && G.SRC.DISP1 <= hi;
}

}  // namespace

void ENCODE_ADD_CMP() {
    GET_ADR();
    CHECK_OPERANDS();
    if (fits_quick(-8, 7)) {
        // The size stays in bits 0..1 and the operation moves up two bits: CMPW 0x05 becomes 0x10
        // + 1 + 0x0C = 0x1D, the pattern of CMPQW.
        G.OP_PATTERN = quick_pattern(G.OP_PATTERN);
        write_quick(G.SRC.DISP1);
    } else if (!QUICK_MERGE(0) && !TWO_BYTE_MERGE()) {
        WR_ALL_2();
    }
}

void ENCODE_MOV() {
    GET_ADR();
    CHECK_OPERANDS();
    // Copied before any output, so that RECORD_MOVE gets the mode as it was parsed, whatever the
    // writing steps leave in G.DEST.
    const int32_t parsed_dest = G.DEST.MODUS;
    if (fits_quick(-8, 7)) {
        G.OP_PATTERN = quick_pattern(G.OP_PATTERN);
        write_quick(G.SRC.DISP1);
        RECORD_MOVE(MoveKind::QUICK, parsed_dest);
    } else {
        WR_ALL_2();
        RECORD_MOVE(MoveKind::NORMAL, parsed_dest);
    }
}

void ENCODE_SUB() {
    // Has to be read before GET_ADR takes in the new operands: QUICK_MERGE wants the value that
    // stood here before this instruction.
    const int32_t kept = G.SRC.DISP1;
    GET_ADR();
    CHECK_OPERANDS();
    // The range is -7..8 because the negated value must fit the signed four bits, -8..7.
    if (fits_quick(-7, 8)) {
        // SUBi has no quick form of its own, so it becomes ADDQi with the negated value. SUBD 0x23
        // with 5 turns into 0x0F, the pattern of ADDQD, with -5, and write_quick makes 0x58F of it
        // before the destination is added.
        G.OP_PATTERN = (G.OP_PATTERN & 3) + 0x0C;
        write_quick(static_cast<int32_t>(0u - static_cast<uint32_t>(G.SRC.DISP1)));
    } else if (!QUICK_MERGE(kept) && !TWO_BYTE_MERGE()) {
        WR_ALL_2();
    }
}

void ENCODE_TWO_BYTE() {
    GET_ADR();
    CHECK_OPERANDS();
    if (!TWO_BYTE_MERGE()) WR_ALL_2();
}

void ENCODE_QUICK() {
    GETST_VALUE();
    GET_ZAHL();
    // A bad constant ends the encoding here, before an opcode is written.
    if (!G.KONSTANTE || !CONSTANT_FITS(OperandKind::QUICK, G.ZAHL)) {
        SHOW_ERROR(E_CONST_RANGE);
        return;
    }
    G.OP_PATTERN = (SHIFT(G.ZAHL, 7) + G.OP_PATTERN) & 0x7FF;
    READ_OPERAND(G.DEST, 1);
    CHECK_OPERANDS();
    const int32_t parsed_dest = G.DEST.MODUS;
    G.OP_PATTERN += SHIFT(G.DEST.MODUS, 11);
    WR_OPCODE();
    DEST_TAIL();
    // An explicit MOVQi is a move like the quick form of MOVi.
    if (IS_MOVQ(G.OP_PATTERN)) {
        // RECORD_MOVE is called as in ENCODE_MOV, where the operand parser has filled G.SRC. Here
        // the constant went to G.ZAHL, so value and size are put in place by hand.
        G.SRC.DISP1 = G.ZAHL;
        G.IMME = (G.OP_PATTERN & 3) == 0 ? 1 : (G.OP_PATTERN & 3) == 1 ? 2 : 4;  // its operand size
        RECORD_MOVE(MoveKind::QUICK, parsed_dest);
    }
    // The label comes last, after the destination's own bytes, which DEST_TAIL has already put
    // out.
    if (IS_ACB(G.OP_PATTERN)) {
        // ACBi: the branch label after the index operand.
        if (G.C == ',') {
            GETST();
            WR_LAB(G.ST.view(), G.TOKEN_PLACE);
        } else {
            SHOW_ERROR(SYNTAX);
        }
    }
}

void ENCODE_ONE_GEN() {
    READ_OPERAND(G.SRC, 0);
    CHECK_OPERANDS();
    G.OP_PATTERN += SHIFT(G.SRC.MODUS, 11);
    WR_OPCODE();
    SOURCE_TAIL();
}

void ENCODE_GEN1_3() {
    READ_OPERAND(G.SRC, 0);
    CHECK_OPERANDS();
    G.OP_PATTERN += SHIFT(G.SRC.MODUS, 19);
    WR_OPCODE();
    SOURCE_TAIL();
}

void ENCODE_SFSR() {
    READ_OPERAND(G.DEST, 0);
    CHECK_OPERANDS();
    G.OP_PATTERN += SHIFT(G.DEST.MODUS, 14);
    WR_OPCODE();
    DEST_TAIL();
}

void ENCODE_THREE_BYTE() {
    GET_ADR();
    CHECK_OPERANDS();
    OPT_INT();
}

// The destination is a register pair: no odd register (its kind says so).
void ENCODE_MEI_DEI() { GET_WR_ALL(); }

void ENCODE_MUL_DIV() {
    GET_ADR();
    CHECK_OPERANDS();
    if (MULDIV_MERGE()) return;
    if (G.SRC.MODUS == IMMEDIATE) {
        // The loop ends on a match or at k = 30, so the comparison is repeated below to tell the
        // two apart.
        int k = 1;
        while (k < 30 && INC_VALUE(k) != G.SRC.DISP1) ++k;
        if (INC_VALUE(k) == G.SRC.DISP1) {
            // The operand is now a shift count, which is one byte whatever the size of the
            // multiplication or division was.
            G.IMME = 1;
            if (IS_MUL(G.OP_PATTERN)) {
                // Bits 8..9 carry the operand size and are kept: MULD 0x23CE becomes 0x174E, the
                // pattern of LSHD.
                G.OP_PATTERN = (G.OP_PATTERN & 0x300) | 0x144E;
                G.SRC.DISP1 = k;
            } else {
                // DIVD 0x3FCE becomes 0x74E, ASHD, and the negative count shifts right. DIVi
                // rounds towards minus infinity, as an arithmetic right shift does. QUOi, which
                // rounds towards zero, has class CL_THREE_BYTE and does not come here.
                G.OP_PATTERN = (G.OP_PATTERN & 0x300) | 0x44E;
                G.SRC.DISP1 = -k;
            }
        }
    }
    WR_ALL();
}

}  // namespace velmot
