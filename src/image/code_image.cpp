#include "image/code_image.h"

#include "diagnostics/diagnostics.h"
#include "state/state.h"

namespace velmot {

const char HEX[17] = "0123456789ABCDEF";

int32_t SHIFT(int32_t a, int32_t b) {
    const uint32_t u = static_cast<uint32_t>(a);
    if (b > 0) return b >= 32 ? 0 : static_cast<int32_t>(u << b);
    if (b < 0) return b <= -32 ? 0 : static_cast<int32_t>(u >> -b);
    return a;
}

void INTEGER_BYTE(int32_t i, uint8_t& b3, uint8_t& b2, uint8_t& b1, uint8_t& b0) {
    const uint32_t u = static_cast<uint32_t>(i);
    b0 = static_cast<uint8_t>(u);
    b1 = static_cast<uint8_t>(u >> 8);
    b2 = static_cast<uint8_t>(u >> 16);
    b3 = static_cast<uint8_t>(u >> 24);
}

void EMIT_BYTE(int32_t b) {
    G.MEM_AR[G.MEM_POI] = static_cast<uint8_t>(b);
    ++G.MEM_POI;
}

int32_t DISP_SIZE(int32_t displa) {
    if (displa >= -64 && displa <= 63) return 1;
    if (displa >= -8192 && displa <= 8191) return 2;
    return 4;
}

void PATCH_DISP(int32_t pos, int32_t displa, int32_t size) {
    const uint32_t u = static_cast<uint32_t>(displa);
    if (size == 1) {
        G.MEM_AR[pos] = static_cast<uint8_t>(u & 0x7F);
    } else if (size == 2) {
        G.MEM_AR[pos] = static_cast<uint8_t>(0x80 | ((u >> 8) & 0x3F));
        G.MEM_AR[pos + 1] = static_cast<uint8_t>(u);
    } else {
        if (displa < MIN_DISP || displa > MAX_DISP) SHOW_ERROR(E_CONST_RANGE);
        G.MEM_AR[pos] = static_cast<uint8_t>(0xC0 | ((u >> 24) & 0x3F));
        G.MEM_AR[pos + 1] = static_cast<uint8_t>(u >> 16);
        G.MEM_AR[pos + 2] = static_cast<uint8_t>(u >> 8);
        G.MEM_AR[pos + 3] = static_cast<uint8_t>(u);
    }
}

void WR_DISP(int32_t displa) {
    const int32_t size = DISP_SIZE(displa);
    PATCH_DISP(G.MEM_POI, displa, size);
    G.MEM_POI += size;
}

int32_t PATCH_VALUE(int32_t pos, int32_t low, int32_t high, int32_t size, ByteOrder order,
                    const SourcePlace& place) {
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        SHOW_ERROR(E_IMMEDIATE);
        return 0;
    }
    if (size == 1 && (low > 255 || low < -256)) SHOW_WARNING(1, place);
    if (size == 2 && (low > 65535 || low < -65536)) SHOW_WARNING(2, place);
    uint8_t bytes[8];
    INTEGER_BYTE(low, bytes[3], bytes[2], bytes[1], bytes[0]);
    INTEGER_BYTE(high, bytes[7], bytes[6], bytes[5], bytes[4]);
    for (int32_t k = 0; k < size; ++k)
        G.MEM_AR[pos + k] = bytes[order == ByteOrder::LSB_FIRST ? k : size - 1 - k];
    return size;
}

void WR_VALUE(int32_t low, int32_t high, int32_t size, ByteOrder order, const SourcePlace& place) {
    G.MEM_POI += PATCH_VALUE(G.MEM_POI, low, high, size, order, place);
}

void APPEND_HEX_BYTE(std::string& out, uint8_t b) {
    out += HEX[b >> 4];
    out += HEX[b & 15];
}

void APPEND_HEX_WORD(std::string& out, uint32_t w) {
    for (int shift = 28; shift >= 0; shift -= 4) out += HEX[(w >> shift) & 15];
}

}  // namespace velmot
