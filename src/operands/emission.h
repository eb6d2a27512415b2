// Operand emission: the writers that put opcode bytes, index bytes,
// displacements, immediates and data items into the code image.
#pragma once

#include <cstdint>

#include "image/code_image.h"

namespace velmot {

void WR_OPCODE();
void WR_INDEX_S();
void WR_INDEX();

// An immediate of IMME bytes, most significant byte first, and a data item
// of IMME bytes, least significant byte first; the upper half of an 8-byte
// value is DISP2_S.
void WR_IMM(int32_t ivalue);
void WR_DAT(int32_t ivalue);

// An operand mode with bytes after the opcode: above 7 and not 23.
inline bool HAS_EXTENSION(int32_t mode) { return mode > 7 && mode != 23; }

void WR_OPER_S();
void WR_OPER();
void SOURCE_TAIL();
void DEST_TAIL();
void WR_ALL_2();
void WR_ALL();
void GET_WR_ALL();

}  // namespace velmot
