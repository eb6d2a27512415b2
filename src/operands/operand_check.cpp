#include "operands/operand_check.h"

#include "diagnostics/diagnostics.h"
#include "state/state.h"

namespace velmot {

namespace {

[[gnu::noinline]] void report_first_fault() {
    for (int n = 0; n < MAX_OPERANDS; ++n) {
        if ((G.OPERAND_FAULTS & (1u << n)) == 0) continue;
        const OperandFault& f = G.OPERAND_FAULT[n];
        SHOW_ERROR_AT_OPERAND(static_cast<ErrorNumber>(f.error), f.place, f.pos);
        break;
    }
    G.OPERAND_FAULTS = 0;
}

}  // namespace

void CHECK_OPERANDS() {
    if (G.OPERAND_FAULTS != 0) [[unlikely]]
        report_first_fault();
}

bool CONSTANT_FITS(OperandKind kind, int32_t value, int32_t element_size) {
    switch (kind) {
        case OperandKind::QUICK: return value >= -8 && value <= 7;
        case OperandKind::LENGTH: return value >= 1 && value <= 32;
        case OperandKind::OFFSET: return value >= 0 && value <= 7;
        case OperandKind::COUNT: {
            const int64_t bytes = static_cast<int64_t>(element_size) * (static_cast<int64_t>(value) - 1);
            return bytes >= 0 && bytes <= 15;
        }
        default: return true;
    }
}

}  // namespace velmot
