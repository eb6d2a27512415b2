// Directives other than data definitions and include files.
#pragma once

#include <cstdint>

namespace velmot {

void DO_EXTERNA();       // class 41
void DO_ALIGN();         // class 44: .ALIGN n[,fill]
void DO_SPACE();         // .SPACE n[,fill]: n bytes of fill (0 by default)
void DO_BLOCK(int32_t unit);  // .BLKB, .BLKW, .BLKD n: n units of 1, 2 or 4 bytes of 0
void DO_ASCII();         // class 50
void DO_IGNORED_LINE();  // class 53

}  // namespace velmot
