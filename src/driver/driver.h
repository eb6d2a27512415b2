// The run sequence: banner, command line, reading pass, closing phase,
// image and listing files, summary.
#pragma once

#include <string>
#include <vector>

#include "state/state.h"
#include "velmot/velmot.h"

namespace velmot {

// The command line as settings: the first argument is the source file's
// name, whatever it looks like; the scan of the others ends at the first
// empty one.
CommandLine READ_COMMAND_LINE(const std::vector<std::string>& args);

// Runs one assembly and returns the exit status: 0 success, 1 a failed run,
// 201 a full table, 202 an image larger than the ROM (written all the same),
// else the error number of a failed file operation.
//
// Without sources in memory the sources are files and the outputs are written as
// files; when the console is standard output and an output of the run goes
// there too, the console text of the run goes to standard error instead.
// With sources in memory the run is one in memory (IN_MEMORY): the outputs
// and the diagnostics are left in the run state (COMMITTED_OUTPUTS,
// DIAGNOSTIC_RECORDS) until the next run.
struct MemorySources {
    std::string_view main_text;          // the text of the source (command.source)
    const SourceReader* read = nullptr;  // every other path
};
int RUN(const CommandLine& command, const MemorySources* memory);

// The command: RUN of the arguments (without the program name), on files.
int RUN(const std::vector<std::string>& args);

}  // namespace velmot
