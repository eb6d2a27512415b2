// Include files: .INCLUDE begins reading another source file on top of the
// one that names it (reader/source_stack.h), which goes on where it stopped
// when that file ends. Include files may include further files, up to
// MAX_INCLUDE_DEPTH one inside the other; a file that is being read already
// cannot be included again inside itself.
#pragma once

#include "reader/source_stack.h"

namespace velmot {

void DO_INCLUDE();  // class 40

}  // namespace velmot
