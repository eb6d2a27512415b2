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

// The image file name: the one given, else the format's default name.
std::string image_name(const Options& o) {
    if (!o.image.empty()) return o.image;
    return FORMAT(static_cast<int32_t>(o.format)).default_name;
}

// The settings that the command line gives no others of, but the library
// may be handed: the first that the run cannot take, else empty.
std::string unknown_setting(const Options& o) {
    const int format = static_cast<int>(o.format);
    if (format < 0 || format >= FORMAT_COUNT) return "unknown image format " + std::to_string(format);
    if (!IS_ROM_KBYTES(o.rom_kbytes)) return "unknown ROM size of " + std::to_string(o.rom_kbytes) + " kbytes";
    if (o.lanes != 1 && !IS_LANE_COUNT(o.lanes)) return "an image is split into 2 or 4 byte lanes, not " + std::to_string(o.lanes);
    if (o.fill < -1 || o.fill > 255) return "fill byte " + std::to_string(o.fill) + " outside 0..255";
    if (!IS_WORD_WIDTH(o.word_width)) return "unknown word width of " + std::to_string(o.word_width) + " bits";
    return {};
}

// The settings that cannot be used together: a word width other than the
// default needs a format that has words. Empty when they can.
std::string settings_in_conflict(const Options& o) {
    const ImageFormat& format = FORMAT(static_cast<int32_t>(o.format));
    if (o.word_width == 32 || format.word_widths) return {};
    std::string formats;
    for (const ImageFormat& f : FORMATS) {
        if (!f.word_widths) continue;
        if (!formats.empty()) formats += " and ";
        formats += f.option != nullptr ? f.option : "the default hex text";
    }
    return std::string("option '-w").append(std::to_string(o.word_width)).append("': the ").append(format.option)
        .append(" image has no word width; -w8 and -w16 are for ").append(formats);
}

// The run settings from the command line; an option that fits no rule is
// reported on standard error and ignored. False after an option that cannot
// be used (a -D option that defines no constant, a value that -lanes or
// -fill does not take, a word width the format has not), or settings the run
// cannot take, which are reported on standard error.
bool scan_options(const CommandLine& command) {
    for (const std::string& a : command.unrecognised)
        WRITE_RUN_DIAGNOSTIC("warning", "option '" + a + "' not recognised, ignored");
    for (const std::string& e : command.errors) WRITE_RUN_DIAGNOSTIC("error", e);
    const Options& o = command.options;
    std::string why = unknown_setting(o);
    if (why.empty()) why = settings_in_conflict(o);
    if (!why.empty()) WRITE_RUN_DIAGNOSTIC("error", why);
    if (!command.errors.empty() || !why.empty()) return false;
    G.OUTFORM = static_cast<int32_t>(o.format);
    G.MIF_FILE = image_name(o);
    G.MAKE_RULE = o.make_rule;
    G.ROM_SIZE = o.rom_kbytes * 1024;
    G.LANES = o.lanes;
    G.FILL_BYTE = static_cast<int16_t>(o.fill);
    G.WORD_WIDTH = o.word_width;
    G.LIST_FILE = o.listing;
    G.LIST_CODE = o.listing_code;
    G.SYM_FILE = o.symbols;
    G.KEEP_GOING = o.keep_going;
    G.INCLUDE_DIRS = o.include_dirs;
    // The constants of -D, as if defined by .EQU before the first line.
    for (const std::string& d : o.defines) {
        const std::size_t equals = d.find('=');
        const std::string name = d.substr(0, equals);
        const std::string value = equals == std::string::npos ? "1" : d.substr(equals + 1);
        std::string why;
        if (!DEFINE_CONSTANT(name, value, why)) {
            WRITE_RUN_DIAGNOSTIC("error", "option '-D" + d + "': " + why);
            return false;
        }
    }
    return true;
}

// The name the listing and the symbol file are named after: "stdin" for
// standard input.
std::string output_stem(const std::string& first) { return first == "-" && !G.IN_MEMORY ? "stdin" : first; }

// Whether an output of the run (the image, the listing, the symbol file)
// goes to the program's standard output, before anything is written: the
// console text must not mix into it.
bool output_to_standard_output(const CommandLine& command) {
    if (command.source.empty()) return false;
    const Options& o = command.options;
    if (!unknown_setting(o).empty()) return false;
    const std::string name = image_name(o);
    bool image = name == STANDARD_OUTPUT_NAME;
    for (const std::string& lane : IMAGE_FILE_NAMES(name, o.lanes)) image = image || IS_STANDARD_OUTPUT(lane);
    const std::string stem = output_stem(command.source);
    return image || (o.listing && IS_STANDARD_OUTPUT(stem + ".LST")) || (o.symbols && IS_STANDARD_OUTPUT(stem + ".SYM")) ||
           (o.make_rule && IS_STANDARD_OUTPUT(name + ".d"));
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

int run_assembly(const CommandLine& command) {
    std::ostream& out = CONSOLE();
    out << " NS32K Assembler V1.2 27.5.2016 QX\n";
    const std::string& first = command.source;
    if (first.empty()) {
        write_usage(out);
        return 1;
    }
    // For the command, "-" is standard input, named "<stdin>" in messages.
    G.FIRST_ARG = first;
    G.STDIN_SOURCE = first == "-" && !G.IN_MEMORY;
    const std::string name = G.STDIN_SOURCE ? "<stdin>" : first;
    G.OUTPUT_STEM = output_stem(first);
    G.MAIN_NAME.assign(name);
    G.FILE_NAME = G.MAIN_NAME;
    if (!(G.STDIN_SOURCE ? G.INFI.open_standard_input() : OPEN_SOURCE(G.INFI, G.FIRST_ARG))) {
        out << "%-I- Anything wrong with input-file !: " << first << '\n';
        WRITE_RUN_DIAGNOSTIC("error", name + ": " + G.INFI.open_error());
        out << "Sorry, but there was a bug ...\n";
        return 1;
    }
    // Standard input is an input file of the run only where it is a file: a
    // terminal or a pipe may well be standard output too.
    struct stat in;
    const bool regular = !G.STDIN_SOURCE || (::fstat(0, &in) == 0 && S_ISREG(in.st_mode));
    G.INPUT_FILES.push_back({name, regular ? G.INFI.dev() : 0, regular ? G.INFI.ino() : 0});
    G.SOURCE_NAMES.push_back(name);
    if (!scan_options(command)) {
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

CommandLine READ_COMMAND_LINE(const std::vector<std::string>& args) { return READ_OPTIONS(args); }

int RUN(const CommandLine& command, const MemorySources* memory) {
    RESET_RUN_STATE();
    const bool in_memory = memory != nullptr;
    if (in_memory) {
        G.IN_MEMORY = true;
        G.MAIN_TEXT = memory->main_text;
        G.READ_SOURCE = memory->read;
    }
    // Decided before the banner: the console text goes to standard error
    // when an output goes to standard output, and with -q it is held back
    // and written only when the run fails, so that nothing of a failed run
    // is lost.
    const bool console_moved = !in_memory && CONSOLE_IS_STANDARD_OUTPUT() && output_to_standard_output(command);
    if (console_moved) SET_CONSOLE(&std::cerr);
    const bool quiet = command.options.quiet;
    std::ostream* const console = CONSOLE_IS_STANDARD_OUTPUT() ? nullptr : &CONSOLE();
    std::ostringstream held;
    if (quiet) SET_CONSOLE(&held);
    int status = 1;
    try {
        status = run_assembly(command);
    } catch (const RunStop& stop) {
        status = stop.status;
    } catch (const std::bad_alloc&) {
        CONSOLE() << "\nError : out of memory\n";
        status = 1;
    }
    RELEASE_DIAGNOSTICS();
    DISCARD_OUTPUTS();
    CLOSE_SOURCES();
    if (quiet) {
        SET_CONSOLE(console);
        if (status != 0) CONSOLE() << held.str();
    }
    CONSOLE().flush();
    if (console_moved) SET_CONSOLE(nullptr);
    return status;
}

int RUN(const std::vector<std::string>& args) { return RUN(READ_COMMAND_LINE(args), nullptr); }

}  // namespace velmot
