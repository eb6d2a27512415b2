// The one check of the general operands of an instruction against the kinds
// its row gives them, made after they are read and before the first byte of
// the instruction is written.
#pragma once

#include <cstdint>

#include "state/state.h"

namespace velmot {

// Reports the first general operand read in this statement, in the order
// written (which is the order their bytes follow the opcode), that does not
// fit its kind (KIND_FAULT, found as it was read): an immediate where its
// kind takes none is error 17, an odd register where its kind takes none is
// error 7, at the operand's place.
void REPORT_OPERAND_FAULT();  // the fault found (out of line)
inline void CHECK_OPERANDS() {
    if (G.OPERAND_FAULT.error != 0) [[unlikely]]
        REPORT_OPERAND_FAULT();
}

// Whether a constant operand fits its kind: QUICK -8..7, LENGTH 1..32,
// OFFSET 0..7, COUNT a block of 1 to 16 bytes of element_size bytes each.
bool CONSTANT_FITS(OperandKind kind, int32_t value, int32_t element_size = 1);

}  // namespace velmot
