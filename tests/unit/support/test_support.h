// Helpers for unit tests: run a source text through the assembler in this
// process and look at the console output and the run state.
#pragma once

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "state/state.h"

namespace velmot::testing {

// A scratch directory per test; the assembler's output files land in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

private:
    std::filesystem::path dir_;
};

struct RunResult {
    int status = 0;
    std::string console;
};

// Writes the source as prog.s into the scratch directory and assembles it
// with the given further arguments (output names are relative to the directory).
RunResult assemble(const ScratchDir& dir, const std::string& source,
                   const std::vector<std::string>& options = {});

// Runs f, which must stop the run early; returns the exit status it stops
// with (-1 when it does not stop) and leaves the console text in console.
int run_until_stop(const std::function<void()>& f, std::string& console);

// Loads a source text as the current input with the reader's initial state.
void load_source(const std::string& text);

}  // namespace velmot::testing
