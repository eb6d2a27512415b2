#include "image/code_image.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "diagnostics/diagnostics.h"
#include "state/state.h"

namespace velmot {

namespace {

// Stores w at m, its least significant byte first.
template <typename T>
inline void store_le(uint8_t* m, T w) {
    // (The compiler makes this one store on a little-endian processor.)
    for (std::size_t k = 0; k < sizeof w; ++k) m[k] = static_cast<uint8_t>(w >> (8 * k));
}

}  // namespace

int32_t PATCH_VALUE(int32_t pos, int32_t low, int32_t high, int32_t size, ByteOrder order,
                    const SourcePlace& place) {
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        SHOW_ERROR(E_IMMEDIATE);
        return 0;
    }
    if (size == 1 && (low > 255 || low < -256)) SHOW_WARNING(1, place);
    if (size == 2 && (low > 65535 || low < -65536)) SHOW_WARNING(2, place);
    // The value's bytes, the least significant first: low, then high.
    const uint64_t v = uint64_t{static_cast<uint32_t>(high)} << 32 | static_cast<uint32_t>(low);
    // Positions pos..pos + size - 1, checked at once: a fault names the
    // first position outside, as writing them one by one would.
    uint8_t* const m = G.MEM_AR.range(pos, static_cast<long>(pos) + size - 1);
    // The value's low size bytes as one move, turned for the byte order.
    const bool msb_first = order == ByteOrder::MSB_FIRST;
    switch (size) {
        case 1:
            m[0] = static_cast<uint8_t>(v);
            break;
        case 2: {
            uint16_t w = static_cast<uint16_t>(v);
            if (msb_first) w = static_cast<uint16_t>(w << 8 | w >> 8);
            store_le(m, w);
            break;
        }
        case 4: {
            uint32_t w = static_cast<uint32_t>(v);
            if (msb_first) w = __builtin_bswap32(w);
            store_le(m, w);
            break;
        }
        default: {
            uint64_t w = v;
            if (msb_first) w = __builtin_bswap64(w);
            store_le(m, w);
            break;
        }
    }
    return size;
}

void EMIT_BYTES(const char* s, std::size_t n) {
    if (n == 0) return;
    const long last = static_cast<long>(G.MEM_POI) + static_cast<long>(n) - 1;
    if (last <= MAX_BYTE) {
        std::memcpy(G.MEM_AR.range(G.MEM_POI, last), s, n);
        G.MEM_POI += static_cast<int32_t>(n);
        return;
    }
    for (std::size_t k = 0; k < n; ++k) EMIT_BYTE(static_cast<unsigned char>(s[k]));  // stops at the first beyond
}

void MOVE_IMAGE_BYTES(int32_t tail, int32_t end, int32_t delta) {
    if (tail >= end) return;
    const long first = delta < 0 ? static_cast<long>(tail) + delta : tail;
    const long last = delta < 0 ? end - 1L : end - 1L + delta;
    if (first >= 0 && last <= MAX_BYTE) {
        uint8_t* const m = G.MEM_AR.range(first, last);
        std::memmove(m + (tail - first) + delta, m + (tail - first), static_cast<std::size_t>(end - tail));
        return;
    }
    // Outside the image: byte by byte, so that the run stops at the first
    // position outside.
    if (delta < 0) {
        for (int32_t q = tail; q < end; ++q) G.MEM_AR[q + delta] = G.MEM_AR[q];
    } else {
        for (int32_t q = end - 1; q >= tail; --q) G.MEM_AR[q + delta] = G.MEM_AR[q];
    }
}

void MOVE_LAST_REFERENCE(int32_t delta) {
    G.SOURCE_OFF[G.S_LABELS] =
        static_cast<uint8_t>(CHECK_RANGE("SOURCE_OFF", G.SOURCE_OFF[G.S_LABELS] + delta, 0, 255));
}

void WITHDRAW_LAST_REFERENCE() { --G.S_LABELS; }

void EMIT_FILL(uint8_t b, int64_t count) {
    if (count < 1) return;
    uint8_t* const m = G.MEM_AR.range(G.MEM_POI, static_cast<long>(G.MEM_POI + count - 1));
    std::memset(m, b, static_cast<std::size_t>(count));
    G.MEM_POI += static_cast<int32_t>(count);
}

void WR_VALUE(int32_t low, int32_t high, int32_t size, ByteOrder order, const SourcePlace& place) {
    G.MEM_POI += PATCH_VALUE(G.MEM_POI, low, high, size, order, place);
}

}  // namespace velmot
