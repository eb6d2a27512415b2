// Label references: the reserved displacement fields of label operands, and
// their resolution against the label table in the closing phase.
#pragma once

#include <string_view>

#include "state/state.h"

namespace velmot {

// Writes the displacement of a $ form at once, or records a label reference
// and reserves its four-byte field; place is where the label is written.
void WR_LAB(std::string_view stl, const SourcePlace& place);

// Closing phase: looks every reference up; reports undefined labels.
void RESOLVE_LABELS();

}  // namespace velmot
