// Operand emission: the writers that put opcode bytes, index bytes,
// displacements, immediates and data items into the code image.
#pragma once

#include <cstdint>

#include "image/code_image.h"
#include "state/state.h"

namespace velmot {

// The basic instruction: the SIZE low bytes of OP_PATTERN, least
// significant byte first.
void WR_OPCODE();

// The index byte of a scaled-index operand; from then on the operand
// describes its base operand.
void WR_INDEX_OF(Operand& op);
void WR_INDEX_S();  // of the source
void WR_INDEX();    // of the destination

// An immediate operand of IMME bytes, most significant byte first (an
// 8-byte immediate with its HIGH half first).
void WR_IMM(const Operand& op);
// A data item of IMME bytes, least significant byte first (an 8-byte item
// with its low half first).
void WR_DAT(int32_t low, int32_t high = 0);

// An operand mode with bytes after the opcode: above 7 and not 23.
inline bool HAS_EXTENSION(int32_t mode) { return mode > 7 && mode != TOP_OF_STACK; }

// The extension of an operand: its displacements, its immediate or its
// label reference. (Whether an immediate is accepted is CHECK_OPERANDS'
// to say, before the instruction's first byte.)
void WR_OPER_OF(const Operand& op);
void WR_OPER_S();  // of the source
void WR_OPER();    // of the destination

// The index byte and the extension of one operand, as far as it has them.
void WRITE_TAIL(Operand& op);
void SOURCE_TAIL();
void DEST_TAIL();
void WR_ALL_2();
void WR_ALL();
// GET_ADR(first), CHECK_OPERANDS, WR_ALL.
void GET_WR_ALL(int first = 0);

}  // namespace velmot
