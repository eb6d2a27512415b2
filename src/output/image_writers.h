// The image writers: hex text, MIF, raw binary and Intel HEX.
#pragma once

#include <cstdint>
#include <string>

namespace velmot {

// Writes the content to the named file; a failed operation stops the run
// with a message naming the file and the system's error.
void WRITE_WHOLE_FILE(const std::string& name, const std::string& content);

void WR_FILES();  // OUTFORM 0 (MIF) and 1 (hex text)
void WR_BIN();    // OUTFORM 2
void WR_IHEX();   // OUTFORM 3

}  // namespace velmot
