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

// The settings of the arguments after the source file name, as read.
struct Options {
    int32_t outform = FORMAT_HEX_TEXT;
    std::string image;  // the last image file name given, empty for none
    int32_t rom_kbytes = 1;
    bool list = false, code = false, sym = false, keep_going = false;
    int32_t lanes = 1;
    int16_t fill = -1;   // -1: the format's filler
    int32_t width = 32;
    const char* width_option = "-w32";
    std::vector<std::string> include_dirs;
    std::vector<std::string> defines;  // -DNAME or -DNAME=VALUE, without the -D
    std::vector<std::string> unknown;  // the options that fit no rule, in order
    std::vector<std::string> errors;   // options that cannot be used, in order
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

Options read_options(const std::vector<std::string>& args) {
    Options o;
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
            o.errors.push_back("option '" + a + "' needs a value: " + what);
            stop = true;
            return false;
        };
        if (rule(a == "-list")) o.list = true;
        if (rule(a == "-code")) o.code = true;
        for (const ImageFormat& f : FORMATS)
            if (f.option != nullptr && rule(a == f.option)) o.outform = f.id;
        for (const SizeOption& s : SIZE_OPTIONS)
            if (rule(a == s.option)) o.rom_kbytes = s.kbytes;
        for (const WidthOption& w : WIDTH_OPTIONS)
            if (rule(a == w.option)) o.width = w.bits, o.width_option = w.option;
        if (rule(a == "-lanes")) {
            std::string v;
            if (value(v, "2 or 4")) {
                if (v == "2" || v == "4")
                    o.lanes = v[0] - '0';
                else
                    o.errors.push_back("option '-lanes " + v + "': the image is split into 2 or 4 byte lanes");
            }
        }
        if (rule(a == "-fill")) {
            std::string v;
            if (value(v, "two hexadecimal digits")) {
                if (v.size() == 2 && hex_digit(v[0]) >= 0 && hex_digit(v[1]) >= 0)
                    o.fill = static_cast<int16_t>(hex_digit(v[0]) * 16 + hex_digit(v[1]));
                else
                    o.errors.push_back("option '-fill " + v + "': the fill byte is two hexadecimal digits, such as FF");
            }
        }
        if (rule(a == "-sym")) o.sym = true;
        if (rule(a == "-k")) o.keep_going = true;
        if (rule(a.size() > 2 && a[1] == 'I')) o.include_dirs.push_back(a.substr(2));
        if (rule(a.size() > 2 && a[1] == 'D')) o.defines.push_back(a.substr(2));
        if (fits == 0) o.unknown.push_back(a);
        if (stop) break;
    }
    // A word width other than the default needs a format that has words.
    const ImageFormat& format = FORMAT(o.outform);
    if (o.width != 32 && !format.word_widths) {
        std::string formats;
        for (const ImageFormat& f : FORMATS) {
            if (!f.word_widths) continue;
            if (!formats.empty()) formats += " and ";
            formats += f.option != nullptr ? f.option : "the default hex text";
        }
        o.errors.push_back(std::string("option '") + o.width_option + "': the " + format.option +
                           " image has no word width; -w8 and -w16 are for " + formats);
    }
    return o;
}

// The image file name: the one given, else the format's default name.
std::string image_name(const Options& o) {
    if (!o.image.empty()) return o.image;
    return FORMAT(o.outform).default_name;
}

// The run settings from the arguments; an option that fits no rule is
// reported on standard error and ignored. False after an option that cannot
// be used (a -D option that defines no constant, a value that -lanes or
// -fill does not take, a word width the format has not), which is reported
// on standard error.
bool scan_options(const std::vector<std::string>& args) {
    Options o = read_options(args);
    for (const std::string& a : o.unknown)
        DIAGNOSTICS() << "velmot: warning: option '" << a << "' not recognised, ignored\n";
    for (const std::string& e : o.errors) DIAGNOSTICS() << "velmot: error: " << e << '\n';
    if (!o.errors.empty()) return false;
    G.OUTFORM = o.outform;
    G.MIF_FILE = image_name(o);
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

// Whether an output of the run (the image, the listing, the symbol file)
// goes to the program's standard output, before anything is written: the
// console text must not mix into it.
bool output_to_standard_output(const std::vector<std::string>& args) {
    if (args.empty() || args[0].empty()) return false;
    const Options o = read_options(args);
    bool image = false;
    for (const std::string& name : IMAGE_FILE_NAMES(image_name(o), o.lanes)) image = image || IS_STANDARD_OUTPUT(name);
    return image || (o.list && IS_STANDARD_OUTPUT(args[0] + ".LST")) ||
           (o.sym && IS_STANDARD_OUTPUT(args[0] + ".SYM"));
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

int run_assembly(const std::vector<std::string>& args) {
    std::ostream& out = CONSOLE();
    out << " NS32K Assembler V1.2 27.5.2016 QX\n";
    const std::string first = args.empty() ? std::string() : args[0];
    if (first.empty()) {
        write_usage(out);
        return 1;
    }
    G.FIRST_ARG = first;
    G.MAIN_NAME.assign(first);
    G.FILE_NAME = G.MAIN_NAME;
    if (!G.INFI.open(G.FIRST_ARG)) {
        out << "%-I- Anything wrong with input-file !: " << first << '\n';
        DIAGNOSTICS() << "velmot: error: " << first << ": " << G.INFI.open_error() << '\n';
        out << "Sorry, but there was a bug ...\n";
        return 1;
    }
    G.INPUT_FILES.push_back({G.FIRST_ARG, G.INFI.dev(), G.INFI.ino()});
    G.SOURCE_NAMES.push_back(G.FIRST_ARG);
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
    // Console text to standard error when an output goes to standard output,
    // decided before the banner.
    const bool console_moved = CONSOLE_IS_STANDARD_OUTPUT() && output_to_standard_output(args);
    if (console_moved) SET_CONSOLE(&std::cerr);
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
    CONSOLE().flush();
    if (console_moved) SET_CONSOLE(nullptr);
    return status;
}

}  // namespace velmot
