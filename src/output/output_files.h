// The output files of a run (image, listing and any later file) are written
// together or not at all: each goes to a temporary file beside its target,
// and only when every output is complete are the temporaries renamed over
// their targets. A failure leaves every existing file as it was.
#pragma once

#include <string>

namespace velmot {

// Checks, before anything is written, that no output names an input file of
// the run (INPUT_FILES: the source and every include file) or another output.
// Writes one error line and returns false on a collision.
bool CHECK_OUTPUT_NAMES();

// Writes an output: to a temporary beside the target (the target of a
// symbolic link), or directly when the target exists and is not a regular
// file (a device, a FIFO). A failure stops the run with a message naming the
// file and the system's error.
void WRITE_OUTPUT_FILE(const std::string& name, const std::string& content);

// Renames every temporary over its target; a replaced file keeps its
// permission bits.
void COMMIT_OUTPUTS();

// Removes every temporary not yet committed.
void DISCARD_OUTPUTS();

}  // namespace velmot
