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

// Branch folding at a BR whose own target is reference own: references
// lowest..own - 1 that name one of the labels bottom..top, which stand on the
// BR, are to name that target. They are changed at the start of the closing
// phase, in the order of the BRs, when every reference written 1B or 1F
// names its label (a label of that very name may follow it).
void FOLD_INTO_BRANCH(int32_t own, int32_t lowest, int32_t top, int32_t bottom);

// Closing phase: settles the references written as numbers, folds the
// branches, looks every reference up; reports undefined labels and numbers
// that name more than one label.
void RESOLVE_LABELS();

}  // namespace velmot
