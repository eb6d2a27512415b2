// The image byte stream every image writer produces: byte n of the stream is
// the byte at target address n, from address 0 to the end of the last record.
#pragma once

#include <cstdint>

#include "state/state.h"

namespace velmot {

// The image is larger than the ROM: the console line "Error : ROM File not
// large enough !", and a warning for editors and logs. The file keeps the
// whole image and the run goes on.
void rom_too_small();

// Feeds the image byte stream to f: every record's bytes, then the filler bb
// up to the next record's address.
template <typename F>
void image_stream(uint8_t bb, F&& f) {
    for (int32_t i = 1; i <= G.INSTRUC; ++i) {
        const int32_t first = G.INST_MEM[i];
        const int32_t len = G.INST_LENG[i];
        for (int32_t k = 0; k < len; ++k) f(G.MEM_AR[first + k]);
        const int32_t gap = G.INST_ADR[i + 1] - G.INST_ADR[i] - len;
        for (int32_t k = 0; k < gap; ++k) f(bb);
    }
}

}  // namespace velmot
