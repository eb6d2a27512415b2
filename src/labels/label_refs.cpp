#include "labels/label_refs.h"

#include <bit>
#include <cstring>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "diagnostics/hints.h"
#include "labels/label_table.h"
#include "image/code_image.h"
#include "reader/expressions.h"
#include "state/state.h"

namespace velmot {

namespace {

// Whether text has a character that an expression has and a name has not:
// the operators of the expressions. A text without one is no expression,
// so a plain label name needs no further look.
bool has_operator(std::string_view text) {
    static constexpr auto table = [] {
        struct {
            bool is[256] = {};
        } t;
        for (const unsigned char c : std::string_view("+-*/%<>&^|~")) t.is[c] = true;
        return t;
    }();
    // Four characters a step: one test of their table entries together.
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = c + text.size();
    for (; end - c >= 4; c += 4)
        if ((table.is[c[0]] | table.is[c[1]] | table.is[c[2]] | table.is[c[3]]) != 0) return true;
    for (; c < end; ++c)
        if (table.is[*c]) return true;
    return false;
}

// LABEL_NAME without a copy: the name is text itself, unless text is a label
// with a constant offset, whose name goes into storage.
std::string_view label_name(std::string_view text, int32_t& offset, std::string& storage) {
    offset = 0;
    std::string_view body = text;
    const bool long_form = body.size() > 2 && body[body.size() - 2] == ':';
    if (long_form) body.remove_suffix(2);
    if (!has_operator(body) || !IS_EXPRESSION(body) || !SPLIT_LABEL_OFFSET(body, storage, offset)) return text;
    if (long_form) storage += text.substr(text.size() - 2);
    return storage;
}

// The reference just recorded, whose name begins with a digit: one written
// as a number or as a local reference is noted for the closing phase.
[[gnu::noinline]] void note_number_reference() {
    const int32_t r = G.S_LABELS;
    const int32_t high = G.SOURCE_LAB[r], middel = G.SOURCE_LABM[r], low = G.SOURCE_LABL[r];
    const int16_t long_id = G.SOURCE_LONG[r];
    const std::string name = PACKED_NAME(high, middel, low, long_id);
    std::size_t digits = NUMBER_NAME(name);
    char kind = 0;
    if (digits == 0) {
        digits = LOCAL_REFERENCE(name);
        if (digits == 0) return;
        kind = name.back();
    }
    G.NUMBER_REFS.push_back({r, G.LABELS, high, middel, low, long_id, kind, name.substr(0, digits)});
}

}  // namespace

std::string LABEL_NAME(std::string_view text, int32_t& offset) {
    std::string storage;
    const std::string_view name = label_name(text, offset, storage);
    return name.data() == storage.data() ? storage : std::string(name);
}

void WR_LAB(std::string_view text, const SourcePlace& place, int32_t offset) {
    int32_t own_offset = 0;
    std::string storage;
    // Speed: a plain name (no operator in it) is its own label name, with
    // no look at expressions.
    std::string_view stl = text;
    if (!text.empty() && text[0] != '$') {
        const bool long_form = text.size() > 2 && text[text.size() - 2] == ':';
        if (has_operator(long_form ? text.substr(0, text.size() - 2) : text))
            stl = label_name(text, own_offset, storage);
    }
    const int len = static_cast<int>(stl.size());
    if (len == 0) {
        SHOW_ERROR_AT_OPERAND(SYNTAX, place);  // no target at all
        return;
    }
    if (stl[0] == '$') {
        if (len == 1) {
            WR_DISP(0);
        } else if (stl[1] == '+' || stl[1] == '-') {
            uint32_t n = 0;
            for (int i = 2; i < len; ++i)
                n = n * 10 + static_cast<uint32_t>(static_cast<unsigned char>(stl[i]) - 48);
            if (stl[1] == '-') n = 0u - n;
            WR_DISP(static_cast<int32_t>(n), &place);
        } else if (SHOW_ERROR_AT_OPERAND(SYNTAX, place)) {
            NOTE_UNDEFINED_NAME(stl, place);  // $5: a number written as another assembler writes it
        }
        return;
    }
    ++G.S_LABELS;
    const int32_t r = G.S_LABELS;
    // The reference tables share the range 1..MAX_SLAB: r is checked once,
    // as the first of them, LONG_FLAG, would check it.
    if (r > MAX_SLAB) [[unlikely]]
        RANGE_ERROR("LONG_FLAG", r, 1, MAX_SLAB);
    bool long_flag = false;
    // The name as a text of at most ST_LENG characters, of which the first
    // LAB_LENG count, blank-filled.
    const int kept = len < ST_LENG ? len : ST_LENG;
    char name[16];
    std::memset(name, ' ', sizeof name);
    COPY_SHORT(name, stl.data(), static_cast<std::size_t>(kept < LAB_LENG ? kept : LAB_LENG));
    if (len > 2 && len - 2 < kept && stl[len - 2] == ':') {
        const char last = len - 1 < kept ? stl[len - 1] : '\0';
        if (last == 'D' || last == 'd') {
            long_flag = true;
            if (len - 2 < LAB_LENG) name[len - 2] = ' ';
            if (len - 1 < LAB_LENG) name[len - 1] = ' ';
        } else {
            SHOW_ERROR_AT_OPERAND(SYNTAX, place);
        }
    }
    // A name longer than the packed twelve characters has its long id; one
    // longer than the significant characters is an error.
    int16_t long_id = 0;
    if (len > LAB_LENG) [[unlikely]] {
        const std::string_view body = stl.substr(0, static_cast<std::size_t>(long_flag ? len - 2 : len));
        if (body.size() > static_cast<std::size_t>(NAME_LENG)) SHOW_ERROR_AT_OPERAND(E_NAME_TOO_LONG, place);
        long_id = LONG_NAME_ID(body.substr(0, NAME_LENG));
    }
    // Packed as ST_INT3 packs: four characters to an integer, the first in
    // the lowest byte, seven bits each.
    auto group = [&name](int g) {
        uint32_t v;
        std::memcpy(&v, name + 4 * g, 4);
        if constexpr (std::endian::native != std::endian::little) v = __builtin_bswap32(v);
        return static_cast<int32_t>(v & 0x7F7F7F7Fu);
    };
    const int32_t at_record = G.MEM_POI - G.INST_MEM[G.INSTRUC];
    const long field = r - 1;
    G.LONG_FLAG.range(1, MAX_SLAB)[field] = long_flag;
    G.SOURCE_LAB.range(1, MAX_SLAB)[field] = group(0);
    G.SOURCE_LABM.range(1, MAX_SLAB)[field] = group(1);
    G.SOURCE_LABL.range(1, MAX_SLAB)[field] = group(2);
    G.SOURCE_LONG.range(1, MAX_SLAB)[field] = long_id;
    G.SOURCE_OFF.range(1, MAX_SLAB)[field] = static_cast<uint8_t>(CHECK_RANGE("SOURCE_OFF", at_record, 0, 255));
    G.SOURCE_SIZ.range(1, MAX_SLAB)[field] = 4;
    G.SOURCE_INS.range(1, MAX_SLAB)[field] = G.INSTRUC;
    G.SOURCE_PLACE[r] = place;
    G.SOURCE_ADDEND.range(1, MAX_SLAB)[field] =
        static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(own_offset));
    G.MEM_POI += 4;
    // A name that begins with a digit may be a number or a local reference.
    if (static_cast<unsigned char>(name[0] - '0') <= 9) [[unlikely]]
        note_number_reference();
}

void FOLD_INTO_BRANCH(int32_t own, int32_t lowest, int32_t top, int32_t bottom) {
    G.BRANCH_FOLDS.push_back({own, lowest, top, bottom});
}

namespace {

// Reference r is to name label entry e.
inline void name_label(int32_t r, int32_t e) {
    G.SOURCE_LAB[r] = G.HOCH[e];
    G.SOURCE_LABM[r] = G.MITTE[e];
    G.SOURCE_LABL[r] = G.UNTEN[e];
    G.SOURCE_LONG[r] = G.LONG_ID[e];
}

// The references written as numbers, with every label known: a local
// reference names the label of its very name where there is one (as any
// name does), else the nearest definition of its number before it (1B) or
// after it (1F); with no such definition it keeps its name, which no label
// has, and is reported as written. A number alone is the label of that name,
// which is ambiguous where the number is defined more than once: those
// references are returned, in their order.
std::vector<const NumberReference*> settle_number_references() {
    std::vector<const NumberReference*> ambiguous;
    for (const NumberReference& n : G.NUMBER_REFS) {
        const int32_t r = n.ref;
        // A reference withdrawn by a peephole merge leaves its note behind,
        // and the reference that takes its number has its own: a note counts
        // while its reference has the name it was written with.
        if (r > G.S_LABELS || G.SOURCE_LAB[r] != n.high || G.SOURCE_LABM[r] != n.middel ||
            G.SOURCE_LABL[r] != n.low || G.SOURCE_LONG[r] != n.long_id)
            continue;
        if (n.kind == 0) {
            if (LOCAL_DEFINITIONS(n.number) > 1 && (ambiguous.empty() || ambiguous.back()->ref != r))
                ambiguous.push_back(&n);
            continue;
        }
        if (LABEL_DEFINED(n.high, n.middel, n.low, n.long_id)) continue;
        const int32_t e = LOCAL_LABEL(n.number, n.kind == 'F', n.labels);
        if (e > 0) name_label(r, e);
    }
    return ambiguous;
}

// The branch foldings of the reading pass, in their order: each changes the
// references that stood before its BR as the reading pass met them.
void fold_branches() {
    for (const BranchFold& f : G.BRANCH_FOLDS) {
        int32_t* const lab = G.SOURCE_LAB.range(f.lowest, f.own) - f.lowest;
        int32_t* const labm = G.SOURCE_LABM.range(f.lowest, f.own) - f.lowest;
        int32_t* const labl = G.SOURCE_LABL.range(f.lowest, f.own) - f.lowest;
        int16_t* const lng = G.SOURCE_LONG.range(f.lowest, f.own) - f.lowest;
        const int32_t* const addend = G.SOURCE_ADDEND.range(f.lowest, f.own) - f.lowest;
        const int32_t own = f.own;
        for (int32_t i = f.top; i >= f.bottom; --i) {
            const int32_t high = G.HOCH[i], middel = G.MITTE[i], low = G.UNTEN[i];
            const int16_t long_id = G.LONG_ID[i];
            for (int32_t r = own - 1; r >= f.lowest; --r) {
                if (lab[r] == high && labm[r] == middel && labl[r] == low && lng[r] == long_id && addend[r] == 0) {
                    lab[r] = lab[own];
                    labm[r] = labm[own];
                    labl[r] = labl[own];
                    lng[r] = lng[own];
                }
            }
        }
    }
}

}  // namespace

namespace {

// For the listing of a failed run: where the statement of reference i begins in LIST_MEM.
int32_t list_at_record(int32_t i) { return G.LIST_FILE ? G.LIST_INST[G.SOURCE_INS[i]] : -1; }

}  // namespace

void RESOLVE_LABELS() {
    std::ostream& out = CONSOLE();
    out << std::setw(6) << G.LABELS << " Destination-Labels\n";
    const int32_t refs = G.S_LABELS;
    if (refs == 0) return;
    const std::vector<const NumberReference*> ambiguous =
        G.NUMBER_REFS.empty() ? std::vector<const NumberReference*>() : settle_number_references();
    fold_branches();
    auto not_found = [&out](int32_t i) {
        if (ERROR_SLOT()) {
            out << "Error : Destination of ";
            SHOW_NOT_DEFINED(G.SOURCE_LAB[i], G.SOURCE_LABM[i], G.SOURCE_LABL[i], G.SOURCE_LONG[i], G.SOURCE_PLACE[i],
                             "Destination of ", list_at_record(i));
        } else {
            G.ERROR = true;
        }
    };
    // A number alone that is defined more than once, reported by the name
    // it was written with (folding may have changed it since).
    auto ambiguous_name = [&out](const NumberReference& n) {
        G.ERROR = true;
        if (!ERROR_SLOT()) return;
        out << "Error : Destination of ";
        if (n.long_id > 0) {
            out << G.LONG_NAMES[static_cast<std::size_t>(n.long_id - 1)];
        } else {
            OUT_INT(n.high);
            OUT_INT(n.middel);
            OUT_INT(n.low);
        }
        out << " is ambiguous !\n";
        WRITE_DIAGNOSTIC(G.SOURCE_PLACE[n.ref], "error",
                         "Destination of " + n.number + " is ambiguous: " + n.number + ": is defined " +
                             std::to_string(LOCAL_DEFINITIONS(n.number)) + " times (write " + n.number + "B or " +
                             n.number + "F)",
                         list_at_record(n.ref));
    };
    auto next_ambiguous = ambiguous.begin();
    auto report = [&](int32_t i) {
        while (next_ambiguous != ambiguous.end() && (*next_ambiguous)->ref < i) ++next_ambiguous;
        if (next_ambiguous != ambiguous.end() && (*next_ambiguous)->ref == i)
            ambiguous_name(**next_ambiguous);
        else
            not_found(i);
    };
    // Speed: every name looked up in one go, straight into SOURCE_ZIEL (a
    // search changes nothing); a reference not found keeps its 0 there.
    int16_t* const ziel = G.SOURCE_ZIEL.range(1, refs);
    if (FIND_LABELS(G.SOURCE_LAB.range(1, refs), G.SOURCE_LABM.range(1, refs), G.SOURCE_LABL.range(1, refs),
                    G.SOURCE_LONG.range(1, refs), ziel, refs)) {
        const int32_t last = ziel[refs - 1];  // -1 when not found
        for (const NumberReference* n : ambiguous) ziel[n->ref - 1] = -1;
        for (int32_t i = 1; i <= refs; ++i) {
            if (ziel[i - 1] > 0) continue;  // the sentinel, entry 0, stands for no label
            ziel[i - 1] = 0;
            report(i);
        }
        SET_SEARCH_POSITION(last);
        return;
    }
    int32_t entry = -1;
    for (int32_t i = 1; i <= refs; ++i) {
        entry = FIND_LABEL(G.SOURCE_LAB[i], G.SOURCE_LABM[i], G.SOURCE_LABL[i], G.SOURCE_LONG[i]);
        const bool is_ambiguous = next_ambiguous != ambiguous.end() && (*next_ambiguous)->ref <= i;
        if (entry > 0 && !is_ambiguous)
            G.SOURCE_ZIEL[i] = static_cast<int16_t>(entry);
        else
            report(i);
    }
    SET_SEARCH_POSITION(entry);
}

}  // namespace velmot
