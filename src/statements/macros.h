// Macros and repetitions: .MACRO NAME P1,P2,... up to .ENDM defines a macro,
// a statement NAME a,b expands it (\P1 in its body becomes the first
// argument's text, \@ a number of its own for each expansion), .EXITM ends
// an expansion early; .REPT count up to .ENDR repeats its lines. An
// expansion is read like an include file.
#pragma once

#include <string_view>

namespace velmot {

void DO_MACRO(int row);
void DO_ENDM(int row);
void DO_EXITM(int row);
void DO_REPT(int row);
void DO_ENDR(int row);

// The macro that a statement's first token names: its expansion is read
// next; false for a token that names none.
bool EXPAND_MACRO(std::string_view name);

}  // namespace velmot
