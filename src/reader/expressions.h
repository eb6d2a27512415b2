// Constant expressions: number forms, character constants and .EQU
// constants joined by the operators of C, evaluated in two's complement of 32
// (or 64) bits, with parentheses for grouping. An expression holds no blank.
//
//   unary - ~ + !     * / %     + -     << >>     < <= > >=     == !=
//   &     ^     |     &&     ||
//
// from the most binding to the least; comparisons and logic give 1 or 0. A constant's value text may itself be
// an expression.
//
// The token reader splits at parentheses, which mostly mean addressing
// modes, and folds letters to capitals: an expression that holds a group, as
// in (A+3)*4, or a character constant, as in 'a'+1, is taken from the source
// text instead (READ_GROUP_EXPRESSION, EXTEND_EXPRESSION_TOKEN).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/state.h"

namespace velmot {

enum class ExprStatus {
    OK,
    SYNTAX,        // not an expression of this language
    DIV_ZERO,      // a division or remainder by zero
    UNKNOWN_NAME,  // a name that is no constant (name holds it)
    RANGE,         // a literal wider than the expression's bits
};

struct ExprResult {
    ExprStatus status = ExprStatus::OK;
    int64_t value = 0;
    std::string name;
};

// Whether a token is written as an expression rather than as one number or
// name: it holds an operator, not counting one sign in front.
bool IS_EXPRESSION(std::string_view text);

// The value of a name that is no constant (a label in the closing phase):
// true with the value, false when it has none.
using NameValue = bool (*)(std::string_view name, int64_t& value);

// Evaluates a constant expression in `bits` (32 or 64) bits; names that are
// no constant are given by labels, where it is not null.
ExprResult EVAL_EXPRESSION(std::string_view text, int bits, NameValue labels = nullptr);

// The extent of an expression in a source text, as a scan of its characters
// finds it (names are not looked up): from `from`, up to the first character
// that cannot continue it. `end` is npos where no expression begins at
// `from`, or where a group in it is an addressing mode, such as (R1) or (FP).
struct ExprExtent {
    std::size_t end = std::string_view::npos;
    bool group = false;       // it holds a parenthesised group
    bool character = false;   // it holds a character constant
    bool lone_group = false;  // it is one group and nothing else, as (A+3)
};
ExprExtent SCAN_EXPRESSION(std::string_view text, std::size_t from);

// With C an opening parenthesis, before the token is read: reads an
// expression that begins with that group and is more than the group alone,
// such as (A+3)*4 or ((2+3)*4), as the token in ST (with lone_group, where
// only a value can stand, a lone group too, such as (4)). False, with
// nothing read, for any other (an addressing mode such as (R0)).
bool READ_GROUP_EXPRESSION(bool lone_group = false);

// After GETST: where the token begins an expression that the reader's
// separators cut short, such as -(2+1)*2, 4*(1+2) or 'A'+1, ST becomes the
// whole expression as written (capitals outside quotes) and C what follows
// it. False, with nothing read, for any other token.
bool EXTEND_EXPRESSION_TOKEN_AT();  // the look at the source text
// Speed: the two cheap tests that come before it, for the callers that know
// which of the two can apply.
inline bool EXPRESSION_AT_GROUP() {  // C is "(": a group after an operator, a lone @ or nothing
    const int n = G.ST.size();
    if (n == 0) return true;
    switch (G.ST.data()[n - 1]) {
        case '+': case '-': case '*': case '/': case '%': case '<': case '>': case '&': case '^':
        case '|': case '~': case '@':
            return true;
        default:
            return false;
    }
}
inline bool EXPRESSION_WITH_QUOTE() { return G.TOKEN_QUOTE || G.ST.data()[0] == '\''; }
inline void EXTEND_EXPRESSION_TOKEN() {
    if (EXPRESSION_WITH_QUOTE() || (G.C == '(' && EXPRESSION_AT_GROUP())) EXTEND_EXPRESSION_TOKEN_AT();
}

// GETST for a token where a value stands: a group or a character constant
// in an expression is read with it.
void GETST_VALUE();

// A label with a constant offset, "TAB+4" or "TAB-2*SIZE": true with the
// label's name and the offset when text has that form and the offset, which
// may use + - * / % and unary operators, is a constant expression.
bool SPLIT_LABEL_OFFSET(std::string_view text, std::string& name, int32_t& offset);

}  // namespace velmot
