// The run sequence: banner, command line, reading pass, closing phase,
// image and listing files, summary.
#pragma once

#include <string>
#include <vector>

namespace velmot {

// Runs one assembly with the given arguments (without the program name) and
// returns the exit status: 0 success, 1 a failed run, 201 a full table, 202
// an image larger than the ROM (written all the same), else the error
// number of a failed file operation. When the console is standard output and
// an output of the run goes there too, the console text of the run goes to
// standard error instead.
int RUN(const std::vector<std::string>& args);

}  // namespace velmot
