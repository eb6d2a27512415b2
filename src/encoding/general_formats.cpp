// The encoder dispatch and the integer instructions with general operands.
#include "diagnostics/diagnostics.h"
#include "encoding/encoders.h"
#include "encoding/opcode_table.h"
#include "encoding/peephole.h"
#include "labels/label_refs.h"
#include "operands/address_parser.h"
#include "operands/emission.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

void ENCODE_INSTRUCTION() {
    switch (G.TYPUS) {
        case 0: ENCODE_ADD_CMP(); break;
        case 1: ENCODE_BRANCH(); break;
        case 2: ENCODE_RETURN(); break;
        case 3: ENCODE_SINGLE(); break;
        case 4: ENCODE_REG_LIST(); break;
        case 5: ENCODE_ONE_GEN(); break;
        case 6: ENCODE_CXP(); break;
        case 7: ENCODE_QUICK(); break;
        case 8: ENCODE_CHECK(); break;
        case 9: ENCODE_STRING(); break;
        case 10: ENCODE_PROC_REG(); break;
        case 11: ENCODE_MOVM_CMPM(); break;
        case 12: ENCODE_MEI_DEI(); break;
        case 13: ENCODE_INT_FLOAT(); break;
        case 14: case 24: case 25: ENCODE_FLOAT_OP(); break;
        case 15: ENCODE_FLOAT_INT(); break;
        case 16: ENCODE_EXT_INS(); break;
        case 17: ENCODE_SETCFG(); break;
        case 18: ENCODE_TWO_READ(); break;
        case 19: ENCODE_EXTS_INSS(); break;
        case 20: ENCODE_CVTP(); break;
        case 21: ENCODE_THREE_BYTE(); break;
        case 22: ENCODE_SUB(); break;
        case 23: ENCODE_TWO_BYTE(); break;
        case 26: ENCODE_MMU_REG(); break;
        case 27: ENCODE_GEN1_3(); break;
        case 28: ENCODE_SFSR(); break;
        case 29: ENCODE_MOV(); break;
        case 30: ENCODE_MOVF(); break;
        case 31: ENCODE_BR(); break;
        case 32: ENCODE_CINV(); break;
        case 33: ENCODE_MUL_DIV(); break;
        default: SHOW_ERROR(E_GENERATION_CODE); break;
    }
}

namespace {

// The quick form: the four-bit value in bits 7..10, the destination in 11..15.
void write_quick(int32_t value) {
    G.OP_PATTERN = (SHIFT(value, 7) + G.OP_PATTERN) & 0x7FF;
    G.OP_PATTERN += SHIFT(G.DEST.MODUS, 11);
    WR_OPCODE();
    DEST_TAIL();
}

// ADDi/CMPi/MOVi into their quick forms ADDQi/CMPQi/MOVQi.
inline int32_t quick_pattern(int32_t p) { return SHIFT(p & 0x1C, 2) + (p & 3) + 0x0C; }

inline bool fits_quick(int32_t lo, int32_t hi) {
    return G.SRC.MODUS == 20 && G.SRC.DISP1 >= lo && G.SRC.DISP1 <= hi;
}

}  // namespace

void ENCODE_ADD_CMP() {
    G.CMPI = (G.OP_PATTERN & 0x3C) == 4;
    GET_ADR();
    if (fits_quick(-8, 7)) {
        G.OP_PATTERN = quick_pattern(G.OP_PATTERN);
        write_quick(G.SRC.DISP1);
    } else if (!QUICK_MERGE(0) && !TWO_BYTE_MERGE()) {
        WR_ALL_2();
    }
    G.CMPI = false;
}

void ENCODE_MOV() {
    GET_ADR();
    const int32_t parsed_dest = G.DEST.MODUS;
    if (fits_quick(-8, 7)) {
        G.OP_PATTERN = quick_pattern(G.OP_PATTERN);
        write_quick(G.SRC.DISP1);
        RECORD_MOVE(0, parsed_dest);
    } else {
        WR_ALL_2();
        RECORD_MOVE(1, parsed_dest);
    }
}

void ENCODE_SUB() {
    const int32_t kept = G.SRC.DISP1;
    GET_ADR();
    if (fits_quick(-7, 8)) {
        G.OP_PATTERN = (G.OP_PATTERN & 3) + 0x0C;
        write_quick(static_cast<int32_t>(0u - static_cast<uint32_t>(G.SRC.DISP1)));
    } else if (!QUICK_MERGE(kept) && !TWO_BYTE_MERGE()) {
        WR_ALL_2();
    }
}

void ENCODE_TWO_BYTE() {
    GET_ADR();
    if (!TWO_BYTE_MERGE()) WR_ALL_2();
}

void ENCODE_QUICK() {
    GETST();
    GET_ZAHL();
    if (!G.KONSTANTE || G.ZAHL < -8 || G.ZAHL > 7) {
        SHOW_ERROR(E_CONST_RANGE);
        return;
    }
    G.OP_PATTERN = (SHIFT(G.ZAHL, 7) + G.OP_PATTERN) & 0x7FF;
    ADRESSE();
    const int32_t parsed_dest = G.DEST.MODUS;
    G.OP_PATTERN += SHIFT(G.DEST.MODUS, 11);
    WR_OPCODE();
    DEST_TAIL();
    // An explicit MOVQi is a move like the quick form of MOVi.
    if ((G.OP_PATTERN & 0x7C) == 0x5C) {
        G.SRC.DISP1 = G.ZAHL;
        G.IMME = (G.OP_PATTERN & 3) == 0 ? 1 : (G.OP_PATTERN & 3) == 1 ? 2 : 4;  // its operand size
        RECORD_MOVE(0, parsed_dest);
    }
    if ((G.OP_PATTERN & 0x7C) == 0x4C) {
        // ACBi: the branch label after the index operand.
        if (G.C == ',') {
            GETST();
            WR_LAB(G.ST.view());
        } else {
            SHOW_ERROR(SYNTAX);
        }
    }
}

void ENCODE_ONE_GEN() {
    ADRESSE_S();
    G.OP_PATTERN += SHIFT(G.SRC.MODUS, 11);
    WR_OPCODE();
    SOURCE_TAIL();
}

void ENCODE_GEN1_3() {
    ADRESSE_S();
    G.OP_PATTERN += SHIFT(G.SRC.MODUS, 19);
    WR_OPCODE();
    SOURCE_TAIL();
}

void ENCODE_SFSR() {
    ADRESSE();
    G.OP_PATTERN += SHIFT(G.DEST.MODUS, 14);
    WR_OPCODE();
    DEST_TAIL();
}

void ENCODE_THREE_BYTE() {
    GET_ADR();
    OPT_INT();
}

void ENCODE_MEI_DEI() {
    GET_WR_ALL();
    if ((G.OP_PATTERN & 0x64000) == 0x4000) SHOW_ERROR(ILL_REG);
}

void ENCODE_MUL_DIV() {
    GET_ADR();
    if (MULDIV_MERGE()) return;
    if (G.SRC.MODUS == 20) {
        int k = 1;
        while (k < 30 && INC_VALUE(k) != G.SRC.DISP1) ++k;
        if (INC_VALUE(k) == G.SRC.DISP1) {
            G.IMME = 1;
            if ((G.OP_PATTERN & 0x3C00) == 0x2000) {
                G.OP_PATTERN = (G.OP_PATTERN & 0x300) | 0x144E;
                G.SRC.DISP1 = k;
            } else {
                G.OP_PATTERN = (G.OP_PATTERN & 0x300) | 0x44E;
                G.SRC.DISP1 = -k;
            }
        }
    }
    WR_ALL();
}

}  // namespace velmot
