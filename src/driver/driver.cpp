#include "driver/driver.h"

#include <iomanip>
#include <iostream>
#include <new>
#include <ostream>

#include "diagnostics/diagnostics.h"
#include "driver/info_options.h"
#include "labels/displacement.h"
#include "labels/label_refs.h"
#include "listing/listing.h"
#include "output/formats.h"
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

// The ROM size options and their sizes in kbytes.
struct SizeOption {
    const char* option;
    int32_t kbytes;
};
constexpr SizeOption SIZE_OPTIONS[] = {{"-0", 0},   {"-1", 1},     {"-2", 2},     {"-4", 4},
                                       {"-8", 8},   {"-16", 16},   {"-32", 32},   {"-64", 64},
                                       {"-128", 128}, {"-256", 256}, {"-512", 512}};

// The word width options and their widths in bits.
struct WidthOption {
    const char* option;
    int32_t bits;
};
constexpr WidthOption WIDTH_OPTIONS[] = {{"-w8", 8}, {"-w16", 16}, {"-w32", 32}};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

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
    bool size_known = false;
    for (const SizeOption& s : SIZE_OPTIONS) size_known = size_known || o.rom_kbytes == s.kbytes;
    if (!size_known) return "unknown ROM size of " + std::to_string(o.rom_kbytes) + " kbytes";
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

// Whether an output of the run (the image, the listing, the symbol file)
// goes to the program's standard output, before anything is written: the
// console text must not mix into it.
bool output_to_standard_output(const CommandLine& command) {
    if (command.source.empty()) return false;
    const Options& o = command.options;
    if (!unknown_setting(o).empty()) return false;
    bool image = false;
    for (const std::string& name : IMAGE_FILE_NAMES(image_name(o), o.lanes)) image = image || IS_STANDARD_OUTPUT(name);
    return image || (o.listing && IS_STANDARD_OUTPUT(command.source + ".LST")) ||
           (o.symbols && IS_STANDARD_OUTPUT(command.source + ".SYM"));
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
    G.FIRST_ARG = first;
    G.MAIN_NAME.assign(first);
    G.FILE_NAME = G.MAIN_NAME;
    if (!OPEN_SOURCE(G.INFI, G.FIRST_ARG)) {
        out << "%-I- Anything wrong with input-file !: " << first << '\n';
        WRITE_RUN_DIAGNOSTIC("error", first + ": " + G.INFI.open_error());
        out << "Sorry, but there was a bug ...\n";
        return 1;
    }
    G.INPUT_FILES.push_back({G.FIRST_ARG, G.INFI.dev(), G.INFI.ino()});
    G.SOURCE_NAMES.push_back(G.FIRST_ARG);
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

CommandLine READ_COMMAND_LINE(const std::vector<std::string>& args) {
    CommandLine command;
    if (args.empty()) return command;
    command.source = args[0];
    Options& o = command.options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty()) break;
        if (a[0] != '-') {
            o.image = a;
            continue;
        }
        // Every rule is tested, none excludes another.
        int fits = 0;
        auto rule = [&fits](bool f) {
            fits += f;
            return f;
        };
        // The value of an option written as two arguments ("-lanes 2"); an
        // empty one (which ends the scan) or none at all is missing.
        bool stop = false;
        auto value = [&](std::string& v, const char* what) {
            if (i + 1 < args.size() && !args[i + 1].empty()) {
                v = args[++i];
                return true;
            }
            command.errors.push_back("option '" + a + "' needs a value: " + what);
            stop = true;
            return false;
        };
        if (rule(a == "-list")) o.listing = true;
        if (rule(a == "-code")) o.listing_code = true;
        for (const ImageFormat& f : FORMATS)
            if (f.option != nullptr && rule(a == f.option)) o.format = static_cast<Format>(f.id);
        for (const SizeOption& s : SIZE_OPTIONS)
            if (rule(a == s.option)) o.rom_kbytes = s.kbytes;
        for (const WidthOption& w : WIDTH_OPTIONS)
            if (rule(a == w.option)) o.word_width = w.bits;
        if (rule(a == "-lanes")) {
            std::string v;
            if (value(v, "2 or 4")) {
                if (v == "2" || v == "4")
                    o.lanes = v[0] - '0';
                else
                    command.errors.push_back("option '-lanes " + v + "': the image is split into 2 or 4 byte lanes");
            }
        }
        if (rule(a == "-fill")) {
            std::string v;
            if (value(v, "two hexadecimal digits")) {
                if (v.size() == 2 && hex_digit(v[0]) >= 0 && hex_digit(v[1]) >= 0)
                    o.fill = hex_digit(v[0]) * 16 + hex_digit(v[1]);
                else
                    command.errors.push_back("option '-fill " + v +
                                             "': the fill byte is two hexadecimal digits, such as FF");
            }
        }
        if (rule(a == "-sym")) o.symbols = true;
        if (rule(a == "-k")) o.keep_going = true;
        if (rule(a.size() > 2 && a[1] == 'I')) o.include_dirs.push_back(a.substr(2));
        if (rule(a.size() > 2 && a[1] == 'D')) o.defines.push_back(a.substr(2));
        if (fits == 0) command.unrecognised.push_back(a);
        if (stop) break;
    }
    return command;
}

int RUN(const CommandLine& command, const MemorySources* memory) {
    RESET_RUN_STATE();
    const bool in_memory = memory != nullptr;
    if (in_memory) {
        G.IN_MEMORY = true;
        G.MAIN_TEXT = memory->main_text;
        G.READ_SOURCE = memory->read;
    }
    // Console text to standard error when an output goes to standard output,
    // decided before the banner.
    const bool console_moved = !in_memory && CONSOLE_IS_STANDARD_OUTPUT() && output_to_standard_output(command);
    if (console_moved) SET_CONSOLE(&std::cerr);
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
    CONSOLE().flush();
    if (console_moved) SET_CONSOLE(nullptr);
    return status;
}

int RUN(const std::vector<std::string>& args) { return RUN(READ_COMMAND_LINE(args), nullptr); }

}  // namespace velmot
