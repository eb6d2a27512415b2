#include "encoding/peephole.h"

#include "operands/emission.h"
#include "state/state.h"

namespace velmot {

// The merges themselves come with the optimiser; until then no merge applies
// and every encoder writes its instruction in full.
bool QUICK_MERGE(int32_t) { return false; }
bool TWO_BYTE_MERGE() { return false; }
void OPT_INT() { WR_ALL(); }
bool FLOAT_MERGE() { return false; }
bool CHECK_MERGE() { return false; }
bool MULDIV_MERGE() { return false; }

void RECORD_MOVE(int kind, int32_t parsed_dest_mode) {
    const bool reg_dest = G.OPTIMAL && parsed_dest_mode >= 0 && parsed_dest_mode <= 7;
    G.MOV_SHORT = kind == 0 && reg_dest;
    G.MOV_NORM = kind == 1 && reg_dest;
    G.MOV_FLOAT = kind == 2 && reg_dest;
    G.MOV_DEST = G.MODUS - 64;
    G.MOV_IMME = G.IMME;
}

}  // namespace velmot
