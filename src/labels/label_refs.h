// Label references: the reserved displacement fields of label operands, and
// their resolution against the label table in the closing phase.
#pragma once

#include <string_view>

namespace velmot {

// Writes the displacement of a $ form at once, or records a label reference
// and reserves its four-byte field.
void WR_LAB(std::string_view stl);

// Closing phase: looks every reference up; reports undefined labels.
void RESOLVE_LABELS();

}  // namespace velmot
