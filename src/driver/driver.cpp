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
#include "output/image_writers.h"
#include "output/output_files.h"
#include "output/srec_coe.h"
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

// The settings of the arguments after the source file name, as read.
struct Options {
    int32_t outform = 1;
    std::string image;  // the last image file name given, empty for none
    int32_t rom_kbytes = 1;
    bool list = false, code = false, sym = false, keep_going = false;
    std::vector<std::string> include_dirs;
    std::vector<std::string> defines;  // -DNAME or -DNAME=VALUE, without the -D
    std::vector<std::string> unknown;  // the options that fit no rule, in order
};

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
        if (rule(a == "-list")) o.list = true;
        if (rule(a == "-code")) o.code = true;
        if (rule(a == "-mif")) o.outform = 0;
        if (rule(a == "-bin")) o.outform = 2;
        if (rule(a == "-ihex")) o.outform = 3;
        if (rule(a.size() == 2 && (a[1] == '0' || a[1] == '1' || a[1] == '2' || a[1] == '4' || a[1] == '8')))
            o.rom_kbytes = a[1] - '0';
        if (rule(a == "-16")) o.rom_kbytes = 16;
        if (rule(a == "-32")) o.rom_kbytes = 32;
        if (rule(a == "-srec")) o.outform = 4;
        if (rule(a == "-coe")) o.outform = 5;
        if (rule(a == "-sym")) o.sym = true;
        if (rule(a == "-k")) o.keep_going = true;
        if (rule(a.size() > 2 && a[1] == 'I')) o.include_dirs.push_back(a.substr(2));
        if (rule(a.size() > 2 && a[1] == 'D')) o.defines.push_back(a.substr(2));
        if (fits == 0) o.unknown.push_back(a);
    }
    return o;
}

// The image file name: the one given, else the format's default name.
std::string image_name(const Options& o) {
    if (!o.image.empty()) return o.image;
    static const char* const DEFAULT_NAME[6] = {"bootcode.mif", "boot_rom.txt", "code.bin",
                                                "image.hex",    "image.srec",   "bootcode.coe"};
    return DEFAULT_NAME[o.outform];
}

// The run settings from the arguments; an option that fits no rule is
// reported on standard error and ignored. False after a -D option that
// defines no constant, which is reported on standard error.
bool scan_options(const std::vector<std::string>& args) {
    Options o = read_options(args);
    for (const std::string& a : o.unknown)
        DIAGNOSTICS() << "velmot: warning: option '" << a << "' not recognised, ignored\n";
    G.OUTFORM = o.outform;
    G.MIF_FILE = image_name(o);
    G.ROM_SIZE = o.rom_kbytes * 1024;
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
    return IS_STANDARD_OUTPUT(image_name(o)) || (o.list && IS_STANDARD_OUTPUT(args[0] + ".LST")) ||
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
    switch (G.OUTFORM) {
        case 2: WR_BIN(); break;
        case 3: WR_IHEX(); break;
        case 4: WR_SREC(); break;
        case 5: WR_COE(); break;
        default: WR_FILES(); break;
    }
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
