// The addressing-mode parser: general operands into operand descriptors.
#pragma once

#include "state/state.h"

namespace velmot {

// Reads a general operand into d, of the kind that d names (KIND); the
// first one of a statement that does not fit its kind is noted for
// CHECK_OPERANDS.
void PARSE_OPERAND(Operand& d);

// Reads operand n of the instruction (as written, counted from 0) into d, as
// the operand's kind in the instruction's row says.
inline void READ_OPERAND(Operand& d, int n) {
    d.KIND = G.OP_KINDS[n];
    PARSE_OPERAND(d);
}

// To the comma between two operands (mostly the character just read).
void NEXT_TO_COMMA();  // where it is not (out of line)
inline void NEXT() {
    if (G.C != ',') [[unlikely]]
        NEXT_TO_COMMA();
}

// Operand first into the source descriptor, a comma, operand first + 1 into
// the destination descriptor.
inline void GET_ADR(int first = 0) {
    READ_OPERAND(G.SRC, first);
    NEXT();
    READ_OPERAND(G.DEST, first + 1);
}

void GET_REG();    // a plain register into bits 11..13 of OP_PATTERN

}  // namespace velmot
