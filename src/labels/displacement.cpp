#include "labels/displacement.h"

#include <iomanip>
#include <ostream>

#include "image/code_image.h"
#include "state/state.h"

namespace velmot {

namespace {

// Addresses while the passes run: an alignment may place a record far
// beyond the code image, which the end of the passes reports; beyond this
// limit the passes would overflow the addresses.
constexpr int64_t ADDRESS_LIMIT = int64_t{1} << 30;

// Record i + 1 begins where record i ends.
inline void follow_record(int32_t i) { G.INST_ADR[i + 1] = G.INST_ADR[i] + G.INST_LENG[i]; }

void compute_addresses() {
    G.INST_ADR[1] = 0;
    for (int32_t i = 1; i <= G.ALIGN_IN[1] - 1; ++i) follow_record(i);
    for (int32_t j = 1; j <= G.ALIGNS; ++j) {
        const int32_t r = G.ALIGN_IN[j];
        const int64_t a = G.ALIGN_AR[j];
        const int64_t l = G.INST_ADR[r];
        const int64_t k = a > 0 ? l % a : 0;
        if (k > 0) {
            const int64_t aligned = l + a - k;
            if (aligned > ADDRESS_LIMIT) RANGE_ERROR("MEM_AR", static_cast<long>(aligned), 0, MAX_BYTE);
            G.INST_ADR[r] = static_cast<int32_t>(aligned);
        }
        for (int32_t i = r; i <= G.ALIGN_IN[j + 1] - 1; ++i) follow_record(i);
    }
}

// Gives reference i's field in record v a new size; the record's bytes
// behind the field move with it.
void resize_field(int32_t i, int32_t v, int32_t p, int32_t new_size) {
    const int32_t old_size = G.SOURCE_SIZ[i];
    const int32_t delta = new_size - old_size;
    const int32_t len = G.INST_LENG[v];
    const int32_t end = G.INST_MEM[v] + len;
    const int32_t tail = p + old_size;
    if (delta < 0) {
        for (int32_t q = tail; q < end; ++q) G.MEM_AR[q + delta] = G.MEM_AR[q];
    } else {
        for (int32_t q = end - 1; q >= tail; --q) G.MEM_AR[q + delta] = G.MEM_AR[q];
    }
    G.SOURCE_SIZ[i] = static_cast<uint8_t>(new_size);
    G.INST_LENG[v] = len + delta;
    if (G.SOURCE_INS[i + 1] == v)
        G.SOURCE_OFF[i + 1] = static_cast<uint8_t>(CHECK_RANGE("SOURCE_OFF", G.SOURCE_OFF[i + 1] + delta, 0, 255));
}

}  // namespace

void OPTIMIZE_DISPLACEMENTS() {
    G.ALIGN_IN[G.ALIGNS + 1] = G.INSTRUC;
    G.SOURCE_INS[G.S_LABELS + 1] = 0;
    // The end of the listing text: everything read, a last line without
    // line end included.
    if (G.LIST_FILE) G.LIST_INST[G.INSTRUC] = G.LIST_COU + 1;
    --G.INSTRUC;
    std::ostream& out = CONSOLE();
    out << std::setw(6) << G.BR_FOLD << " times Branch-folding.\n";
    out << std::setw(6) << G.S_LABELS << " Source-Labels.\n";

    int32_t shrunk;  // fields shrunk in this pass
    int32_t grown;   // fields grown in this pass
    do {
        compute_addresses();
        shrunk = 0;
        grown = 0;
        for (int32_t i = 1; i <= G.S_LABELS; ++i) {
            const int32_t v = G.SOURCE_INS[i];
            const int32_t d = G.INST_ADR[G.LABEL_ADR[G.SOURCE_ZIEL[i]]] - G.INST_ADR[v] + G.SOURCE_ADDEND[i];
            const int32_t p = G.INST_MEM[v] + G.SOURCE_OFF[i];
            const int32_t size = G.SOURCE_SIZ[i];
            int32_t n = G.LONG_FLAG[i] ? 4 : DISP_SIZE(d);
            if (G.FIXED_SIZE[i] && n < size) n = size;
            if (n < size) {
                ++shrunk;
                resize_field(i, v, p, n);
            } else if (n > size) {
                // The distance has grown through alignment: the field grows
                // and keeps its size from now on, so the passes end.
                ++grown;
                G.FIXED_SIZE[i] = true;
                resize_field(i, v, p, n);
            }
            PATCH_DISP(p, d, n);
        }
        if (shrunk > 0) out << std::setw(6) << shrunk << " DISPs were optimized\n";
    } while (shrunk != 0 || grown != 0);
    // An image whose alignment fill passes the capacity of the code image
    // is a full code image, like one whose bytes do.
    const int32_t end = G.INST_ADR[G.INSTRUC + 1];
    if (end > MAX_BYTE + 1) RANGE_ERROR("MEM_AR", end, 0, MAX_BYTE);
}

}  // namespace velmot
