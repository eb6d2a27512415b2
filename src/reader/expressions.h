// Constant expressions: number forms and .EQU constants joined by the
// operators of C, evaluated in two's complement of 32 (or 64) bits. There are
// no parentheses, since they mean addressing modes, and an expression holds
// no blank: the token reader delivers it as one token.
//
//   unary - ~ +     * / %     + -     << >>     &     ^     |
//
// from the most binding to the least. A constant's value text may itself be
// an expression.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmot {

enum class ExprStatus {
    OK,
    SYNTAX,        // not an expression of this language
    DIV_ZERO,      // a division or remainder by zero
    UNKNOWN_NAME,  // a name that is no constant (name holds it)
};

struct ExprResult {
    ExprStatus status = ExprStatus::OK;
    int64_t value = 0;
    std::string name;
};

// Whether a token is written as an expression rather than as one number or
// name: it holds an operator, not counting one sign in front.
bool IS_EXPRESSION(std::string_view text);

// Evaluates a constant expression in `bits` (32 or 64) bits.
ExprResult EVAL_EXPRESSION(std::string_view text, int bits);

// A label with a constant offset, "TAB+4" or "TAB-2*SIZE": true with the
// label's name and the offset when text has that form and the offset, which
// may use + - * / % and unary operators, is a constant expression.
bool SPLIT_LABEL_OFFSET(std::string_view text, std::string& name, int32_t& offset);

}  // namespace velmot
