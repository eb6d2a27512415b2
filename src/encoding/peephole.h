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

// The kinds of move a later instruction may be merged into.
enum class MoveKind { QUICK, NORMAL, FLOAT };  // MOVQi, MOVi, MOVF or MOVL

// Records a move after its bytes are written; parsed_dest_mode is the
// destination mode as parsed (before an index byte made it the base mode).
void RECORD_MOVE(MoveKind kind, int32_t parsed_dest_mode);

}  // namespace velmot
