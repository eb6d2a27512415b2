#include "labels/displacement.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <ostream>

#include "state/vector_code.h"

#include "image/code_image.h"
#include "state/state.h"

namespace velmot {

namespace {

// Addresses while the passes run: an alignment may place a record far
// beyond the code image, which the end of the passes reports; beyond this
// limit the passes would overflow the addresses.
constexpr int64_t ADDRESS_LIMIT = int64_t{1} << 30;

// Speed: the passes go through the tables by pointers. Every index that
// comes from the data (a record number, a label entry) is checked as the
// table would check it, at the same point, so a fault stops the run where
// and as the table access would.
inline int32_t checked(int32_t i, const char* table, int32_t lo, int32_t hi) {
    if (i < lo || i > hi) [[unlikely]]
        RANGE_ERROR(table, i, lo, hi);
    return i;
}

// A table whose first index is 1, by its pointer.
template <typename T>
struct FromOne {
    T* first;
    T& operator[](long i) const { return first[i - 1]; }
};

// The statement record tables, indexed by record number 1..MAX_INST.
struct Records {
    FromOne<int32_t> adr{G.INST_ADR.range(1, MAX_INST)};
    FromOne<int32_t> leng{G.INST_LENG.range(1, MAX_INST)};
    FromOne<int32_t> mem{G.INST_MEM.range(1, MAX_INST)};
};

// Records from..to - 1 follow each other: record i + 1 begins where record i
// ends. The address after record MAX_INST has no element.
inline void follow_records(const Records& r, int32_t from, int32_t to) {
    const int32_t last = std::min(to - 1, MAX_INST - 1);  // the last i with an element i + 1
    int32_t i = from;
#if VELMOT_SSE2
    // Speed: four records a step, the running sum of their lengths in a
    // vector (the same sums, wrapping alike).
    if (i <= last) {
        __m128i at = _mm_set1_epi32(r.adr[i]);
        for (; i + 3 <= last; i += 4) {
            __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&r.leng[i]));
            x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
            x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
            x = _mm_add_epi32(x, at);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&r.adr[i + 1]), x);
            at = _mm_shuffle_epi32(x, 0xFF);
        }
    }
#endif
    for (; i <= last; ++i)
        r.adr[i + 1] = static_cast<int32_t>(static_cast<uint32_t>(r.adr[i]) + static_cast<uint32_t>(r.leng[i]));
    if (to - 1 >= MAX_INST && from <= MAX_INST) [[unlikely]]
        RANGE_ERROR("INST_ADR", MAX_INST + 1L, 1, MAX_INST);
}

void compute_addresses(const Records& r) {
    r.adr[1] = 0;
    follow_records(r, 1, G.ALIGN_IN[1]);
    for (int32_t j = 1; j <= G.ALIGNS; ++j) {
        const int32_t rec = G.ALIGN_IN[j];
        const int64_t a = G.ALIGN_AR[j];
        const int64_t l = r.adr[checked(rec, "INST_ADR", 1, MAX_INST)];
        const int64_t k = a > 0 ? l % a : 0;
        if (k > 0) {
            const int64_t aligned = l + a - k;
            if (aligned > ADDRESS_LIMIT) RANGE_ERROR("MEM_AR", static_cast<long>(aligned), 0, MAX_BYTE);
            r.adr[rec] = static_cast<int32_t>(aligned);
        }
        follow_records(r, rec, G.ALIGN_IN[j + 1]);
    }
}

// The label references, indexed 1..S_LABELS + 1 (the end entry).
struct References {
    int32_t count = G.S_LABELS;
    FromOne<int32_t> ins{G.SOURCE_INS.range(1, count + 1)};
    FromOne<uint8_t> off{G.SOURCE_OFF.range(1, count + 1)};
    FromOne<uint8_t> siz{G.SOURCE_SIZ.range(1, count + 1)};
    FromOne<bool> long_flag{G.LONG_FLAG.range(1, count + 1)};
    FromOne<bool> fixed{G.FIXED_SIZE.range(1, count + 1)};
    FromOne<int16_t> ziel{G.SOURCE_ZIEL.range(1, count + 1)};
    FromOne<int32_t> addend{G.SOURCE_ADDEND.range(1, count + 1)};
    const int32_t* label_adr = G.LABEL_ADR.range(0, LAB_MAX);
};

struct PassCounts {
    int32_t shrunk = 0;  // fields shrunk
    int32_t grown = 0;   // fields grown
};

// The distance of reference i: from the first byte of its record to the
// record of its label, plus its constant offset. CHECKED: the indices are
// checked; a later pass reads the same ones as the first, which has checked
// them.
template <bool CHECKED>
inline int32_t distance(const Records& rec, const References& ref, int32_t i) {
    auto check = [](int32_t x, const char* table, int32_t lo, int32_t hi) {
        return CHECKED ? checked(x, table, lo, hi) : x;
    };
    const int32_t target = ref.label_adr[check(ref.ziel[i], "LABEL_ADR", 0, LAB_MAX)];
    return static_cast<int32_t>(static_cast<uint32_t>(rec.adr[check(target, "INST_ADR", 1, MAX_INST)]) -
                                static_cast<uint32_t>(rec.adr[check(ref.ins[i], "INST_ADR", 1, MAX_INST)]) +
                                static_cast<uint32_t>(ref.addend[i]));
}

// One pass over the fields with the addresses in INST_ADR: every field
// gets the size its distance needs (ALL: every reference; else only those
// whose size can still change, see OPTIMIZE_DISPLACEMENTS), the bytes
// behind it moving with it; WRITE: the fields are written too.
template <bool ALL, bool WRITE, bool CHECKED = true>
PassCounts field_pass(const Records& records, const References& references, bool any_fixed) {
    // Local copies: a store through a byte pointer could change any object
    // whose address is known, so the pointers would be loaded again and again.
    const Records rec = records;
    const References ref = references;
    PassCounts counts;
    for (int32_t i = 1; i <= ref.count; ++i) {
        const int32_t size = ref.siz[i];
        if (!ALL && (size == 1 || ref.long_flag[i])) continue;
        const int32_t d = distance<CHECKED>(rec, ref, i);
        const int32_t v = ref.ins[i];
        const int32_t p = rec.mem[v] + ref.off[i];  // v is checked: INST_MEM has INST_ADR's range
        int32_t n = ref.long_flag[i] ? 4 : DISP_SIZE(d);
        if (any_fixed && ref.fixed[i] && n < size) n = size;  // FIXED_SIZE is read once a field has grown
        if (n != size) [[unlikely]] {
            if (n < size) {
                ++counts.shrunk;
            } else {
                // The distance has grown through alignment: the field
                // grows and keeps its size from now on, so the passes end.
                ++counts.grown;
                ref.fixed[i] = true;
            }
            // The record's bytes behind the field move with it.
            const int32_t delta = n - size;
            const int32_t len = rec.leng[v];
            MOVE_IMAGE_BYTES(p + size, rec.mem[v] + len, delta);
            ref.siz[i] = static_cast<uint8_t>(n);
            rec.leng[v] = len + delta;
            if (ref.ins[i + 1] == v)
                ref.off[i + 1] = static_cast<uint8_t>(CHECK_RANGE("SOURCE_OFF", ref.off[i + 1] + delta, 0, 255));
        }
        if (WRITE) PATCH_DISP(p, d, n);
    }
    return counts;
}

// Speed: a pass writes every field, yet only the last pass's writes are
// kept, provided that every write lands on its own field: the offsets are
// exact as long as no record holds more than two references (a field that
// changes its size corrects the offset of the next reference only), and no
// distance is beyond the four-byte form (a write would report it), which
// the bound on all addresses (the records' lengths in the first pass, the
// largest they have, and the largest fill of every alignment) rules out.
// The passes then only size the fields, and the fields are written once
// with the final addresses. The fields must also lie inside their records,
// each one behind the one before in the same record, as they are recorded.
bool writes_deferrable(const Records& rec, const References& ref) {
    int64_t bound = G.INST_ADR[G.INSTRUC + 1];
    for (int32_t j = 1; j <= G.ALIGNS; ++j)
        if (G.ALIGN_AR[j] > 1) bound += G.ALIGN_AR[j] - 1;
    for (int32_t i = 1; i <= ref.count; ++i) {
        const int32_t v = ref.ins[i];
        if (v < 1 || v > MAX_INST) return false;  // the first pass stops there
        if (ref.siz[i] != 4 || ref.off[i] + 4 > rec.leng[v]) return false;
        if (i > 1 && v == ref.ins[i - 1] && ref.off[i] < ref.off[i - 1] + 4) return false;
        if (i > 2 && v == ref.ins[i - 2]) return false;  // three in one record (the references go by record)
        const int64_t a = ref.addend[i];
        if (bound + (a < 0 ? -a : a) > (int64_t{1} << 28)) return false;
    }
    return true;
}

// Without alignment and constant offsets a distance never grows from one
// pass to the next (records only shrink): after the first pass a field of
// one byte and a long field keep their size, and the passes need look only
// at the others.
bool sizes_only_shrink(const References& ref) {
    if (G.ALIGNS != 0) return false;
    for (int32_t i = 1; i <= ref.count; ++i)
        if (ref.addend[i] != 0) return false;
    return true;
}

void print_shrunk(std::ostream& out, int32_t shrunk) {
    if (shrunk > 0) out << std::setw(6) << shrunk << " DISPs were optimized\n";
}

}  // namespace

void RECORD_ADDRESSES() {
    G.ALIGN_IN[G.ALIGNS + 1] = G.INSTRUC;
    if (G.LIST_FILE) G.LIST_INST[G.INSTRUC] = G.LIST_COU + 1;
    --G.INSTRUC;
    compute_addresses(Records{});
}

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

    const Records rec;
    const References ref;
    compute_addresses(rec);
    bool any_fixed = false;  // a field has grown in an earlier pass
    if (!writes_deferrable(rec, ref)) {
        for (;;) {
            const PassCounts c = field_pass<true, true>(rec, ref, any_fixed);
            print_shrunk(out, c.shrunk);
            if (c.shrunk == 0 && c.grown == 0) break;
            any_fixed = any_fixed || c.grown > 0;
            compute_addresses(rec);
        }
    } else {
        const bool shrink_only = sizes_only_shrink(ref);
        PassCounts c = field_pass<true, false>(rec, ref, any_fixed);
        for (;;) {
            print_shrunk(out, c.shrunk);
            if (c.shrunk == 0 && c.grown == 0) break;
            any_fixed = any_fixed || c.grown > 0;
            compute_addresses(rec);
            c = shrink_only ? field_pass<false, false, false>(rec, ref, any_fixed)
                            : field_pass<true, false, false>(rec, ref, any_fixed);
        }
        // The fields with the final addresses (the first pass has checked
        // every index).
        for (int32_t i = 1; i <= ref.count; ++i)
            PATCH_DISP(rec.mem[ref.ins[i]] + ref.off[i], distance<false>(rec, ref, i), ref.siz[i]);
    }
    // An image whose alignment fill passes the capacity of the code image
    // is a full code image, like one whose bytes do.
    const int32_t end = G.INST_ADR[G.INSTRUC + 1];
    if (end > MAX_BYTE + 1) RANGE_ERROR("MEM_AR", end, 0, MAX_BYTE);
}

}  // namespace velmot
