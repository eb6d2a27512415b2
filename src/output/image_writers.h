// The image writers: hex text, MIF, raw binary and Intel HEX.
#pragma once

#include <cstdint>
#include <string>

namespace velmot {

void WR_FILES();  // OUTFORM 0 (MIF) and 1 (hex text)
void WR_BIN();    // OUTFORM 2
void WR_IHEX();   // OUTFORM 3

}  // namespace velmot
