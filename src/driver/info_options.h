// The usage text and the two options that only inform: --help and --version.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velmot {

// The version of the program, as the build defines it.
extern const char* const VERSION;

// The usage text, eleven lines; a run without a source file name prints it.
void write_usage(std::ostream& out);

// With exactly one argument, "--help" or "--version", writes the usage text
// (with a line for these two options) or "velmot VERSION" to the console and
// returns true. Any other command line is a run and gives false: the first
// argument is then the source file name, whatever it looks like.
bool INFO_OPTION(const std::vector<std::string>& args);

}  // namespace velmot
