#include "statements/data_directives.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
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
            if (token.size() > NAME_LENG) SHOW_ERROR(E_NAME_TOO_LONG);
            G.RECH_LONG[n] = LONG_NAME_ID(token.view().substr(0, NAME_LENG));
            while (G.ST.size() < LAB_LENG) G.ST.push_back(' ');
            ST_INT3(G.ST.view(), G.RECH_VAR[n], G.RECH_VARM[n], G.RECH_VARL[n]);
            // A local reference, 1B or 1F: its label depends on where it stands.
            if (static_cast<unsigned char>(token.at(0) - '0') <= 9 && LOCAL_REFERENCE(token.view()) > 0)
                G.NUMBER_TERMS.push_back({n, G.LABELS});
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

// The kinds of characters of a data item in the source text: those that end
// it outside quotes and groups, the signs, the other operators, the
// parentheses and the quote.
constexpr uint8_t ITEM_END = 1, SIGN = 2, OTHER_OPERATOR = 4, PARENTHESIS = 8, QUOTE = 16;
struct ItemChars {
    uint8_t is[256];
    constexpr ItemChars() : is() {
        for (unsigned char c : {',', ';', ' ', '\t', '\r', '\n'}) is[c] = ITEM_END;
        for (unsigned char c : {'+', '-'}) is[c] = SIGN;
        for (unsigned char c : {'*', '/', '%', '<', '>', '&', '^', '|', '~', '!', '='}) is[c] = OTHER_OPERATOR;
        for (unsigned char c : {'(', ')'}) is[c] = PARENTHESIS;
        is[static_cast<unsigned char>('\'')] = QUOTE;
    }
};
constexpr ItemChars ITEM_CHARS;

// Where the data item about to be read begins in the source text: at C, or
// behind the comma in C on the same line; npos where that is not known.
std::size_t item_start() {
    const std::string_view text = G.INFI.text();
    std::size_t p = G.INFI.pos();
    if (G.C != ',') {
        if (p == 0 || G.C == ' ') return std::string_view::npos;
        return p - 1;
    }
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p >= static_cast<std::size_t>(G.INFI.limit() - text.data()) || ITEM_CHARS.is[static_cast<unsigned char>(text[p])] == ITEM_END)
        return std::string_view::npos;
    return p;
}

// Whether the item at `from` is an expression that the data separators,
// which split an item at + and -, would not read whole: one with a group, a
// character constant with an operator, an operator other than + and -, two
// signs in a row (5+-2), or, in a .QUAD, any operator or a long literal
// (the item is evaluated in 64 bits). Speed: one look into a table per
// character, up to the item's end.
bool item_needs_expression(std::size_t from, bool quad) {
    const std::string_view text = G.INFI.text();
    bool quoted = false, sign_before = false, quote = false, operators = false;
    std::size_t p = from;
    for (; p < text.size(); ++p) {
        const uint8_t kind = ITEM_CHARS.is[static_cast<unsigned char>(text[p])];
        if (kind == 0) {
            sign_before = false;
            continue;
        }
        if (quoted) {
            if (kind == QUOTE) quoted = false;
            continue;
        }
        if (kind == ITEM_END) break;
        if (kind & (OTHER_OPERATOR | PARENTHESIS)) return true;
        if (kind == SIGN) {
            if (sign_before) return true;
            sign_before = p > from;
            operators |= p > from;
        } else if (kind == QUOTE) {
            // The quote of X'1F and B'101 opens nothing.
            const char before = p > from ? text[p - 1] : '\0';
            if (before != 'X' && before != 'B' && before != 'x' && before != 'b') {
                quoted = true;
                quote = true;
            }
            sign_before = false;
        }
    }
    if (quote && operators) return true;  // 'A'+1
    return quad && (operators || p - from > 9);
}

// The labels defined before the data item being evaluated: the place of its
// local references.
int32_t labels_before_item = 0;

// The label that a local reference (1B, 1F) written after the first
// `labels` labels names, -1 for none; also -1 for any other name.
int32_t local_label(std::string_view name, int32_t labels) {
    const std::size_t digits = LOCAL_REFERENCE(name);
    if (digits == 0) return -1;
    return LOCAL_LABEL(name.substr(0, digits), name.back() == 'F', labels);
}

// The value of a label in the closing phase, for the evaluator: the
// address of its record.
bool label_address(std::string_view name, int64_t& value) {
    char padded[LAB_LENG];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name.data(), std::min<std::size_t>(name.size(), LAB_LENG));
    int32_t high, middle, low;
    ST_INT3(std::string_view(padded, LAB_LENG), high, middle, low);
    const int16_t long_id = FIND_LONG_NAME_ID(name);
    if (long_id < 0 || name.size() > static_cast<std::size_t>(NAME_LENG) || !SUCH_LABEL(high, middle, low, long_id)) {
        if (const int32_t e = local_label(name, labels_before_item); e > 0) {
            value = G.INST_ADR[G.LABEL_ADR[e]];
            return true;
        }
        if (long_id != 0) SUCH_LABEL(high, middle, low, 0);  // the search's values for the message
        return false;
    }
    value = G.INST_ADR[G.LABEL_ADR[G.POINTER[G.LAB_IN]]];
    return true;
}

// A data item whose expression names labels: its text waits for the final
// addresses, its bytes are reserved.
void record_label_expression(std::string text, const SourcePlace& place) {
    ++G.RECH_ANZ;
    const int32_t n = G.RECH_ANZ;
    G.RECH_PLACE[n] = place;
    G.RECH_DEF[n] = LABEL_EXPRESSION;
    G.RECH_VAR[n] = G.MEM_POI;
    G.RECH_VARM[n] = static_cast<int32_t>(G.RECH_TEXT.size());
    G.RECH_VARL[n] = G.IMME;
    G.RECH_LONG[n] = static_cast<int16_t>(G.LABELS);  // the place of its local references
    G.RECH_TEXT.push_back(std::move(text));
    G.MEM_POI += G.IMME;
}

// A data item read whole from the source text as an expression (see
// item_needs_expression): its value now, or, where it names a label, an
// entry of the calculation list with its text, evaluated with the final
// addresses. False, with nothing read, for an item of any other form.
bool whole_expression_item() {
    const std::size_t from = item_start();
    const bool quad = G.IMME == 8;
    if (from == std::string_view::npos || !item_needs_expression(from, quad)) return false;
    const std::string_view text = G.INFI.text();
    const ExprExtent extent = SCAN_EXPRESSION(text, from);
    if (extent.end == std::string_view::npos || extent.end < G.INFI.pos()) return false;
    if (extent.character && !extent.group && text[from] == '\'' && text[extent.end - 1] == '\'' &&
        text.substr(from + 1, extent.end - from - 2).find('\'') == std::string_view::npos)
        return false;  // a string alone
    READ_TOKEN_TEXT(from, extent.end);
    const SourcePlace place = G.TOKEN_PLACE;
    const ExprResult r = EVAL_EXPRESSION(G.ST.view(), quad ? 64 : 32);
    if (r.status == ExprStatus::UNKNOWN_NAME) {
        record_label_expression(G.ST.str(), place);
        return true;
    }
    if (r.status == ExprStatus::DIV_ZERO) SHOW_ERROR(E_DIV_ZERO);
    if (r.status == ExprStatus::RANGE) SHOW_ERROR(E_CONST_RANGE);
    if (r.status == ExprStatus::SYNTAX) SHOW_ERROR(SYNTAX);
    const uint64_t v = static_cast<uint64_t>(r.value);
    WR_VALUE(static_cast<int32_t>(static_cast<uint32_t>(v)), static_cast<int32_t>(static_cast<uint32_t>(v >> 32)),
             G.IMME, ByteOrder::LSB_FIRST, place);
    return true;
}

// The closing phase's evaluation of an expression with labels (local
// references from the place of `labels` labels defined): its value written
// at pos in size bytes in the order given, or its error reported at place.
void eval_into(const std::string& text, int32_t labels, int32_t pos, int32_t size, ByteOrder order,
               const SourcePlace& place) {
    labels_before_item = labels;
    const ExprResult r = EVAL_EXPRESSION(text, size == 8 ? 64 : 32, label_address);
    if (r.status == ExprStatus::UNKNOWN_NAME) {
        // As for a label term of a sum: the search's values, the name.
        CONSOLE() << "Error in calculation : " << std::setw(5) << G.LAB_IN << std::setw(5) << G.LIMES
                  << std::setw(5) << G.START << '\n';
        std::string padded = r.name.substr(0, LAB_LENG);
        padded.resize(LAB_LENG, ' ');
        int32_t high, middle, low;
        ST_INT3(padded, high, middle, low);
        SHOW_NOT_DEFINED(high, middle, low, LONG_NAME_ID(r.name.substr(0, NAME_LENG)), place, "Error in calculation: ");
        return;
    }
    if (r.status != ExprStatus::OK) {
        const char* what = r.status == ExprStatus::DIV_ZERO ? "division by zero"
                           : r.status == ExprStatus::SYNTAX ? "syntax error"
                                                            : "value out of range";
        CONSOLE() << "Error in calculation : " << what << " in " << text << '\n';
        G.ERROR = true;
        WRITE_DIAGNOSTIC(place, "error", std::string("Error in calculation: ") + what + " in " + text);
        return;
    }
    const uint64_t v = static_cast<uint64_t>(r.value);
    PATCH_VALUE(pos, static_cast<int32_t>(static_cast<uint32_t>(v)), static_cast<int32_t>(static_cast<uint32_t>(v >> 32)),
                size, order, place);
}

// The closing phase's evaluation of a LABEL_EXPRESSION entry (a data item).
void eval_label_expression(int32_t i) {
    eval_into(G.RECH_TEXT[static_cast<std::size_t>(G.RECH_VARM[i])], G.RECH_LONG[i], G.RECH_VAR[i], G.RECH_VARL[i],
              ByteOrder::LSB_FIRST, G.RECH_PLACE[i]);
}

// The closing phase's evaluation of an immediate with labels: its field
// lies where the shrinking of the label fields of its record before it
// has left it.
void eval_label_field(int32_t i) {
    const DeferredField& f = G.DEFERRED_FIELDS[static_cast<std::size_t>(G.RECH_VAR[i])];
    int32_t pos = G.INST_MEM[f.record] + f.offset;
    for (int32_t r = f.refs_before; r >= 1 && G.SOURCE_INS[r] == f.record; --r) pos -= 4 - G.SOURCE_SIZ[r];
    eval_into(f.text, f.labels, pos, f.size, ByteOrder::MSB_FIRST, f.place);
}

// The label of the label term at entry i when it is a local reference (and
// no label has its very name), -1 for none.
int32_t local_term_label(int32_t i) {
    const auto term = std::lower_bound(G.NUMBER_TERMS.begin(), G.NUMBER_TERMS.end(), i,
                                       [](const NumberTerm& t, int32_t entry) { return t.entry < entry; });
    if (term == G.NUMBER_TERMS.end() || term->entry != i) return -1;
    return local_label(PACKED_NAME(G.RECH_VAR[i], G.RECH_VARM[i], G.RECH_VARL[i], G.RECH_LONG[i]), term->labels);
}

}  // namespace

void DO_DATA(int row) {
    OPEN_RECORD();
    G.IMME = OPCODE_ROW(row).OP_IMM;
    G.MINUS_FLAG = (G.C == '-');
    G.DATA_TRENNER = true;
    G.LONG_ITEMS = true;  // a long string is taken from the source text
    do {
        if (whole_expression_item()) {
            G.MINUS_FLAG = false;
            continue;
        }
        G.TOKEN_CUT = false;
        GETST();
        if (G.ST.empty()) {
            if (G.MINUS_FLAG || G.C != '-') {
                SHOW_ERROR(SYNTAX);
            } else {
                G.MINUS_FLAG = true;
                GETST();
            }
        }
        if (G.ST.at(0) == '\'') {
            if (G.IMME == 1 && !G.MINUS_FLAG) {
                std::string_view chars = G.ST.view().substr(1, static_cast<std::size_t>(G.ST.size() - 2));
                if (G.TOKEN_CUT && G.TOKEN_PLACE.file == G.FILE_INDEX) {
                    // Longer than a token: the characters up to the closing quote.
                    const std::string_view text = G.INFI.text();
                    const std::size_t close = text.find('\'', G.TOKEN_POS + 1);
                    chars = text.substr(G.TOKEN_POS + 1, close == std::string_view::npos ? 0 : close - G.TOKEN_POS - 1);
                }
                EMIT_BYTES(chars.data(), chars.size());
            } else {
                SHOW_ERROR(E_CONST_EXPECTED);
            }
        } else if (G.C == '+' || G.C == '-') {
            record_expression();
        } else {
            const LongText token = G.ST;
            const SourcePlace place = G.TOKEN_PLACE;
            G.DEFER_LABELS = true;  // a constant defined by labels, LEN .EQU END-START
            GET_ZAHL();
            G.DEFER_LABELS = false;
            if (G.ZAHL_DEFERRED) {
                G.ZAHL_DEFERRED = false;
                std::string text = token.str();
                if (G.MINUS_FLAG) text.insert(text.begin(), '-');
                record_label_expression(std::move(text), place);
            } else if (G.KONSTANTE) {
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
    G.LONG_ITEMS = false;
    G.TOKEN_CUT = false;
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
            case LABEL_EXPRESSION:
                eval_label_expression(i);
                break;
            case LABEL_FIELD:
                eval_label_field(i);
                break;
            case ADD_LADR:
            case SUB_LADR:
                if (SUCH_LABEL(G.RECH_VAR[i], G.RECH_VARM[i], G.RECH_VARL[i], G.RECH_LONG[i])) {
                    const int32_t j = G.INST_ADR[G.LABEL_ADR[G.POINTER[G.LAB_IN]]];
                    G.SUM_I = entry == ADD_LADR ? add(G.SUM_I, j) : subtract(G.SUM_I, j);
                } else if (const int32_t e = local_term_label(i); e > 0) {
                    const int32_t j = G.INST_ADR[G.LABEL_ADR[e]];
                    G.SUM_I = entry == ADD_LADR ? add(G.SUM_I, j) : subtract(G.SUM_I, j);
                } else {
                    out << "Error in calculation : " << std::setw(5) << G.LAB_IN << std::setw(5)
                        << G.LIMES << std::setw(5) << G.START << '\n';
                    SHOW_NOT_DEFINED(G.RECH_VAR[i], G.RECH_VARM[i], G.RECH_VARL[i], G.RECH_LONG[i], G.RECH_PLACE[i],
                                     "Error in calculation: ");
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace velmot
