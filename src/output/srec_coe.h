// Two more image formats: Motorola S-records and the Xilinx COE file.
#pragma once

#include "output/formats.h"

namespace velmot {

// Motorola S-records. An S0 header holding the source name, data
// records of 32 bytes (S1 with 16-bit addresses while the file's bytes end at
// 64 kbytes, S2 with 24-bit addresses up to 16 Mbytes, S3 beyond), and the
// matching end record S9, S8 or S7 with the start address 0. The bytes are
// the binary image's: gaps and the fill up to the ROM size are FF (or the
// fill byte of -fill); with size 0 only the image's own bytes are written.
void WR_SREC(const ImageJob& job);

// A Xilinx COE file of radix 16, one 32-bit word per entry in the
// word order of the hex text image, gaps and fill 00 (or the fill byte of
// -fill), filled up to the ROM size; with size 0 the image's words alone (at
// least one word).
void WR_COE(const ImageJob& job);

}  // namespace velmot
