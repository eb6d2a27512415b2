#include "statements/data_directives.h"

#include <cstdint>
#include <iomanip>
#include <ostream>

#include "diagnostics/diagnostics.h"
#include "encoding/opcode_table.h"
#include "labels/label_table.h"
#include "operands/emission.h"
#include "reader/expressions.h"
#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "state/state.h"
#include "statements/statement_loop.h"

namespace velmot {

namespace {

// One expression: the terms from the token in ST on, then its write entry.
void record_expression() {
    G.ENDE_RECH = false;
    const SourcePlace first_term = G.TOKEN_PLACE;
    do {
        ++G.RECH_ANZ;
        const int32_t n = G.RECH_ANZ;
        G.RECH_PLACE[n] = G.TOKEN_PLACE;
        const LongText token = G.ST;
        if (token.empty()) SHOW_ERROR(SYNTAX);  // an operator without a term
        GET_ZAHL();
        if (G.KONSTANTE) {
            G.RECH_DEF[n] = G.MINUS_FLAG ? SUB_KONST : ADD_KONST;
            G.RECH_VAR[n] = G.ZAHL;
        } else {
            G.RECH_DEF[n] = G.MINUS_FLAG ? SUB_LADR : ADD_LADR;
            G.ST = token;
            while (G.ST.size() < LAB_LENG) G.ST.push_back(' ');
            ST_INT3(G.ST.view(), G.RECH_VAR[n], G.RECH_VARM[n], G.RECH_VARL[n]);
        }
        if (G.C == '+' || G.C == '-') {
            G.MINUS_FLAG = (G.C == '-');
            GETST();
        } else {
            G.ENDE_RECH = true;
        }
    } while (!G.ENDE_RECH);
    ++G.RECH_ANZ;
    G.RECH_PLACE[G.RECH_ANZ] = first_term;
    G.RECH_DEF[G.RECH_ANZ] = static_cast<uint8_t>(G.IMME);
    G.RECH_VAR[G.RECH_ANZ] = G.MEM_POI;
    G.MEM_POI += G.IMME;
}

// The characters that end an item outside quotes, the operators of an
// expression and among them those other than + and -, and the quote.
constexpr uint8_t ITEM_END = 1, ANY_OPERATOR = 2, OTHER_OPERATOR = 4, QUOTE = 8;
struct ItemChars {
    uint8_t is[256];
    constexpr ItemChars() : is() {
        for (unsigned char c : {',', ';', ' ', '\t', '\r', '\n', '(', ')'}) is[c] = ITEM_END;
        for (unsigned char c : {'+', '-'}) is[c] = ANY_OPERATOR;
        for (unsigned char c : {'*', '/', '%', '<', '>', '&', '^', '|', '~'}) is[c] = ANY_OPERATOR | OTHER_OPERATOR;
        is[static_cast<unsigned char>('\'')] = QUOTE;
    }
};
constexpr ItemChars ITEM_CHARS;

// Whether the source text of the data item that begins with the token just
// read holds a character of the kinds in mask, over the characters that
// item_text takes. Speed: no text is built, and a letter or digit costs one
// look into the table.
bool item_holds(uint8_t mask) {
    const std::string_view text = G.INFI.text();
    const std::size_t start = G.TOKEN_POS;
    bool quoted = false;
    for (std::size_t p = start; p < text.size(); ++p) {
        const uint8_t kind = ITEM_CHARS.is[static_cast<unsigned char>(text[p])];
        if (kind == 0) continue;
        if (kind & mask) return true;
        if (kind == ITEM_END) {
            if (!quoted) break;
        } else if (kind == QUOTE) {
            // Outside quotes the character before it is the last one taken,
            // folded; the quote of X'1F and B'101 opens nothing.
            const char before = p > start ? text[p - 1] : '\0';
            const bool base_quote = before == 'X' || before == 'B' || before == 'x' || before == 'b';
            if (quoted)
                quoted = false;
            else if (!base_quote)
                quoted = true;
        }
    }
    return false;
}

// The source text of the data item that begins with the token just read,
// letters in capitals outside quotes, with the item's sign in front.
std::string item_text() {
    const std::string_view text = G.INFI.text();
    std::string item = G.MINUS_FLAG ? "-" : "";
    bool quoted = false;
    for (std::size_t p = G.TOKEN_POS; p < text.size(); ++p) {
        char c = text[p];
        if (!quoted && ITEM_CHARS.is[static_cast<unsigned char>(c)] == ITEM_END) break;
        // A quote opens a character constant, except the one of X'1F and B'101.
        const bool base_quote = !quoted && !item.empty() && (item.back() == 'X' || item.back() == 'B');
        if (c == '\'' && !base_quote) quoted = !quoted;
        if (!quoted && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        item.push_back(c);
    }
    return item;
}

// A data item written as a constant expression that the data separators,
// which split an item at + and -, would not read whole: one with operators
// other than + and -, or any expression of a .QUAD, which is evaluated in 64
// bits. Returns false, having read nothing more, for every other item and
// for one that names a label: the calculation of the item goes on as before.
bool data_expression() {
    if (G.TOKEN_PLACE.file != G.FILE_INDEX || G.TOKEN_POS >= G.INFI.text().size()) return false;
    const bool quad = G.IMME == 8;
    // An item without an operator is no expression, and one of another size
    // without an operator other than + and - is left to the calculation.
    if (!item_holds(quad ? ANY_OPERATOR : OTHER_OPERATOR)) return false;
    const std::string item = item_text();
    if (!IS_EXPRESSION(item)) return false;
    if (!quad && item.find_first_of("*/%<>&^|~") == std::string::npos) return false;
    const ExprResult r = EVAL_EXPRESSION(item, quad ? 64 : 32);
    if (r.status == ExprStatus::UNKNOWN_NAME || r.status == ExprStatus::SYNTAX) return false;
    if (r.status == ExprStatus::DIV_ZERO) SHOW_ERROR(E_DIV_ZERO);
    const SourcePlace place = G.TOKEN_PLACE;
    while (G.C == '+' || G.C == '-') GETST();  // the item's further tokens
    const uint64_t v = static_cast<uint64_t>(r.value);
    WR_VALUE(static_cast<int32_t>(static_cast<uint32_t>(v)), static_cast<int32_t>(static_cast<uint32_t>(v >> 32)),
             G.IMME, ByteOrder::LSB_FIRST, place);
    return true;
}

}  // namespace

void DO_DATA(int row) {
    OPEN_RECORD();
    G.IMME = OPCODE_ROW(row).OP_IMM;
    G.MINUS_FLAG = (G.C == '-');
    G.DATA_TRENNER = true;
    do {
        GETST();
        if (G.ST.empty()) {
            if (G.MINUS_FLAG || G.C != '-') {
                SHOW_ERROR(SYNTAX);
            } else {
                G.MINUS_FLAG = true;
                GETST();
            }
        }
        if (G.ST.at(0) != '\'' && data_expression()) {
            // written whole
        } else if (G.ST.at(0) == '\'') {
            if (G.IMME == 1 && !G.MINUS_FLAG) {
                for (int i = 1; i < G.ST.size() - 1; ++i) {
                    G.MEM_AR[G.MEM_POI] = static_cast<uint8_t>(G.ST.at(i));
                    ++G.MEM_POI;
                }
            } else {
                SHOW_ERROR(E_CONST_EXPECTED);
            }
        } else if (G.C == '+' || G.C == '-') {
            record_expression();
        } else {
            const LongText token = G.ST;
            GET_ZAHL();
            if (G.KONSTANTE) {
                WR_DAT(G.MINUS_FLAG ? static_cast<int32_t>(0u - static_cast<uint32_t>(G.ZAHL)) : G.ZAHL,
                       G.MINUS_FLAG ? -1 : 0);
            } else {
                // A label standing alone: a calculation of one term.
                G.ST = token;
                record_expression();
            }
        }
        G.MINUS_FLAG = false;
    } while (G.C == ',');
    G.DATA_TRENNER = false;
    CLOSE_RECORD();
}

void DO_FLOAT_DATA(int row) {
    OPEN_RECORD();
    G.IMME = OPCODE_ROW(row).OP_IMM;
    do {
        GETST();
        GET_FLOAT();
        if (!G.KONSTANTE) SHOW_ERROR(E_CONST_EXPECTED);
        WR_DAT(G.ZAHL, G.ZAHL_HIGH);
    } while (G.C == ',');
    CLOSE_RECORD();
}

void EVAL_CALCULATIONS() {
    std::ostream& out = CONSOLE();
    // The sum wraps around like all arithmetic of the run.
    auto add = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    auto subtract = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    };
    G.SUM_I = 0;
    for (int32_t i = 1; i <= G.RECH_ANZ; ++i) {
        const int32_t entry = G.RECH_DEF[i];
        switch (entry) {
            case 1: case 2: case 4: case 8:
                // The write entry: the sum goes into the field reserved for it.
                PATCH_VALUE(G.RECH_VAR[i], G.SUM_I, G.SUM_I < 0 ? -1 : 0, entry, ByteOrder::LSB_FIRST,
                            G.RECH_PLACE[i]);
                G.SUM_I = 0;
                break;
            case ADD_KONST:
                G.SUM_I = add(G.SUM_I, G.RECH_VAR[i]);
                break;
            case SUB_KONST:
                G.SUM_I = subtract(G.SUM_I, G.RECH_VAR[i]);
                break;
            case ADD_LADR:
            case SUB_LADR:
                if (SUCH_LABEL(G.RECH_VAR[i], G.RECH_VARM[i], G.RECH_VARL[i])) {
                    const int32_t j = G.INST_ADR[G.LABEL_ADR[G.POINTER[G.LAB_IN]]];
                    G.SUM_I = entry == ADD_LADR ? add(G.SUM_I, j) : subtract(G.SUM_I, j);
                } else {
                    out << "Error in calculation : " << std::setw(5) << G.LAB_IN << std::setw(5)
                        << G.LIMES << std::setw(5) << G.START << '\n';
                    SHOW_NOT_DEFINED(G.RECH_VAR[i], G.RECH_VARM[i], G.RECH_VARL[i], G.RECH_PLACE[i],
                                     "Error in calculation: ");
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace velmot
