// Include files: .INCLUDE switches the reader to another source file, and the
// end of that file switches back to the main file.
#pragma once

namespace velmot {

void DO_INCLUDE();    // class 40
void END_INCLUDE();   // the include file has ended: back to the main file
void CLOSE_SOURCES(); // end of the reading pass

}  // namespace velmot
