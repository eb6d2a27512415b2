#include "driver/driver.h"

#include <iomanip>
#include <iostream>
#include <new>
#include <ostream>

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

void scan_options(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty()) break;
        if (a[0] != '-') {
            G.MIF_FILE = a;
            continue;
        }
        // Every rule is tested, none excludes another; an option that fits
        // no rule is reported on standard error and ignored.
        int fits = 0;
        auto rule = [&fits](bool f) {
            fits += f;
            return f;
        };
        if (rule(a == "-list")) G.LIST_FILE = true;
        if (rule(a == "-code")) G.LIST_CODE = true;
        if (rule(a == "-mif")) G.OUTFORM = 0;
        if (rule(a == "-bin")) G.OUTFORM = 2;
        if (rule(a == "-ihex")) G.OUTFORM = 3;
        if (rule(a.size() == 2 && (a[1] == '0' || a[1] == '1' || a[1] == '2' || a[1] == '4' || a[1] == '8')))
            G.ROM_SIZE = a[1] - '0';
        if (rule(a == "-16")) G.ROM_SIZE = 16;
        if (rule(a == "-32")) G.ROM_SIZE = 32;
        if (rule(a == "-srec")) G.OUTFORM = 4;
        if (rule(a == "-coe")) G.OUTFORM = 5;
        if (rule(a == "-sym")) G.SYM_FILE = true;
        if (rule(a == "-k")) G.KEEP_GOING = true;
        if (rule(a.size() > 2 && a[1] == 'I')) G.INCLUDE_DIRS.push_back(a.substr(2));
        if (fits == 0) DIAGNOSTICS() << "velmot: warning: option '" << a << "' not recognised, ignored\n";
    }
    G.ROM_SIZE *= 1024;
    if (G.MIF_FILE.empty()) {
        static const char* const DEFAULT_NAME[6] = {"bootcode.mif", "boot_rom.txt", "code.bin",
                                                    "image.hex",    "image.srec",   "bootcode.coe"};
        G.MIF_FILE = DEFAULT_NAME[G.OUTFORM];
    }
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
        out << "Sorry, but there was a bug ...\n";
        return 1;
    }
    G.INPUT_FILES.push_back({G.FIRST_ARG, G.INFI.dev(), G.INFI.ino()});
    G.SOURCE_NAMES.push_back(G.FIRST_ARG);
    scan_options(args);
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

int RUN(const std::vector<std::string>& args) {
    RESET_RUN_STATE();
    int status = 1;
    try {
        status = run_assembly(args);
    } catch (const RunStop& stop) {
        status = stop.status;
    } catch (const std::bad_alloc&) {
        CONSOLE() << "\nError : out of memory\n";
        status = 1;
    }
    DISCARD_OUTPUTS();
    CLOSE_SOURCES();
    CONSOLE().flush();
    return status;
}

}  // namespace velmot
