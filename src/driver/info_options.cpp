/*
 * Answers a command line that asks only for help or the version, and keeps the short usage text.
 * INFO_OPTION writes to the console stream, and its result tells the caller whether the command
 * line is dealt with or a run has to follow.
 */
#include "driver/info_options.h"

#include "driver/option_table.h"
#include "state/state.h"

#ifndef VELMOT_VERSION
#error "VELMOT_VERSION must be defined by the build"
#endif

namespace velmot {

// The macro has to expand to a string literal; the #error above stops a build that leaves it
// undefined.
const char* const VERSION = VELMOT_VERSION;

void write_usage(std::ostream& out) {
    out << "Use : velmot filename <out filename> <-list> <-code> <-mif> <-bin> <-ihex> <-n>\n"
           "Default : output format 32 bit hex, filename \"boot_rom.txt\" and size -1 .\n"
           "Options are :\n"
           "<out filename> : name of output file\n"
           "<-list> : a listfile is produced, name is filename.LST\n"
           "<-code> : the listfile includes the opcodes\n"
           "<-mif>  : output format mif, default filename \"bootcode.mif\"\n"
           "<-bin>  : output format binary, default filename \"code.bin\"\n"
           "<-ihex> : output format Intel Hex, default filename \"image.hex\"\n"
           "  Only Intel Hex: if size=0 then the output file is as short as possible.\n"
           "<-n> : size of generated code in kbytes, valid values are 0,1,2,4,8,16 and 32\n";
}

bool INFO_OPTION(const std::vector<std::string>& args) {
    if (args.size() != 1) return false;
    std::ostream& out = CONSOLE();
    if (args[0] == "--help") {
        WRITE_OPTION_HELP(out);
    } else if (args[0] == "--version") {
        out << "velmot " << VERSION << '\n';
    } else {
        // Nothing has been written at this point, so the caller can start a run with the same
        // arguments.
        return false;
    }
    out.flush();
    return true;
}

}  // namespace velmot
