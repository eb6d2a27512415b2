// The statement loop of the reading pass: label definitions, the mnemonic
// search, the dispatch, statement records and .EQU constants.
#pragma once

namespace velmot {

void STATEMENT_LOOP();

// Opens the statement record INSTRUC at MEM_POI.
void OPEN_RECORD();
// Closes it: its length from MEM_POI, then the next record number.
void CLOSE_RECORD();

}  // namespace velmot
