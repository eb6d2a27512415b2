// Floating-point instructions and the formats with a register field or a
// trailing constant byte.
#include "diagnostics/diagnostics.h"
#include "encoding/encoders.h"
#include "encoding/opcode_table.h"
#include "encoding/peephole.h"
#include "operands/address_parser.h"
#include "operands/emission.h"
#include "reader/expressions.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

// The constant after a comma: NEXT, GETST, GET_ZAHL.
void read_trailing_constant() {
    NEXT();
    GETST_VALUE();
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
    const int32_t parsed_dest = G.DEST.MODUS;
    WR_ALL();
    G.CPU_FPU = 'R';
    RECORD_MOVE(MoveKind::FLOAT, parsed_dest);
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

namespace {

// The formats with two general operands whose first operand goes to gen1
// (bits 19-23) and the second to gen2 (bits 14-18): the opcode, both index
// bytes, both extensions, each in the order of the operands.
void write_gen1_gen2(Operand& gen1, bool immediate1, Operand& gen2, bool immediate2) {
    G.OP_PATTERN += SHIFT(gen2.MODUS, 14) + SHIFT(gen1.MODUS, 19);
    WR_OPCODE();
    if (gen1.INDEX != -1) WR_INDEX_OF(gen1);
    if (gen2.INDEX != -1) WR_INDEX_OF(gen2);
    if (HAS_EXTENSION(gen1.MODUS)) WR_OPER_OF(gen1, immediate1);
    if (HAS_EXTENSION(gen2.MODUS)) WR_OPER_OF(gen2, immediate2);
}

}  // namespace

// CMPL, CMPF, INDEXi and the like: both operands are read, so either may be
// an immediate.
void ENCODE_TWO_READ() {
    if (IS_FLOAT_FORMAT(G.OP_PATTERN))
        G.CPU_FPU = 'F';
    else
        GET_REG();
    ADRESSE_S();
    Operand first = G.SRC;
    NEXT();
    ADRESSE_S();
    write_gen1_gen2(first, true, G.SRC, true);
    G.CPU_FPU = 'R';
}

// CHECKi reg,bounds,src: the bounds in gen1, the checked value in gen2.
void ENCODE_CHECK() {
    G.CHECK_SRC = G.SRC;
    GET_REG();
    ADRESSE();
    NEXT();
    ADRESSE_S();
    CHECK_MERGE();
    write_gen1_gen2(G.DEST, G.CMPI, G.SRC, true);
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
    GETST_VALUE();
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
