#include "labels/label_table.h"

#include <algorithm>
#include <bit>
#include <compare>
#include <cstring>
#include <string>

#include "diagnostics/diagnostics.h"
#include "state/state.h"

namespace velmot {

namespace {

// ------------------------------------------------------------------------
// The table as long as every name is new: a hash from the packed name to the
// entry, and the index POINTER sorted in one go when it is first read after
// new definitions. The order of distinct packed names is a strict one, so the
// sorted index is the very one that inserting name after name at its halving
// search position builds, and a search finds the same position.

constexpr int HASH_BITS = 13;
static_assert(LABEL_HASH_SLOTS == 1 << HASH_BITS && LABEL_HASH_SLOTS >= 2 * (LAB_MAX + 1));

inline uint32_t hash_slot(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    uint64_t x = (uint64_t{static_cast<uint32_t>(high)} << 32 | static_cast<uint32_t>(middel)) ^
                 (uint64_t{static_cast<uint32_t>(low)} * 0x9E3779B97F4A7C15u) ^
                 (uint64_t{static_cast<uint16_t>(long_id)} << 40);
    x *= 0xD6E8FEB86659FD93u;
    return static_cast<uint32_t>(x >> (64 - HASH_BITS));
}

// The slot of a packed name: the slot that holds its entry, or the free
// slot where it belongs.
[[gnu::always_inline]] inline uint32_t hash_slot_of(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    const int16_t* const slots = G.LABEL_HASH.range(0, LABEL_HASH_SLOTS - 1);
    const int32_t* const h = G.HOCH.range(0, LAB_MAX);
    const int32_t* const m = G.MITTE.range(0, LAB_MAX);
    const int32_t* const u = G.UNTEN.range(0, LAB_MAX);
    const int16_t* const x = G.LONG_ID.range(0, LAB_MAX);
    uint32_t s = hash_slot(high, middel, low, long_id);
    for (int32_t e; (e = slots[s]) != 0 && (h[e] != high || m[e] != middel || u[e] != low || x[e] != long_id);)
        s = (s + 1) & (LABEL_HASH_SLOTS - 1);
    return s;
}

inline bool is_sentinel(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    return high == G.HOCH[0] && middel == G.MITTE[0] && low == G.UNTEN[0] && long_id == 0;
}

// Sorts positions 0..LABELS: entries 1..LABELS by descending packed name,
// the sentinel, the smallest name, last; notes every entry's position.
void refresh_index() {
    G.POINTER.refresh = nullptr;
    const int32_t n = G.LABELS;
    int32_t* const index = G.POINTER.slots.range(0, n);
    const int32_t* const h = G.HOCH.range(0, n);
    const int32_t* const m = G.MITTE.range(0, n);
    const int32_t* const u = G.UNTEN.range(0, n);
    const int16_t* const x = G.LONG_ID.range(0, n);
    for (int32_t e = 1; e <= n; ++e) index[e - 1] = e;
    std::sort(index, index + n, [h, m, u, x](int32_t a, int32_t b) {
        if (h[a] != h[b]) return h[a] > h[b];
        if (m[a] != m[b]) return m[a] > m[b];
        if (u[a] != u[b]) return u[a] > u[b];
        return x[a] > x[b];
    });
    index[n] = 0;
    int16_t* const pos = G.LABEL_POS.range(0, n);
    for (int32_t p = 0; p <= n; ++p) pos[index[p]] = static_cast<int16_t>(p);
}

// ------------------------------------------------------------------------
// The table once a name has been defined twice (an error, so the run writes
// nothing; -k reads on): the index is kept entry by entry, each definition
// inserted at the position of its halving search, and a search goes the
// halving steps, so that the duplicate lands, and is found, where those steps
// put it.

// Compares entry j with a packed name: less when the entry is smaller,
// equal when the same, greater when greater.
inline std::strong_ordering compare_entry(int32_t j, int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    if (const std::strong_ordering c = G.HOCH[j] <=> high; c != 0) return c;
    if (const std::strong_ordering c = G.MITTE[j] <=> middel; c != 0) return c;
    if (const std::strong_ordering c = G.UNTEN[j] <=> low; c != 0) return c;
    return G.LONG_ID[j] <=> long_id;
}

// The halving steps of a search from START: after it, i is the position to
// look at last. on_equal(i) tells whether the search ends at an equal entry.
template <typename OnEqual>
int32_t halving_search(int32_t high, int32_t middel, int32_t low, int16_t long_id, OnEqual on_equal) {
    auto& index = G.POINTER.slots;
    int32_t k = G.LIMES - 1;
    int32_t i = G.START;
    while (k > -1) {
        const std::strong_ordering cmp = compare_entry(index[i], high, middel, low, long_id);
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

void add_at_search_position(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    auto& slots = G.POINTER.slots;
    int32_t i = halving_search(high, middel, low, long_id, [] {
        SHOW_ERROR(E_LABEL_DEFINED);
        return false;
    });
    std::strong_ordering cmp = compare_entry(slots[i], high, middel, low, long_id);
    if (cmp == 0)
        SHOW_ERROR(E_LABEL_DEFINED);
    else if (cmp > 0)
        ++i;
    if (i == 1) {
        cmp = compare_entry(slots[0], high, middel, low, long_id);
        if (cmp == 0)
            SHOW_ERROR(E_LABEL_DEFINED);
        else if (cmp < 0)
            i = 0;
    }
    // Positions i..LABELS move up by one, checked once for the range
    // i..LABELS + 1: a full table stops the run at index LABELS + 1.
    int32_t* const index = slots.range(i, G.LABELS + 1);
    std::memmove(index + 1, index, sizeof(int32_t) * static_cast<std::size_t>(G.LABELS + 1 - i));
    slots[i] = G.LABELS + 1;
}

bool search_by_halving(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    bool found = false;
    int32_t i = halving_search(high, middel, low, long_id, [&found] {
        found = true;
        return true;
    });
    if (!found) found = compare_entry(G.POINTER.slots[i], high, middel, low, long_id) == 0;
    if (!found) {
        i = 0;
        found = compare_entry(G.POINTER.slots[0], high, middel, low, long_id) == 0;
    }
    G.LAB_IN = i;
    return found;
}

}  // namespace

void ST_INT3(std::string_view st, int32_t& rech_var, int32_t& rech_varm, int32_t& rech_varl) {
    unsigned char bytes[16];
    if (st.size() >= 12) {
        std::memcpy(bytes, st.data(), 12);
    } else {
        std::memset(bytes, ' ', 12);
        COPY_SHORT(bytes, st.data(), st.size());
    }
    // Four characters each, the first in the lowest byte, seven bits each.
    auto group = [&bytes](int g) {
        const unsigned char* b = bytes + 4 * g;
        const uint32_t v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        return static_cast<int32_t>(v & 0x7F7F7F7Fu);
    };
    rech_var = group(0);
    rech_varm = group(1);
    rech_varl = group(2);
}

namespace {

// A name with each character reduced to seven bits, as a packed name holds it.
std::string seven_bits(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(c & 127);
    return key;
}

// The label entry of a packed name, 0 for none, without a search of the
// index (LAB_IN stays as it is).
int32_t defined_entry(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    if (is_sentinel(high, middel, low, long_id)) return 0;  // no label
    if (!G.LABEL_DUPLICATE) return G.LABEL_HASH[hash_slot_of(high, middel, low, long_id)];
    for (int32_t e = 1; e <= G.LABELS; ++e)
        if (compare_entry(e, high, middel, low, long_id) == 0) return e;
    return 0;
}

// A definition of a name that is a label already (entry `first`): where
// the name is a number, a further definition of a numeric local label,
// which gets a long id of its own, returned (negative, as no name has one),
// and so becomes a label of its own. 0 for any other name.
[[gnu::noinline]] int16_t number_again(std::string_view number, int32_t first) {
    if (NUMBER_NAME(number) == 0) return 0;
    std::vector<int32_t>& defs = G.LOCAL_DEFS[std::string(number)];
    if (defs.empty()) defs.push_back(first);
    G.LOCAL_NAMES.emplace_back(number);
    defs.push_back(G.LABELS + 1);  // the entry it becomes
    return static_cast<int16_t>(-static_cast<int32_t>(G.LOCAL_NAMES.size()));  // fewer than LAB_MAX
}

}  // namespace

int16_t LONG_NAME_ID(std::string_view name) {
    if (name.size() <= static_cast<std::size_t>(LAB_LENG)) return 0;
    std::string key = seven_bits(name);
    const auto found = G.LONG_NAME_IDS.find(key);
    if (found != G.LONG_NAME_IDS.end()) return found->second;
    // Every long name is a label, a reference or a term of the run: fewer
    // than an int16_t counts.
    const int16_t id = static_cast<int16_t>(G.LONG_NAMES.size() + 1);
    G.LONG_NAMES.push_back(key);
    G.LONG_NAME_IDS.emplace(std::move(key), id);
    return id;
}

int16_t FIND_LONG_NAME_ID(std::string_view name) {
    if (name.size() <= static_cast<std::size_t>(LAB_LENG)) return 0;
    const auto found = G.LONG_NAME_IDS.find(seven_bits(name));
    return found == G.LONG_NAME_IDS.end() ? int16_t{-1} : found->second;
}

void ADD_LABEL() {
    if (G.ST.size() > NAME_LENG + 1) SHOW_ERROR(E_LABEL_TOO_LONG);
    G.ST.pop_back();
    const int kept = G.ST.size() < LAB_LENG ? G.ST.size() : LAB_LENG;
    // The name's twelve characters (blank-filled) as three groups of four,
    // the first character in the lowest byte, seven bits each: ST_INT3.
    char name[LAB_LENG];
    std::memset(name, ' ', sizeof name);
    COPY_SHORT(name, G.ST.data(), static_cast<std::size_t>(kept));
    uint32_t group[3];
    std::memcpy(group, name, sizeof group);
    for (uint32_t& g : group)
        if constexpr (std::endian::native != std::endian::little) g = __builtin_bswap32(g);
    // A name with a character below the blank would sort behind the
    // sentinel, and one of DEL or of 8 bits no symbol file may carry: a
    // byte below 0x20 in a group borrows into its top bit exactly where no
    // top bit was set before ((g - 0x20..) & ~g), a byte of 0x7F or more
    // has its top bit set once 1 is added (g + 0x01..) or before (g); a
    // borrow or a carry between bytes only comes from a byte found already.
    // The groups then hold seven bits a character, as a packed name does.
    uint32_t unprintable = 0;
    for (const uint32_t g : group) unprintable |= ((g - 0x20202020u) & ~g) | (g + 0x01010101u) | g;
    if ((unprintable & 0x80808080u) != 0 ||
        (G.ST.size() > LAB_LENG && HAS_UNPRINTABLE(G.ST.view().substr(LAB_LENG)))) {
        SHOW_ERROR(SYNTAX);
        return;
    }
    // The characters beyond twelve, up to the significant ones.
    const int16_t long_id = G.ST.size() > LAB_LENG ? LONG_NAME_ID(G.ST.view().substr(0, NAME_LENG)) : int16_t{0};
    if (kept < LAB_LENG) G.ST.assign(std::string_view(name, LAB_LENG));  // blanks appended
    // The name as written (ST is blank-filled now), for a number defined again.
    auto written = [&name, kept] {
        return kept < LAB_LENG ? std::string_view(name, static_cast<std::size_t>(kept))
                               : G.ST.view().substr(0, NAME_LENG);
    };
    const int32_t high = static_cast<int32_t>(group[0]), middel = static_cast<int32_t>(group[1]),
                  low = static_cast<int32_t>(group[2]);

    if (!G.LABEL_DUPLICATE) {
        // A new name: no comparison meets an equal entry, and the index
        // grows by one position, LABELS + 1, which a full table lacks.
        auto enter = [high, middel, low](uint32_t slot, int16_t id) {
            if (G.LABELS + 1 > LAB_MAX) [[unlikely]]
                RANGE_ERROR("POINTER", LAB_MAX + 1L, 0, LAB_MAX);
            const int32_t e = ++G.LABELS;  // within 1..LAB_MAX, the tables' range
            G.HOCH.range(0, LAB_MAX)[e] = high;
            G.MITTE.range(0, LAB_MAX)[e] = middel;
            G.UNTEN.range(0, LAB_MAX)[e] = low;
            if (id != 0) G.LONG_ID[e] = id;
            G.LABEL_ADR.range(0, LAB_MAX)[e] = G.INSTRUC;
            G.LABEL_HASH[slot] = static_cast<int16_t>(e);
            G.POINTER.refresh = refresh_index;
        };
        const uint32_t slot = hash_slot_of(high, middel, low, long_id);
        if (G.LABEL_HASH[slot] == 0 && !is_sentinel(high, middel, low, long_id)) {
            enter(slot, long_id);
        } else if (const int16_t again = G.LABEL_HASH[slot] != 0 ? number_again(written(), G.LABEL_HASH[slot]) : 0;
                   again < 0) {
            enter(hash_slot_of(high, middel, low, again), again);  // a number defined again
        } else {
            G.LABEL_DUPLICATE = true;
            if (G.POINTER.refresh != nullptr) refresh_index();
        }
    }
    if (G.LABEL_DUPLICATE) {
        int16_t id = long_id;  // a number defined again is a label of its own
        if (static_cast<unsigned char>(name[0] - '0') <= 9) {
            if (const int32_t first = defined_entry(high, middel, low, long_id); first > 0)
                if (const int16_t again = number_again(written(), first); again < 0) id = again;
        }
        add_at_search_position(high, middel, low, id);
        ++G.LABELS;
        G.HOCH[G.LABELS] = high;
        G.MITTE[G.LABELS] = middel;
        G.UNTEN[G.LABELS] = low;
        G.LONG_ID[G.LABELS] = id;
        G.LABEL_ADR[G.LABELS] = G.INSTRUC;
    }
    if (G.LIMES + 1 <= 30 && INC_VALUE(G.LIMES + 1) == G.LABELS) {
        G.START = G.LABELS;
        ++G.LIMES;
    }
}

bool SUCH_LABEL(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    if (G.LABEL_DUPLICATE) return search_by_halving(high, middel, low, long_id);
    if (G.POINTER.refresh != nullptr) refresh_index();
    if (is_sentinel(high, middel, low, long_id)) {
        G.LAB_IN = G.LABELS;
        return true;
    }
    const int32_t e = G.LABEL_HASH[hash_slot_of(high, middel, low, long_id)];
    G.LAB_IN = e == 0 ? 0 : G.LABEL_POS[e];
    return e != 0;
}

int32_t FIND_LABEL(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    if (G.LABEL_DUPLICATE) return SUCH_LABEL(high, middel, low, long_id) ? G.POINTER[G.LAB_IN] : -1;
    if (is_sentinel(high, middel, low, long_id)) return 0;
    const int32_t e = G.LABEL_HASH[hash_slot_of(high, middel, low, long_id)];
    return e == 0 ? -1 : e;
}

bool FIND_LABELS(const int32_t* high, const int32_t* middel, const int32_t* low, const int16_t* long_id, int16_t* entry,
                 int32_t n) {
    if (G.LABEL_DUPLICATE) return false;
    const int16_t* const slots = G.LABEL_HASH.range(0, LABEL_HASH_SLOTS - 1);
    const int32_t* const h = G.HOCH.range(0, LAB_MAX);
    const int32_t* const m = G.MITTE.range(0, LAB_MAX);
    const int32_t* const u = G.UNTEN.range(0, LAB_MAX);
    const int16_t* const x = G.LONG_ID.range(0, LAB_MAX);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t hi = high[i], mi = middel[i], lo = low[i];
        const int16_t xi = long_id[i];
        if (hi == h[0] && mi == m[0] && lo == u[0] && xi == 0) {
            entry[i] = 0;
            continue;
        }
        uint32_t slot = hash_slot(hi, mi, lo, xi);
        int32_t e;
        while ((e = slots[slot]) != 0 && (h[e] != hi || m[e] != mi || u[e] != lo || x[e] != xi))
            slot = (slot + 1) & (LABEL_HASH_SLOTS - 1);
        entry[i] = static_cast<int16_t>(e == 0 ? -1 : e);
    }
    return true;
}

void SET_SEARCH_POSITION(int32_t entry) {
    if (G.LABEL_DUPLICATE) return;  // FIND_LABEL searched with SUCH_LABEL
    if (entry < 0) {
        G.LAB_IN = 0;
    } else if (entry == 0) {
        G.LAB_IN = G.LABELS;
    } else if (G.POINTER.refresh == nullptr) {
        G.LAB_IN = G.LABEL_POS[entry];
    } else {
        // The position in the sorted index: the number of greater names.
        const int32_t high = G.HOCH[entry], middel = G.MITTE[entry], low = G.UNTEN[entry];
        const int16_t long_id = G.LONG_ID[entry];
        int32_t greater = 0;
        for (int32_t j = 1; j <= G.LABELS; ++j) greater += compare_entry(j, high, middel, low, long_id) > 0;
        G.LAB_IN = greater;
    }
}

bool LABEL_DEFINED(int32_t high, int32_t middel, int32_t low, int16_t long_id) {
    return defined_entry(high, middel, low, long_id) > 0;
}

namespace {

// The label of a number defined once: the label of that name, 0 for none.
int32_t single_definition(std::string_view number) {
    const int16_t long_id = FIND_LONG_NAME_ID(number);
    if (long_id < 0) return 0;
    int32_t high, middel, low;
    char padded[LAB_LENG];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, number.data(), std::min<std::size_t>(number.size(), LAB_LENG));
    ST_INT3(std::string_view(padded, LAB_LENG), high, middel, low);
    return defined_entry(high, middel, low, long_id);
}

}  // namespace

int32_t LOCAL_DEFINITIONS(std::string_view number) {
    const auto found = G.LOCAL_DEFS.find(number);
    if (found != G.LOCAL_DEFS.end()) return static_cast<int32_t>(found->second.size());
    return single_definition(number) > 0 ? 1 : 0;
}

int32_t LOCAL_LABEL(std::string_view number, bool forward, int32_t labels) {
    const auto found = G.LOCAL_DEFS.find(number);
    if (found == G.LOCAL_DEFS.end()) {
        const int32_t e = single_definition(number);
        if (e == 0) return -1;
        return (e > labels) == forward ? e : -1;
    }
    const std::vector<int32_t>& defs = found->second;
    const auto after = std::upper_bound(defs.begin(), defs.end(), labels);  // the first one after them
    if (forward) return after == defs.end() ? -1 : *after;
    return after == defs.begin() ? -1 : *(after - 1);
}

}  // namespace velmot
