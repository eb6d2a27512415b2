// The run sequence: banner, command line, reading pass, closing phase,
// image and listing files, summary.
#pragma once

#include <string>
#include <vector>

namespace velmot {

// Runs one assembly with the given arguments (without the program name) and
// returns the exit status: 0 success, 1 a failed run.
int RUN(const std::vector<std::string>& args);

}  // namespace velmot
