// The image writers: MIF, hex text, raw binary and Intel HEX. Each writes
// one image file of an ImageJob (output/formats.h).
#pragma once

#include "output/formats.h"

namespace velmot {

void WR_MIF(const ImageJob& job);
void WR_HEX_TEXT(const ImageJob& job);
void WR_BIN(const ImageJob& job);
void WR_IHEX(const ImageJob& job);

}  // namespace velmot
