/*
 * Runs the assembler inside the test process, catching its console text in a string and keeping
 * its files in a scratch directory. assemble writes prog.s, moves into that directory, calls RUN,
 * then restores the console and the working directory; run_until_stop catches the console for one
 * function that may throw RunStop. The console, the state G and the working directory belong to
 * the whole process, so two threads must not use these helpers at once.
 */
#include "test_support.h"

#include <atomic>
#include <unistd.h>

#include "../../file_size_cap.h"

namespace velmot::testing {

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    // The process id separates test programs running side by side, the counter the directories
    // within one program.
    dir_ = std::filesystem::temp_directory_path() /
           ("velmot_unit_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Process ids are reused, so a directory of this name may be left from an earlier run.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports a failure without throwing, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& text) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
}

std::string ScratchDir::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

RunResult assemble(const ScratchDir& dir, const std::string& source,
                   const std::vector<std::string>& options) {
    dir.write("prog.s", source);
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path(""));
    std::ostringstream console;
    SET_CONSOLE(&console);
    std::vector<std::string> args{"prog.s"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult r;
    r.status = RUN(args);
    // Detached before the local stream it points to is destroyed.
    SET_CONSOLE(nullptr);
    std::filesystem::current_path(cwd);
    r.console = console.str();
    return r;
}

int run_until_stop(const std::function<void()>& f, std::string& console) {
    std::ostringstream out;
    SET_CONSOLE(&out);
    int status = -1;
    try {
        f();
    } catch (const RunStop& stop) {
        status = stop.status;
    }
    SET_CONSOLE(nullptr);
    console = out.str();
    return status;
}

void load_source(const std::string& text) {
    RESET_RUN_STATE();
    G.INFI.assign(text);
    G.MAIN_NAME.assign("prog.s");
    G.FILE_NAME = G.MAIN_NAME;
}

}  // namespace velmot::testing
