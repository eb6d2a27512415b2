/*
 * Reports the operand fault noted during parsing, and checks constant operands against the range
 * of their kind.
 */
#include "operands/operand_check.h"

#include "diagnostics/diagnostics.h"
#include "state/state.h"

namespace velmot {

// The fault CHECK_OPERANDS found: reported once, at its operand's place.
void REPORT_OPERAND_FAULT() {
    SHOW_ERROR_AT_OPERAND(static_cast<ErrorNumber>(G.OPERAND_FAULT.error), G.OPERAND_FAULT.place);
    // Cleared so that a later CHECK_OPERANDS does not report it again.
    G.OPERAND_FAULT.error = 0;
}

bool CONSTANT_FITS(OperandKind kind, int32_t value, int32_t element_size) {
    switch (kind) {
        case OperandKind::QUICK: return value >= -8 && value <= 7;
        case OperandKind::LENGTH: return value >= 1 && value <= 32;
        case OperandKind::OFFSET: return value >= 0 && value <= 7;
        case OperandKind::COUNT: {
            // Worked in 64 bits, so the product cannot overflow: with size 4, count 4 gives 12 and
            // fits, count 5 gives 16 and does not.
            const int64_t bytes = static_cast<int64_t>(element_size) * (static_cast<int64_t>(value) - 1);
            return bytes >= 0 && bytes <= 15;
        }
        default: return true;
    }
}

}  // namespace velmot
