// The library's calls (include/velmot/velmot.h) on the run sequence: a run
// in memory collects the console text, the standard error text, the outputs
// and the diagnostics of the run state before the next call resets it.
#include <mutex>
#include <sstream>
#include <utility>

#include "driver/driver.h"
#include "driver/info_options.h"
#include "output/formats.h"
#include "output/make_rule.h"
#include "output/symbol_file.h"
#include "state/state.h"
#include "velmot/velmot.h"

namespace velmot {

namespace {

// The run state is one object: one run at a time.
std::mutex& run_lock() {
    static std::mutex lock;
    return lock;
}

// The console and standard error of a run in memory, put back however the
// run ends.
class StreamsCaptured {
public:
    StreamsCaptured() {
        SET_CONSOLE(&console);
        SET_DIAGNOSTICS(&errors);
    }
    ~StreamsCaptured() {
        SET_CONSOLE(nullptr);
        SET_DIAGNOSTICS(nullptr);
    }
    StreamsCaptured(const StreamsCaptured&) = delete;
    StreamsCaptured& operator=(const StreamsCaptured&) = delete;

    std::ostringstream console, errors;
};

// The formats of the interface are the rows of the format table.
static_assert(static_cast<int>(Format::mif) == FORMAT_MIF && static_cast<int>(Format::hex) == FORMAT_HEX_TEXT &&
              static_cast<int>(Format::bin) == FORMAT_BINARY && static_cast<int>(Format::ihex) == FORMAT_INTEL_HEX &&
              static_cast<int>(Format::srec) == FORMAT_SRECORDS && static_cast<int>(Format::coe) == FORMAT_COE &&
              static_cast<int>(Format::carray) == FORMAT_C_ARRAY && FORMAT_COUNT == 7);

// What an output of the run is, by its name.
std::string kind_of(const std::string& name) {
    for (const std::string& image : IMAGE_FILE_NAMES(G.MIF_FILE, G.LANES))
        if (name == image) return "image";
    if (G.LIST_FILE && name == G.OUTPUT_STEM + ".LST") return "listing";
    if (G.SYM_FILE && name == SYMBOL_FILE_NAME()) return "symbols";
    if (G.MAKE_RULE && name == MAKE_RULE_FILE_NAME()) return "make rule";
    return "other";
}

Severity severity_of(std::string_view kind) {
    if (kind == "warning") return Severity::warning;
    if (kind == "note") return Severity::note;
    return Severity::error;
}

}  // namespace

IncludeReader include_map(std::map<std::string, std::string> files) {
    return [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
        const auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    };
}

const Output* Result::file(std::string_view name) const {
    for (const Output& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

std::string Result::bytes_of(std::string_view kind) const {
    for (const Output& f : files)
        if (f.kind == kind) return f.bytes;
    return {};
}

Result assemble(const std::string& source_name, std::string_view source_text, const Options& options,
                const IncludeReader& includes) {
    const std::lock_guard<std::mutex> held(run_lock());
    Result result;
    {
        StreamsCaptured streams;
        const CommandLine command{source_name, options, {}, {}};
        const MemorySources sources{source_text, &includes};
        result.status = RUN(command, &sources);
        result.console = streams.console.str();
        result.errors = streams.errors.str();
    }
    result.success = result.status == 0;
    for (PendingOutput& p : G.COMMITTED_OUTPUTS) result.files.push_back({kind_of(p.name), p.name, std::move(p.text)});
    for (DiagnosticRecord& d : G.DIAGNOSTIC_RECORDS)
        result.diagnostics.push_back({std::move(d.file), d.line, d.column, severity_of(d.kind), std::move(d.text)});
    // The memory of the run is handed back now, not at the next call.
    RESET_RUN_STATE();
    return result;
}

const char* version() { return VERSION; }

CommandLine parse_command_line(const std::vector<std::string>& args) { return READ_COMMAND_LINE(args); }

int assemble_files(const CommandLine& command) {
    const std::lock_guard<std::mutex> held(run_lock());
    return RUN(command, nullptr);
}

}  // namespace velmot
