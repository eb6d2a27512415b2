#include "image/code_image.h"

#include "diagnostics/diagnostics.h"
#include "state/state.h"

namespace velmot {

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
    if (order == ByteOrder::LSB_FIRST) {
        for (int32_t k = 0; k < size; ++k) m[k] = static_cast<uint8_t>(v >> (8 * k));
    } else {
        for (int32_t k = 0; k < size; ++k) m[k] = static_cast<uint8_t>(v >> (8 * (size - 1 - k)));
    }
    return size;
}

void WR_VALUE(int32_t low, int32_t high, int32_t size, ByteOrder order, const SourcePlace& place) {
    G.MEM_POI += PATCH_VALUE(G.MEM_POI, low, high, size, order, place);
}

}  // namespace velmot
