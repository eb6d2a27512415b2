// The code image MEM_AR: bytes appended at MEM_POI by the writers of the
// reading pass, and fields patched in place by the closing phase. Also the
// bit and byte helpers every writer shares.
#pragma once

#include <cstdint>
#include <string>

#include "diagnostics/diagnostics.h"
#include "state/state.h"

namespace velmot {

// A shifted left by B bits (B > 0) or right by -B bits as an unsigned value
// (B < 0); A itself for B = 0.
inline int32_t SHIFT(int32_t a, int32_t b) {
    const uint32_t u = static_cast<uint32_t>(a);
    if (b > 0) return b >= 32 ? 0 : static_cast<int32_t>(u << b);
    if (b < 0) return b <= -32 ? 0 : static_cast<int32_t>(u >> -b);
    return a;
}
// The four bytes of I, B0 the least significant.
inline void INTEGER_BYTE(int32_t i, uint8_t& b3, uint8_t& b2, uint8_t& b1, uint8_t& b0) {
    const uint32_t u = static_cast<uint32_t>(i);
    b0 = static_cast<uint8_t>(u);
    b1 = static_cast<uint8_t>(u >> 8);
    b2 = static_cast<uint8_t>(u >> 16);
    b3 = static_cast<uint8_t>(u >> 24);
}

// Appends one byte at MEM_POI.
inline void EMIT_BYTE(int32_t b) {
    G.MEM_AR[G.MEM_POI] = static_cast<uint8_t>(b);
    ++G.MEM_POI;
}

// Appends the n bytes at s at MEM_POI. An image without room for all of
// them stops the run at its first position beyond the capacity.
void EMIT_BYTES(const char* s, std::size_t n);

// Appends the first n (1 to 3) bytes of v at MEM_POI, its least
// significant byte first: the opcode bytes of an instruction.
inline void EMIT_LOW_BYTES(uint32_t v, int32_t n) {
    // The n positions checked at once: a fault names the first one outside,
    // as appending the bytes one by one would.
    uint8_t* const m = G.MEM_AR.range(G.MEM_POI, static_cast<long>(G.MEM_POI) + n - 1);
    m[0] = static_cast<uint8_t>(v);
    if (n > 1) m[1] = static_cast<uint8_t>(v >> 8);
    if (n > 2) m[2] = static_cast<uint8_t>(v >> 16);
    G.MEM_POI += n;
}

// Appends the n (2 or 4) bytes of v in the given order.
template <bool MSB_FIRST>
inline void EMIT_ORDERED(uint32_t v, int n) {
    uint8_t* const m = G.MEM_AR.range(G.MEM_POI, G.MEM_POI + n - 1L);
    for (int k = 0; k < n; ++k) m[k] = static_cast<uint8_t>(v >> (MSB_FIRST ? 8 * (n - 1 - k) : 8 * k));
    G.MEM_POI += n;
}

// A byte written already, and its change: the merges of the peephole
// optimisation rewrite the record just closed.
inline uint8_t IMAGE_BYTE(int32_t pos) { return G.MEM_AR[pos]; }
inline void SET_IMAGE_BYTE(int32_t pos, int32_t b) { G.MEM_AR[pos] = static_cast<uint8_t>(static_cast<uint32_t>(b)); }

// Moves the bytes tail..end - 1 by delta positions (the lowest first when
// they move down, the highest first when they move up). A move that
// reaches outside the image stops the run at the first position outside.
void MOVE_IMAGE_BYTES(int32_t tail, int32_t end, int32_t delta);

// The last label reference recorded: its field moves by delta bytes within
// its record, or it is withdrawn (its record is written anew).
void MOVE_LAST_REFERENCE(int32_t delta);
void WITHDRAW_LAST_REFERENCE();

// Appends count copies of the byte b at MEM_POI (none for a count below 1).
// An image without room for all of them stops the run at its first
// position beyond the capacity, as appending them one by one would.
void EMIT_FILL(uint8_t b, int64_t count);

// The range of a displacement: 30 bits, less the values whose first byte
// would be the reserved E0.
constexpr int32_t MIN_DISP = -(int32_t{1} << 29) + (int32_t{1} << 24);
constexpr int32_t MAX_DISP = (int32_t{1} << 29) - 1;

// Bytes of the shortest displacement form of a value: 1, 2 or 4.
inline int32_t DISP_SIZE(int32_t displa) {
    if (displa >= -64 && displa <= 63) return 1;
    if (displa >= -8192 && displa <= 8191) return 2;
    return 4;
}
// Writes a displacement in the form of the given size (1, 2 or 4) at pos,
// most significant byte first with the size in the top bits; MEM_POI stays.
// A value beyond the four-byte form is error 20, reported at the operand
// at (where one is given) or at the current token.
inline void PATCH_DISP(int32_t pos, int32_t displa, int32_t size, const SourcePlace* at = nullptr) {
    const uint32_t u = static_cast<uint32_t>(displa);
    if (size == 1) {
        G.MEM_AR[pos] = static_cast<uint8_t>(u & 0x7F);
    } else if (size == 2) {
        uint8_t* const m = G.MEM_AR.range(pos, pos + 1L);
        m[0] = static_cast<uint8_t>(0x80 | ((u >> 8) & 0x3F));
        m[1] = static_cast<uint8_t>(u);
    } else {
        if (displa < MIN_DISP || displa > MAX_DISP) [[unlikely]] {
            if (at != nullptr)
                SHOW_ERROR_AT_OPERAND(E_CONST_RANGE, *at);
            else
                SHOW_ERROR(E_CONST_RANGE);
        }
        uint8_t* const m = G.MEM_AR.range(pos, pos + 3L);
        m[0] = static_cast<uint8_t>(0xC0 | ((u >> 24) & 0x3F));
        m[1] = static_cast<uint8_t>(u >> 16);
        m[2] = static_cast<uint8_t>(u >> 8);
        m[3] = static_cast<uint8_t>(u);
    }
}
// Appends a displacement in its shortest form (of the operand at, where one
// is given).
inline void WR_DISP(int32_t displa, const SourcePlace* at = nullptr) {
    const int32_t size = DISP_SIZE(displa);
    PATCH_DISP(G.MEM_POI, displa, size, at);
    G.MEM_POI += size;
}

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

}  // namespace velmot
