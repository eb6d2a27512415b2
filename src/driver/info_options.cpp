#include "driver/info_options.h"

#include "output/formats.h"
#include "state/state.h"

#ifndef VELMOT_VERSION
#error "VELMOT_VERSION must be defined by the build"
#endif

namespace velmot {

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
        write_usage(out);
        WRITE_FORMAT_HELP(out);
        out << "  Also S-records and COE: if size=0 then the output file is as short as possible.\n"
               "  Also sizes 64, 128, 256 and 512 (kbytes).\n"
               "<-lanes N> : N = 2 or 4 files, one for each ROM chip: file k (name_k.ext) holds the bytes\n"
               "  at the addresses k, k+N, k+2N ..., filled to size/N\n"
               "<-fill XX> : unused ROM space and alignment gaps are the byte XX (hex), not 00 or FF\n"
               "<-w8>, <-w16> : words of 8 or 16 bits in the hex text and MIF files (default -w32)\n"
               "<-sym>  : a symbol file is produced, name is filename.SYM\n"
               "<-k>    : keep going: every error is reported (at most 100), no file is written\n"
               "<-IFOLDER> : include files are also looked for in FOLDER (repeatable)\n"
               "<-DNAME[=VALUE]> : defines the constant NAME before the first line (value 1 by default)\n"
               "Errors and warnings are also written to standard error as FILE:LINE:COLUMN: error: TEXT.\n"
               "  Size 0 sets no ROM size in any format: the image alone, never too large.\n"
               "Exit status 202: the image is larger than the ROM; it is written all the same.\n"
               "Output to /dev/stdout: written whole, the console text then goes to standard error.\n"
               "<--help> : this text, <--version> : the version, each only as the sole argument\n";
    } else if (args[0] == "--version") {
        out << "velmot " << VERSION << '\n';
    } else {
        return false;
    }
    out.flush();
    return true;
}

}  // namespace velmot
