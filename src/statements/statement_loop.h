// The statement loop of the reading pass: label definitions, the mnemonic
// search, the dispatch, statement records and .EQU constants.
#pragma once

#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

void STATEMENT_LOOP();

// Defines a constant as .EQU does, for -DNAME=VALUE: the name and the value
// folded to capitals (outside quotes). False, with the reason, for a name
// that does not begin with a letter, holds other characters than a name's
// or is longer than a name, is defined already, or a value that is empty or
// longer than a constant's value.
bool DEFINE_CONSTANT(std::string_view name, std::string_view value, std::string& why);

// Opens the statement record INSTRUC at MEM_POI.
inline void OPEN_RECORD() {
    G.INST_MEM[G.INSTRUC] = G.MEM_POI;
    if (G.LIST_FILE) SET_LIST_POI();
}
// Closes it: its length from MEM_POI, then the next record number.
inline void CLOSE_RECORD() {
    int32_t& first = G.INST_MEM[G.INSTRUC];  // checks INSTRUC as the length's index would
    G.INST_LENG[G.INSTRUC] = G.MEM_POI - first;
    ++G.INSTRUC;
}

}  // namespace velmot
