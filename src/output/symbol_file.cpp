#include "output/symbol_file.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "image/code_image.h"
#include "output/output_files.h"
#include "reader/expressions.h"
#include "state/state.h"

namespace velmot {

namespace {

struct Symbol {
    uint32_t value;
    std::string name;
    char kind;
};

}  // namespace

std::string SYMBOL_FILE_NAME() { return G.FIRST_ARG + ".SYM"; }

void WR_SYMBOLS() {
    std::vector<Symbol> symbols;
    for (int32_t i = 1; i <= G.LABELS; ++i)
        symbols.push_back({static_cast<uint32_t>(G.INST_ADR[G.LABEL_ADR[i]]), PACKED_NAME(G.HOCH[i], G.MITTE[i], G.UNTEN[i]), 'L'});
    // A constant's value text is a number or a constant expression; one that
    // is neither (a register name, a floating-point value) has no entry.
    for (int32_t i = 1; i <= G.KONSTS; ++i) {
        const ExprResult r = EVAL_EXPRESSION(G.KONST_WERT[i].view(), 32);
        if (r.status == ExprStatus::OK)
            symbols.push_back({static_cast<uint32_t>(r.value), G.KONST_AR[i].str(), 'C'});
    }
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) {
        return std::tie(a.value, a.name, a.kind) < std::tie(b.value, b.name, b.kind);
    });
    std::string out;
    for (const Symbol& s : symbols) {
        APPEND_HEX_WORD(out, s.value);
        out += ' ';
        out += s.kind;
        out += ' ';
        out += s.name;
        out += "\r\n";
    }
    WRITE_OUTPUT_FILE(SYMBOL_FILE_NAME(), out);
}

}  // namespace velmot
