// Floating-point instructions and the formats with a register field or a
// trailing constant byte.
#include "diagnostics/diagnostics.h"
#include "encoding/encoders.h"
#include "encoding/opcode_table.h"
#include "encoding/peephole.h"
#include "operands/address_parser.h"
#include "operands/emission.h"
#include "operands/operand_check.h"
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

// The integer and floating-point operands are told apart by their kinds in
// the row: the register letter and the number reader go with each operand.

void ENCODE_INT_FLOAT() {
    GET_ADR();
    CHECK_OPERANDS();
    OPT_INT();
}

void ENCODE_MOVF() {
    GET_ADR();
    CHECK_OPERANDS();
    const int32_t parsed_dest = G.DEST.MODUS;
    WR_ALL();
    RECORD_MOVE(MoveKind::FLOAT, parsed_dest);
}

void ENCODE_FLOAT_OP() {
    GET_ADR();
    CHECK_OPERANDS();
    if (!FLOAT_MERGE()) WR_ALL();
}

void ENCODE_FLOAT_INT() {
    GET_ADR();
    CHECK_OPERANDS();
    if (!FLOAT_MERGE()) WR_ALL();
}

namespace {

// The formats with two general operands whose first operand goes to gen1
// (bits 19-23) and the second to gen2 (bits 14-18): the opcode, both index
// bytes, both extensions, each in the order of the operands.
void write_gen1_gen2(Operand& gen1, Operand& gen2) {
    G.OP_PATTERN += SHIFT(gen2.MODUS, 14) + SHIFT(gen1.MODUS, 19);
    WR_OPCODE();
    if (gen1.INDEX != -1) WR_INDEX_OF(gen1);
    if (gen2.INDEX != -1) WR_INDEX_OF(gen2);
    if (HAS_EXTENSION(gen1.MODUS)) WR_OPER_OF(gen1);
    if (HAS_EXTENSION(gen2.MODUS)) WR_OPER_OF(gen2);
}

}  // namespace

// CMPL, CMPF, INDEXi and the like: both operands are read, so either may be
// an immediate. INDEXi has its accumulator register first.
void ENCODE_TWO_READ() {
    int first = 0;
    if (G.OP_KINDS[0] == OperandKind::REGISTER) {
        GET_REG();
        first = 1;
    }
    READ_OPERAND(G.SRC, first);
    Operand read_first = G.SRC;
    NEXT();
    READ_OPERAND(G.SRC, first + 1);
    CHECK_OPERANDS();
    write_gen1_gen2(read_first, G.SRC);
}

// CHECKi reg,bounds,src: the bounds in gen1, the checked value in gen2.
void ENCODE_CHECK() {
    G.CHECK_SRC = G.SRC;
    GET_REG();
    READ_OPERAND(G.DEST, 1);
    NEXT();
    READ_OPERAND(G.SRC, 2);
    CHECK_OPERANDS();
    CHECK_MERGE();
    write_gen1_gen2(G.DEST, G.SRC);
}

void ENCODE_EXT_INS() {
    GET_REG();
    GET_WR_ALL(1);
    read_trailing_constant();
    if (G.KONSTANTE && CONSTANT_FITS(OperandKind::LENGTH, G.ZAHL))
        EMIT_BYTE(G.ZAHL);
    else
        SHOW_ERROR(E_CONST_RANGE);
}

void ENCODE_CVTP() {
    GET_REG();
    GET_WR_ALL(1);
}

void ENCODE_EXTS_INSS() {
    GET_WR_ALL();
    read_trailing_constant();
    if (!G.KONSTANTE || !CONSTANT_FITS(OperandKind::OFFSET, G.ZAHL)) {
        SHOW_ERROR(E_CONST_RANGE);
        G.OP_TEMP = 0;
    } else {
        G.OP_TEMP = SHIFT(G.ZAHL, 5);
    }
    if (G.C != ',') SHOW_ERROR(SYNTAX);
    GETST_VALUE();
    GET_ZAHL();
    if (G.KONSTANTE && CONSTANT_FITS(OperandKind::LENGTH, G.ZAHL))
        EMIT_BYTE(G.OP_TEMP + G.ZAHL - 1);
    else
        SHOW_ERROR(E_CONST_RANGE);
}

void ENCODE_MOVM_CMPM() {
    GET_WR_ALL();
    read_trailing_constant();
    const int32_t element_size = ((G.OP_PATTERN & 0x300) >> 8) + 1;
    if (G.KONSTANTE && CONSTANT_FITS(OperandKind::COUNT, G.ZAHL, element_size))
        EMIT_BYTE(element_size * (G.ZAHL - 1));
    else
        SHOW_ERROR(E_BLOCK_COUNT);
}

}  // namespace velmot
