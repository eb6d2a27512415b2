#include "driver/driver.h"

#include <sys/stat.h>

#include <iomanip>
#include <iostream>
#include <new>
#include <ostream>
#include <sstream>

#include "diagnostics/diagnostics.h"
#include "driver/info_options.h"
#include "driver/option_table.h"
#include "labels/displacement.h"
#include "labels/label_refs.h"
#include "listing/listing.h"
#include "output/formats.h"
#include "output/make_rule.h"
#include "output/output_files.h"
#include "output/symbol_file.h"
#include "reader/include_files.h"
#include "state/state.h"
#include "statements/data_directives.h"
#include "statements/statement_loop.h"

namespace velmot {

namespace {

// An image larger than the ROM is written in full, and the run ends with
// this status.
constexpr int ROM_TOO_SMALL_STATUS = 202;

// The run settings from the arguments; an option that fits no rule is
// reported on standard error and ignored. False after an option that cannot
// be used (a -D option that defines no constant, a value that -lanes or
// -fill does not take, a word width the format has not), which is reported
// on standard error.
bool scan_options(const std::vector<std::string>& args) {
    Options o = READ_OPTIONS(args);
    for (const std::string& a : o.unknown)
        DIAGNOSTICS() << "velmot: warning: option '" << a << "' not recognised, ignored\n";
    for (const std::string& e : o.errors) DIAGNOSTICS() << "velmot: error: " << e << '\n';
    if (!o.errors.empty()) return false;
    G.OUTFORM = o.outform;
    G.MIF_FILE = IMAGE_NAME(o);
    G.MAKE_RULE = o.make_rule;
    G.ROM_SIZE = o.rom_kbytes * 1024;
    G.LANES = o.lanes;
    G.FILL_BYTE = o.fill;
    G.WORD_WIDTH = o.width;
    G.LIST_FILE = o.list;
    G.LIST_CODE = o.code;
    G.SYM_FILE = o.sym;
    G.KEEP_GOING = o.keep_going;
    G.INCLUDE_DIRS = std::move(o.include_dirs);
    // The constants of -D, as if defined by .EQU before the first line.
    for (const std::string& d : o.defines) {
        const std::size_t equals = d.find('=');
        const std::string name = d.substr(0, equals);
        const std::string value = equals == std::string::npos ? "1" : d.substr(equals + 1);
        std::string why;
        if (!DEFINE_CONSTANT(name, value, why)) {
            DIAGNOSTICS() << "velmot: error: option '-D" << d << "': " << why << '\n';
            return false;
        }
    }
    return true;
}

// The name the listing and the symbol file are named after.
std::string output_stem(const std::string& first) { return first == "-" ? "stdin" : first; }

// Whether an output of the run (the image, the listing, the symbol file)
// goes to the program's standard output, before anything is written: the
// console text must not mix into it.
bool output_to_standard_output(const std::vector<std::string>& args, const Options& o) {
    if (args.empty() || args[0].empty()) return false;
    const std::string image_name = IMAGE_NAME(o);
    bool image = image_name == STANDARD_OUTPUT_NAME;
    for (const std::string& name : IMAGE_FILE_NAMES(image_name, o.lanes)) image = image || IS_STANDARD_OUTPUT(name);
    const std::string stem = output_stem(args[0]);
    return image || (o.list && IS_STANDARD_OUTPUT(stem + ".LST")) || (o.sym && IS_STANDARD_OUTPUT(stem + ".SYM")) ||
           (o.make_rule && IS_STANDARD_OUTPUT(image_name + ".d"));
}

// True when the records have their addresses (the displacements were
// optimised), whether or not an error followed.
bool closing_phase(std::ostream& out) {
    out << '\r' << std::setw(6) << G.LINE_NR << '\n';
    RESOLVE_LABELS();
    if (G.ERROR) return false;
    OPTIMIZE_DISPLACEMENTS();
    if (G.ERROR) return true;
    EVAL_CALCULATIONS();
    return true;
}

// -k with a listing: a failed run writes its listing all the same, each
// error line under its statement, through the same all-or-nothing outputs;
// no image, no symbol file, nothing more on the console.
void write_failed_listing(bool addressed) {
    if (!G.KEEP_GOING || !G.LIST_FILE) return;
    if (!addressed) RECORD_ADDRESSES();
    if (!CHECK_OUTPUT_NAMES(false)) return;
    WR_LIST(false);
    COMMIT_OUTPUTS();
}

// The image, the listing and the summary; false when an output name is
// refused before anything is written.
bool write_files(std::ostream& out) {
    if (!CHECK_OUTPUT_NAMES()) return false;
    WRITE_IMAGE();
    if (G.LIST_FILE) WR_LIST(true);
    if (G.SYM_FILE) WR_SYMBOLS();
    if (G.MAKE_RULE) WR_MAKE_RULE();
    COMMIT_OUTPUTS();
    out << ' ' << G.INST_ADR[G.INSTRUC + 1] << " bytes , " << G.OP_NUM << " opcodes , " << G.KONSTS
        << " consts.\n";
    return true;
}

int run_assembly(const std::vector<std::string>& args) {
    std::ostream& out = CONSOLE();
    out << " NS32K Assembler V1.2 27.5.2016 QX\n";
    const std::string first = args.empty() ? std::string() : args[0];
    if (first.empty()) {
        write_usage(out);
        return 1;
    }
    // "-" is standard input, named "<stdin>" in messages.
    G.FIRST_ARG = first;
    G.STDIN_SOURCE = first == "-";
    const std::string name = G.STDIN_SOURCE ? "<stdin>" : first;
    G.OUTPUT_STEM = output_stem(first);
    G.MAIN_NAME.assign(name);
    G.FILE_NAME = G.MAIN_NAME;
    if (!(G.STDIN_SOURCE ? G.INFI.open_standard_input() : G.INFI.open(G.FIRST_ARG))) {
        out << "%-I- Anything wrong with input-file !: " << first << '\n';
        DIAGNOSTICS() << "velmot: error: " << name << ": " << G.INFI.open_error() << '\n';
        out << "Sorry, but there was a bug ...\n";
        return 1;
    }
    // Standard input is an input file of the run only where it is a file: a
    // terminal or a pipe may well be standard output too.
    struct stat in;
    const bool regular = !G.STDIN_SOURCE || (::fstat(0, &in) == 0 && S_ISREG(in.st_mode));
    G.INPUT_FILES.push_back({name, regular ? G.INFI.dev() : 0, regular ? G.INFI.ino() : 0});
    G.SOURCE_NAMES.push_back(name);
    if (!scan_options(args)) {
        out << "Sorry, but there was a bug ...\n";
        return 1;
    }
    if (G.KEEP_GOING) HOLD_DIAGNOSTICS();
    out << "       lines processed." << std::flush;

    STATEMENT_LOOP();
    CLOSE_SOURCES();
    bool addressed = false;
    if (!G.ERROR) {
        addressed = closing_phase(out);
    } else if (G.KEEP_GOING && !G.ERRORS_CUT) {
        // -k: the undefined labels are reported too.
        out << '\r' << std::setw(6) << G.LINE_NR << '\n';
        RESOLVE_LABELS();
    }
    if (!G.ERROR && write_files(out)) return G.ROM_OVERFLOW ? ROM_TOO_SMALL_STATUS : 0;
    if (G.ERROR) write_failed_listing(addressed);
    out << "Sorry, but there was a bug ...\n";
    return 1;
}

}  // namespace

int RUN(const std::vector<std::string>& args) {
    RESET_RUN_STATE();
    // Decided before the banner: the console text goes to standard error
    // when an output goes to standard output, and with -q it is held back
    // and written only when the run fails, so that nothing of a failed run
    // is lost.
    const Options early = args.empty() || args[0].empty() ? Options{} : READ_OPTIONS(args);
    const bool console_moved = CONSOLE_IS_STANDARD_OUTPUT() && output_to_standard_output(args, early);
    if (console_moved) SET_CONSOLE(&std::cerr);
    std::ostream* const console = CONSOLE_IS_STANDARD_OUTPUT() ? nullptr : &CONSOLE();
    std::ostringstream held;
    if (early.quiet) SET_CONSOLE(&held);
    int status = 1;
    try {
        status = run_assembly(args);
    } catch (const RunStop& stop) {
        status = stop.status;
    } catch (const std::bad_alloc&) {
        CONSOLE() << "\nError : out of memory\n";
        status = 1;
    }
    RELEASE_DIAGNOSTICS();
    DISCARD_OUTPUTS();
    CLOSE_SOURCES();
    if (early.quiet) {
        SET_CONSOLE(console);
        if (status != 0) CONSOLE() << held.str();
    }
    CONSOLE().flush();
    if (console_moved) SET_CONSOLE(nullptr);
    return status;
}

}  // namespace velmot
