// The code image MEM_AR: bytes appended at MEM_POI by the writers of the
// reading pass, and fields patched in place by the closing phase. Also the
// bit and byte helpers every writer shares and the hexadecimal digits of the
// text outputs.
#pragma once

#include <cstdint>
#include <string>

#include "state/state.h"

namespace velmot {

// A shifted left by B bits (B > 0) or right by -B bits as an unsigned value
// (B < 0); A itself for B = 0.
int32_t SHIFT(int32_t a, int32_t b);
// The four bytes of I, B0 the least significant.
void INTEGER_BYTE(int32_t i, uint8_t& b3, uint8_t& b2, uint8_t& b1, uint8_t& b0);

// Appends one byte at MEM_POI.
void EMIT_BYTE(int32_t b);

// The range of a displacement: 30 bits, less the values whose first byte
// would be the reserved E0.
constexpr int32_t MIN_DISP = -(int32_t{1} << 29) + (int32_t{1} << 24);
constexpr int32_t MAX_DISP = (int32_t{1} << 29) - 1;

// Bytes of the shortest displacement form of a value: 1, 2 or 4.
int32_t DISP_SIZE(int32_t displa);
// Writes a displacement in the form of the given size (1, 2 or 4) at pos,
// most significant byte first with the size in the top bits; MEM_POI stays.
// A value beyond the four-byte form is error 20.
void PATCH_DISP(int32_t pos, int32_t displa, int32_t size);
// Appends a displacement in its shortest form.
void WR_DISP(int32_t displa);

// Order of the bytes of a value: immediates most significant byte first,
// data items least significant byte first.
enum class ByteOrder { MSB_FIRST, LSB_FIRST };

// Writes a value of size bytes (1, 2, 4 or 8; high is the upper half of an
// 8-byte value) at pos and returns the number of bytes written. A one- or
// two-byte field warns when the value does not fit; any other size is
// error 17 and writes nothing.
// A warning names place.
int32_t PATCH_VALUE(int32_t pos, int32_t low, int32_t high, int32_t size, ByteOrder order,
                    const SourcePlace& place);
// Appends a value as PATCH_VALUE writes it.
void WR_VALUE(int32_t low, int32_t high, int32_t size, ByteOrder order, const SourcePlace& place);

// Upper-case hexadecimal digits of the text outputs.
extern const char HEX[17];
void APPEND_HEX_BYTE(std::string& out, uint8_t b);
void APPEND_HEX_WORD(std::string& out, uint32_t w);  // eight digits

}  // namespace velmot
