// Record addresses, alignment and the shrinking of label displacements.
#pragma once

namespace velmot {

// Closing phase: gives every record its address and writes every label
// displacement in its shortest form, pass after pass until nothing changes.
void OPTIMIZE_DISPLACEMENTS();

}  // namespace velmot
