// Data directives and the deferred calculations of label expressions.
#pragma once

#include <cstdint>

namespace velmot {

constexpr uint8_t ADD_KONST = 10;
constexpr uint8_t SUB_KONST = 11;
constexpr uint8_t ADD_LADR = 12;
constexpr uint8_t SUB_LADR = 13;
constexpr uint8_t LABEL_EXPRESSION = 14;  // a whole expression with labels, evaluated at the end

void DO_DATA(int row);        // class 45: .BYTE, .WORD, .DOUBLE, .QUAD
void DO_FLOAT_DATA(int row);  // class 46: .FLOAT, .LONG
void EVAL_CALCULATIONS();     // closing phase, with the final addresses

}  // namespace velmot
