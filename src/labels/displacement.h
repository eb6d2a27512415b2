// Record addresses, alignment and the shrinking of label displacements.
#pragma once

namespace velmot {

// Closing phase: gives every record its address and writes every label
// displacement in its shortest form, pass after pass until nothing changes.
void OPTIMIZE_DISPLACEMENTS();

// For the listing of a run that failed before OPTIMIZE_DISPLACEMENTS: gives
// every record its address, alignment included, with its label
// displacements as reserved (four bytes), and ends the records as
// OPTIMIZE_DISPLACEMENTS does; writes nothing on the console.
void RECORD_ADDRESSES();

}  // namespace velmot
