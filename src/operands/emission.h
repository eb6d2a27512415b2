// Operand emission: the writers that put opcode bytes, index bytes,
// displacements, immediates and data items into the code image.
#pragma once

#include <cstdint>

namespace velmot {

int32_t SHIFT(int32_t a, int32_t b);
void INTEGER_BYTE(int32_t i, uint8_t& b3, uint8_t& b2, uint8_t& b1, uint8_t& b0);

// Appends one byte at MEM_POI.
void EMIT_BYTE(int32_t b);

void WR_OPCODE();
void WR_INDEX_S();
void WR_INDEX();

// The range of a displacement: 30 bits, less the values whose first byte
// would be the reserved E0.
constexpr int32_t MIN_DISP = -(int32_t{1} << 29) + (int32_t{1} << 24);
constexpr int32_t MAX_DISP = (int32_t{1} << 29) - 1;

// Bytes of the shortest displacement form of a value: 1, 2 or 4.
int32_t DISP_SIZE(int32_t displa);
// Writes a displacement in the form of the given size (1, 2 or 4).
void WR_DISP_FORM(int32_t displa, int32_t size);
void WR_DISP(int32_t displa);
void WRD_DISP(int32_t displa);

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
