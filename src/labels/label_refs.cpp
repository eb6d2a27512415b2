#include "labels/label_refs.h"

#include <iomanip>
#include <ostream>

#include "diagnostics/diagnostics.h"
#include "labels/label_table.h"
#include "image/code_image.h"
#include "reader/expressions.h"
#include "state/state.h"

namespace velmot {

std::string LABEL_NAME(std::string_view text, int32_t& offset) {
    offset = 0;
    std::string_view body = text;
    const bool long_form = body.size() > 2 && body[body.size() - 2] == ':';
    if (long_form) body.remove_suffix(2);
    std::string name;
    if (!IS_EXPRESSION(body) || !SPLIT_LABEL_OFFSET(body, name, offset)) return std::string(text);
    if (long_form) name += text.substr(text.size() - 2);
    return name;
}

void WR_LAB(std::string_view text, const SourcePlace& place, int32_t offset) {
    int32_t own_offset = 0;
    const std::string label = text.empty() || text[0] == '$' ? std::string(text) : LABEL_NAME(text, own_offset);
    const std::string_view stl = label;
    const int len = static_cast<int>(stl.size());
    if (len == 0) {
        SHOW_ERROR(SYNTAX);  // no target at all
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
            WR_DISP(static_cast<int32_t>(n));
        } else {
            SHOW_ERROR(SYNTAX);
        }
        return;
    }
    ++G.S_LABELS;
    const int32_t r = G.S_LABELS;
    G.LONG_FLAG[r] = false;
    G.FIXED_SIZE[r] = false;
    LongText name(stl);
    if (len > 2 && name.at(len - 2) == ':') {
        if (name.at(len - 1) == 'D' || name.at(len - 1) == 'd') {
            G.LONG_FLAG[r] = true;
            name[len - 2] = ' ';
            name[len - 1] = ' ';
        } else {
            SHOW_ERROR(SYNTAX);
        }
    }
    while (name.size() < LAB_LENG) name.push_back(' ');
    ST_INT3(name.view(), G.SOURCE_LAB[r], G.SOURCE_LABM[r], G.SOURCE_LABL[r]);
    G.SOURCE_OFF[r] = static_cast<uint8_t>(
        CHECK_RANGE("SOURCE_OFF", G.MEM_POI - G.INST_MEM[G.INSTRUC], 0, 255));
    G.SOURCE_SIZ[r] = 4;
    G.SOURCE_INS[r] = G.INSTRUC;
    G.SOURCE_PLACE[r] = place;
    G.SOURCE_ADDEND[r] = static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(own_offset));
    G.MEM_POI += 4;
}

void RESOLVE_LABELS() {
    std::ostream& out = CONSOLE();
    out << std::setw(6) << G.LABELS << " Destination-Labels\n";
    for (int32_t i = 1; i <= G.S_LABELS; ++i) {
        if (SUCH_LABEL(G.SOURCE_LAB[i], G.SOURCE_LABM[i], G.SOURCE_LABL[i]) &&
            G.POINTER[G.LAB_IN] != 0) {
            G.SOURCE_ZIEL[i] = G.POINTER[G.LAB_IN];
        } else if (ERROR_SLOT()) {
            out << "Error : Destination of ";
            SHOW_NOT_DEFINED(G.SOURCE_LAB[i], G.SOURCE_LABM[i], G.SOURCE_LABL[i], G.SOURCE_PLACE[i],
                             "Destination of ");
        } else {
            G.ERROR = true;
        }
    }
}

}  // namespace velmot
