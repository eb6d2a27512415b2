// Directives other than data definitions and include files.
#pragma once

namespace velmot {

void DO_EXTERNA();       // class 41
void DO_ALIGN();         // class 44
void DO_ASCII();         // class 50
void DO_IGNORED_LINE();  // class 53

}  // namespace velmot
