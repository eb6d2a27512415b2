#include "output/symbol_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "output/hex_text.h"
#include "output/output_files.h"
#include "reader/expressions.h"
#include "state/state.h"

namespace velmot {

namespace {

// Speed: a symbol's name is held in place (at most 12 characters) instead of
// in a string of its own, and the file is written through the output buffer.
struct Symbol {
    uint32_t value;
    char kind;
    uint8_t length;
    char name[NAME_LENG];

    std::string_view text() const { return std::string_view(name, length); }
};

// Symbols in the order of their value, then name (as strings compare), then kind.
bool before(const Symbol& a, const Symbol& b) {
    if (a.value != b.value) return a.value < b.value;
    if (const int c = a.text().compare(b.text()); c != 0) return c < 0;
    return a.kind < b.kind;
}

// The name of a label packed in three parts (as PACKED_NAME gives it):
// four characters of seven bits in each, the first in the lowest byte,
// trailing blanks dropped.
void unpack_name(Symbol& s, int32_t high, int32_t middle, int32_t low, int16_t long_id) {
    if (long_id != 0) {
        // A long name, or a further definition of a numeric local label:
        // its number.
        const std::string& name = long_id > 0 ? G.LONG_NAMES[static_cast<std::size_t>(long_id - 1)]
                                              : G.LOCAL_NAMES[static_cast<std::size_t>(-long_id - 1)];
        std::memcpy(s.name, name.data(), name.size());  // at most NAME_LENG
        s.length = static_cast<uint8_t>(name.size());
        return;
    }
    int n = 0;
    for (int32_t part : {high, middle, low})
        for (int k = 0; k < 4; ++k, part /= 256) s.name[n++] = static_cast<char>(part & 127);
    while (n > 0 && s.name[n - 1] == ' ') --n;
    s.length = static_cast<uint8_t>(n);
}

}  // namespace

std::string SYMBOL_FILE_NAME() { return G.OUTPUT_STEM + ".SYM"; }

void WR_SYMBOLS() {
    std::vector<Symbol> symbols;
    symbols.reserve(static_cast<std::size_t>(G.LABELS > 0 ? G.LABELS : 0) +
                    static_cast<std::size_t>(G.KONSTS > 0 ? G.KONSTS : 0));
    for (int32_t i = 1; i <= G.LABELS; ++i) {
        Symbol s{};
        s.value = static_cast<uint32_t>(G.INST_ADR[G.LABEL_ADR[i]]);
        s.kind = 'L';
        unpack_name(s, G.HOCH[i], G.MITTE[i], G.UNTEN[i], G.LONG_ID[i]);
        symbols.push_back(s);
    }
    // A constant's value text is a number or a constant expression; one that
    // is neither (a register name, a floating-point value) has no entry.
    for (int32_t i = 1; i <= G.KONSTS; ++i) {
        const ExprResult r = EVAL_EXPRESSION(G.KONST_WERT[i].view(), 32);
        if (r.status != ExprStatus::OK) continue;
        Symbol s{};
        s.value = static_cast<uint32_t>(r.value);
        s.kind = 'C';
        const std::string_view name = G.KONST_AR[i].view();
        s.length = static_cast<uint8_t>(name.size());
        std::memcpy(s.name, name.data(), name.size());
        symbols.push_back(s);
    }
    std::sort(symbols.begin(), symbols.end(), before);
    // Every definition of a numeric local label is a line of its number;
    // two of them at one address give one line.
    if (!G.LOCAL_NAMES.empty())
        symbols.erase(std::unique(symbols.begin(), symbols.end(),
                                  [](const Symbol& a, const Symbol& b) {
                                      return a.value == b.value && a.kind == b.kind && a.text() == b.text();
                                  }),
                      symbols.end());
    // A line: eight digits, the kind and the name between blanks, CR LF.
    OutputFile file(SYMBOL_FILE_NAME());
    char* p = file.start();
    for (const Symbol& s : symbols) {
        p = file.room(p);
        p = PUT_HEX_WORD(p, s.value);
        p[0] = ' ';
        p[1] = s.kind;
        p[2] = ' ';
        std::memcpy(p + 3, s.name, NAME_LENG);  // fixed size: the buffer has the room
        p += 3 + s.length;
        p = PUT_LITERAL(p, "\r\n");
    }
    file.finish(p);
}

}  // namespace velmot
