// Label references: the reserved displacement fields of label operands, and
// their resolution against the label table in the closing phase.
#pragma once

#include <string>
#include <string_view>

#include "state/state.h"

namespace velmot {

// A label written with a constant offset, TAB+4 or TAB-2*SIZE, gives its
// name (with a :D suffix kept) and the offset; any other text is the name
// itself with offset 0.
std::string LABEL_NAME(std::string_view text, int32_t& offset);

// Writes the displacement of a $ form at once, or records a label reference
// and reserves its four-byte field; place is where the label is written, and
// offset is added to the displacement to the label.
void WR_LAB(std::string_view stl, const SourcePlace& place, int32_t offset = 0);

// Closing phase: looks every reference up; reports undefined labels.
void RESOLVE_LABELS();

}  // namespace velmot
