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

// The ROM sizes in kbytes that the size options give.
constexpr int ROM_KBYTES[] = {0, 1, 2, 4, 8, 16, 32};

// The default image file name of each format.
const char* const DEFAULT_NAME[6] = {"bootcode.mif", "boot_rom.txt", "code.bin",
                                     "image.hex",    "image.srec",   "bootcode.coe"};

// The image file name: the one given, else the format's default name.
std::string image_name(const Options& o) {
    if (!o.image.empty()) return o.image;
    return DEFAULT_NAME[static_cast<int>(o.format)];
}

// Whether the settings are ones the run can take: the command line gives no
// others, the library may be handed any.
bool valid_settings(const Options& o) {
    const int format = static_cast<int>(o.format);
    if (format < 0 || format > 5) {
        WRITE_RUN_DIAGNOSTIC("error", "unknown image format " + std::to_string(format));
        return false;
    }
    bool size_known = false;
    for (const int k : ROM_KBYTES) size_known |= o.rom_kbytes == k;
    if (!size_known) {
        WRITE_RUN_DIAGNOSTIC("error", "unknown ROM size of " + std::to_string(o.rom_kbytes) + " kbytes");
        return false;
    }
    return true;
}

// The run settings from the command line; an option that fits no rule is
// reported on standard error and ignored. False after a -D option that
// defines no constant, or settings the run cannot take, which are reported
// on standard error.
bool scan_options(const CommandLine& command) {
    for (const std::string& a : command.unrecognised)
        WRITE_RUN_DIAGNOSTIC("warning", "option '" + a + "' not recognised, ignored");
    const Options& o = command.options;
    if (!valid_settings(o)) return false;
    G.OUTFORM = static_cast<int32_t>(o.format);
    G.MIF_FILE = image_name(o);
    G.ROM_SIZE = o.rom_kbytes * 1024;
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
    const int format = static_cast<int>(o.format);
    if (o.image.empty() && (format < 0 || format > 5)) return false;
    return IS_STANDARD_OUTPUT(image_name(o)) || (o.listing && IS_STANDARD_OUTPUT(command.source + ".LST")) ||
           (o.symbols && IS_STANDARD_OUTPUT(command.source + ".SYM"));
}

void closing_phase(std::ostream& out) {
    out << '\r' << std::setw(6) << G.LINE_NR << '\n';
    RESOLVE_LABELS();
    if (G.ERROR) return;
    OPTIMIZE_DISPLACEMENTS();
    if (G.ERROR) return;
    EVAL_CALCULATIONS();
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
    if (G.LIST_FILE) WR_LIST();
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
    out << "       lines processed." << std::flush;

    STATEMENT_LOOP();
    CLOSE_SOURCES();
    if (!G.ERROR) {
        closing_phase(out);
    } else if (G.KEEP_GOING && !G.ERRORS_CUT) {
        // -k: the undefined labels are reported too.
        out << '\r' << std::setw(6) << G.LINE_NR << '\n';
        RESOLVE_LABELS();
    }
    if (!G.ERROR && write_files(out)) return G.ROM_OVERFLOW ? ROM_TOO_SMALL_STATUS : 0;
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
        if (rule(a == "-list")) o.listing = true;
        if (rule(a == "-code")) o.listing_code = true;
        if (rule(a == "-mif")) o.format = Format::mif;
        if (rule(a == "-bin")) o.format = Format::bin;
        if (rule(a == "-ihex")) o.format = Format::ihex;
        if (rule(a.size() == 2 && (a[1] == '0' || a[1] == '1' || a[1] == '2' || a[1] == '4' || a[1] == '8')))
            o.rom_kbytes = a[1] - '0';
        if (rule(a == "-16")) o.rom_kbytes = 16;
        if (rule(a == "-32")) o.rom_kbytes = 32;
        if (rule(a == "-srec")) o.format = Format::srec;
        if (rule(a == "-coe")) o.format = Format::coe;
        if (rule(a == "-sym")) o.symbols = true;
        if (rule(a == "-k")) o.keep_going = true;
        if (rule(a.size() > 2 && a[1] == 'I')) o.include_dirs.push_back(a.substr(2));
        if (rule(a.size() > 2 && a[1] == 'D')) o.defines.push_back(a.substr(2));
        if (fits == 0) command.unrecognised.push_back(a);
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
    DISCARD_OUTPUTS();
    CLOSE_SOURCES();
    CONSOLE().flush();
    if (console_moved) SET_CONSOLE(nullptr);
    return status;
}

int RUN(const std::vector<std::string>& args) { return RUN(READ_COMMAND_LINE(args), nullptr); }

}  // namespace velmot
