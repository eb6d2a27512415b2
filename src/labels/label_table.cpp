#include "labels/label_table.h"

#include <cstring>

#include "diagnostics/diagnostics.h"
#include "state/state.h"

namespace velmot {

namespace {

// Compares entry j with a packed name: negative when the entry is smaller,
// 0 when equal, positive when greater.
inline int compare_entry(int32_t j, int32_t high, int32_t middel, int32_t low) {
    const int32_t h = G.HOCH[j], m = G.MITTE[j], u = G.UNTEN[j];
    if (h != high) return h < high ? -1 : 1;
    if (m != middel) return m < middel ? -1 : 1;
    if (u != low) return u < low ? -1 : 1;
    return 0;
}

// The halving steps of a search from START: after it, i is the position to
// look at last. on_equal(i) tells whether the search ends at an equal entry.
template <typename OnEqual>
int32_t halving_search(int32_t high, int32_t middel, int32_t low, OnEqual on_equal) {
    int32_t k = G.LIMES - 1;
    int32_t i = G.START;
    while (k > -1) {
        const int cmp = compare_entry(G.POINTER[i], high, middel, low);
        if (cmp == 0) {
            if (on_equal()) k = -1;
        } else if (cmp > 0) {
            i += INC_VALUE(k);
        } else {
            i -= INC_VALUE(k);
        }
        if (i > G.LABELS) {
            // The step went past the end: take the next smaller one instead.
            while (i > G.LABELS) {
                i -= INC_VALUE(k);
                --k;
                if (k < 0) break;  // only a name below the sentinel gets here
                i += INC_VALUE(k);
            }
        } else {
            --k;
        }
    }
    return i;
}

}  // namespace

void ST_INT3(std::string_view st, int32_t& rech_var, int32_t& rech_varm, int32_t& rech_varl) {
    int32_t* out[3] = {&rech_var, &rech_varm, &rech_varl};
    for (int g = 0; g < 3; ++g) {
        uint32_t value = 0;
        for (int k = 3; k >= 0; --k) {
            const std::size_t pos = static_cast<std::size_t>(g * 4 + k);
            const unsigned char ch = pos < st.size() ? static_cast<unsigned char>(st[pos]) : ' ';
            value = (value << 8) | (ch & 127u);
        }
        *out[g] = static_cast<int32_t>(value);
    }
}

void ADD_LABEL() {
    if (G.ST.size() > LAB_LENG + 1) SHOW_ERROR(E_LABEL_TOO_LONG);
    G.ST.pop_back();
    // A name with a character below the blank would sort behind the sentinel.
    for (int i = 0; i < G.ST.size() && i < LAB_LENG; ++i) {
        if ((static_cast<unsigned char>(G.ST.at(i)) & 127u) < ' ') {
            SHOW_ERROR(SYNTAX);
            return;
        }
    }
    while (G.ST.size() < LAB_LENG) G.ST.push_back(' ');
    int32_t high = 0, middel = 0, low = 0;
    ST_INT3(G.ST.view(), high, middel, low);

    int32_t i = halving_search(high, middel, low, [] {
        SHOW_ERROR(E_LABEL_DEFINED);
        return false;
    });
    int cmp = compare_entry(G.POINTER[i], high, middel, low);
    if (cmp == 0)
        SHOW_ERROR(E_LABEL_DEFINED);
    else if (cmp > 0)
        ++i;
    if (i == 1) {
        cmp = compare_entry(G.POINTER[0], high, middel, low);
        if (cmp == 0)
            SHOW_ERROR(E_LABEL_DEFINED);
        else if (cmp < 0)
            i = 0;
    }
    // Positions i..LABELS move up by one. Speed: one move of the block
    // (memmove) instead of two checked accesses per entry; the range
    // i..LABELS + 1 is checked once, and a full table stops the run at the
    // same index LABELS + 1 as the entry by entry move did.
    int32_t* const index = G.POINTER.range(i, G.LABELS + 1);
    std::memmove(index + 1, index, sizeof(int32_t) * static_cast<std::size_t>(G.LABELS + 1 - i));
    ++G.LABELS;
    G.POINTER[i] = G.LABELS;
    G.HOCH[G.LABELS] = high;
    G.MITTE[G.LABELS] = middel;
    G.UNTEN[G.LABELS] = low;
    G.LABEL_ADR[G.LABELS] = G.INSTRUC;
    if (G.LIMES + 1 <= 30 && INC_VALUE(G.LIMES + 1) == G.LABELS) {
        G.START = G.LABELS;
        ++G.LIMES;
    }
}

bool SUCH_LABEL(int32_t high, int32_t middel, int32_t low) {
    bool found = false;
    int32_t i = halving_search(high, middel, low, [&found] {
        found = true;
        return true;
    });
    if (!found) found = compare_entry(G.POINTER[i], high, middel, low) == 0;
    if (!found) {
        i = 0;
        found = compare_entry(G.POINTER[0], high, middel, low) == 0;
    }
    G.LAB_IN = i;
    return found;
}

}  // namespace velmot
