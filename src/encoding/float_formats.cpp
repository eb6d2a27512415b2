// Floating-point instructions and the formats with a register field or a
// trailing constant byte.
#include <utility>

#include "diagnostics/diagnostics.h"
#include "encoding/encoders.h"
#include "encoding/peephole.h"
#include "operands/address_parser.h"
#include "operands/emission.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

// The constant after a comma: NEXT, GETST, GET_ZAHL.
void read_trailing_constant() {
    NEXT();
    GETST();
    GET_ZAHL();
}

}  // namespace

void ENCODE_INT_FLOAT() {
    ADRESSE_S();
    G.CPU_FPU = 'F';
    NEXT();
    ADRESSE();
    OPT_INT();
    G.CPU_FPU = 'R';
}

void ENCODE_MOVF() {
    G.CPU_FPU = 'F';
    GET_ADR();
    const int32_t parsed_dest = G.MODUS;
    WR_ALL();
    G.CPU_FPU = 'R';
    RECORD_MOVE(2, parsed_dest);
}

void ENCODE_FLOAT_OP() {
    G.CPU_FPU = 'F';
    GET_ADR();
    if (!FLOAT_MERGE()) WR_ALL();
    G.CPU_FPU = 'R';
}

void ENCODE_FLOAT_INT() {
    G.CPU_FPU = 'F';
    ADRESSE_S();
    G.CPU_FPU = 'R';
    NEXT();
    ADRESSE();
    if (!FLOAT_MERGE()) WR_ALL();
}

void ENCODE_TWO_READ() {
    if ((G.OP_PATTERN & 0xBF) == 0xBE)
        G.CPU_FPU = 'F';
    else
        GET_REG();
    ADRESSE_S();
    G.DISP1 = G.DISP1_S;
    G.DISP2 = G.DISP2_S;
    G.MODUS = G.MODUS_S;
    G.MODUS_IN = G.MODUS_IN_S;
    G.INDEX = G.INDEX_S;
    G.PC_NUM = G.PC_NUM_S;
    G.LAB_SAVE = G.LAB_SOU;
    NEXT();
    ADRESSE_S();
    G.OP_PATTERN += SHIFT(G.MODUS_S, 14) + SHIFT(G.MODUS, 19);
    WR_OPCODE();
    if (G.INDEX != -1) WR_INDEX();
    if (G.INDEX_S != -1) WR_INDEX_S();
    std::swap(G.DISP1, G.DISP1_S);
    std::swap(G.DISP2, G.DISP2_S);
    std::swap(G.MODUS, G.MODUS_S);
    std::swap(G.MODUS_IN, G.MODUS_IN_S);
    std::swap(G.PC_NUM, G.PC_NUM_S);
    G.LAB_DES = G.LAB_SOU;
    G.LAB_SOU = G.LAB_SAVE;
    if (HAS_EXTENSION(G.MODUS_S)) WR_OPER_S();
    G.DISP1_S = G.DISP1;
    G.DISP2_S = G.DISP2;
    G.MODUS_S = G.MODUS;
    G.MODUS_IN_S = G.MODUS_IN;
    G.PC_NUM_S = G.PC_NUM;
    G.LAB_SOU = G.LAB_DES;
    if (HAS_EXTENSION(G.MODUS_S)) WR_OPER_S();
    G.CPU_FPU = 'R';
}

void ENCODE_CHECK() {
    G.CHECK_DISP1_S = G.DISP1_S;
    G.CHECK_DISP2_S = G.DISP2_S;
    G.CHECK_MODUS_S = G.MODUS_S;
    G.CHECK_INDEX_S = G.INDEX_S;
    G.CHECK_PC_NUM_S = G.PC_NUM_S;
    G.LAB_SAVE = G.LAB_SOU;
    GET_REG();
    ADRESSE();
    NEXT();
    ADRESSE_S();
    CHECK_MERGE();
    G.OP_PATTERN += SHIFT(G.MODUS_S, 14) + SHIFT(G.MODUS, 19);
    WR_OPCODE();
    if (G.INDEX != -1) WR_INDEX();
    if (G.INDEX_S != -1) WR_INDEX_S();
    if (HAS_EXTENSION(G.MODUS)) WR_OPER();
    if (HAS_EXTENSION(G.MODUS_S)) WR_OPER_S();
}

void ENCODE_EXT_INS() {
    GET_REG();
    GET_WR_ALL();
    read_trailing_constant();
    if (G.ZAHL >= 1 && G.ZAHL <= 32 && G.KONSTANTE)
        EMIT_BYTE(G.ZAHL);
    else
        SHOW_ERROR(E_CONST_RANGE);
}

void ENCODE_CVTP() {
    GET_REG();
    GET_WR_ALL();
}

void ENCODE_EXTS_INSS() {
    GET_WR_ALL();
    read_trailing_constant();
    if (!G.KONSTANTE || G.ZAHL < 0 || G.ZAHL > 7) {
        SHOW_ERROR(E_CONST_RANGE);
        G.OP_TEMP = 0;
    } else {
        G.OP_TEMP = SHIFT(G.ZAHL, 5);
    }
    if (G.C != ',') SHOW_ERROR(SYNTAX);
    GETST();
    GET_ZAHL();
    if (G.KONSTANTE && G.ZAHL >= 1 && G.ZAHL <= 32)
        EMIT_BYTE(G.OP_TEMP + G.ZAHL - 1);
    else
        SHOW_ERROR(E_CONST_RANGE);
}

void ENCODE_MOVM_CMPM() {
    GET_WR_ALL();
    read_trailing_constant();
    const int64_t l = (((G.OP_PATTERN & 0x300) >> 8) + 1) * (static_cast<int64_t>(G.ZAHL) - 1);
    if (G.KONSTANTE && l >= 0 && l <= 15)
        EMIT_BYTE(static_cast<int32_t>(l));
    else
        SHOW_ERROR(E_BLOCK_COUNT);
}

}  // namespace velmot
