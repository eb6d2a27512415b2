// Conditional assembly: .IF expr, .IFDEF name, .IFNDEF name, .ELSE, .ENDIF.
// The lines of a branch that is not assembled are read and passed over,
// whatever they hold, but for the conditional directives that begin a line,
// which keep the nesting.
#pragma once

namespace velmot {

void DO_IF(int row);
void DO_IFDEF(int row);
void DO_IFNDEF(int row);
void DO_ELSE(int row);
void DO_ENDIF(int row);

// An .IF whose file has ended (an include file) or that is still open at the
// end of the source is an error at its line. CHECK_ENDED_CONDITIONALS looks
// after a statement, END_CONDITIONALS at the end of the reading pass.
void CHECK_ENDED_CONDITIONALS();
void END_CONDITIONALS();

}  // namespace velmot
