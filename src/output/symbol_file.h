// The symbol file (option -sym): every label with its final address and every
// .EQU constant with its value, for scripts and simulators.
#pragma once

#include <string>

namespace velmot {

// The symbol file's name: the first argument with ".SYM" appended.
std::string SYMBOL_FILE_NAME();

// Writes the symbol file, one symbol a line ended by CR LF:
//   eight upper-case hexadecimal digits of the 32-bit value, a blank, the
//   kind (L a label, its address after the displacement passes; C a
//   constant, its value), a blank and the name,
// sorted by value as an unsigned number, then by name, then by kind. A
// constant whose value text is not an integer (a register name, a floating
// point number) is left out. Writes no console text.
void WR_SYMBOLS();

}  // namespace velmot
