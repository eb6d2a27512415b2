// Peephole optimisation: merges an instruction into the move just before it.
// Every merge step returns true when it has produced the whole statement.
#pragma once

#include <cstdint>

namespace velmot {

bool QUICK_MERGE(int32_t kept_disp1_s);  // classes 0 and 22 (kept value for SUB)
bool TWO_BYTE_MERGE();                   // classes 0, 22, 23
void OPT_INT();                          // classes 13, 21: three-byte merge, else WR_ALL
bool FLOAT_MERGE();                      // classes 14, 15, 24, 25
bool CHECK_MERGE();                      // class 8
bool MULDIV_MERGE();                     // class 33

// Records a move after its bytes are written: kind 0 MOVQ, 1 MOVi, 2 MOVF/MOVL;
// parsed_dest_mode is the destination mode as parsed.
void RECORD_MOVE(int kind, int32_t parsed_dest_mode);

}  // namespace velmot
