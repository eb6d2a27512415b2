// The options of the command line after the source file name: one row each,
// with how the argument is recognised, what it sets and its line of --help.
// A new option is one row of OPTION_ROWS and one handler.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace velmot {

// The settings of the arguments after the source file name, as read.
struct Options {
    int32_t outform = 1;         // FORMAT_HEX_TEXT
    std::string image;           // the last bare image file name given ("-": standard output), empty for none
    std::vector<std::string> named_by_o;  // the names given with -o, in order
    int32_t rom_kbytes = 1;
    bool list = false, code = false, sym = false, keep_going = false;
    int32_t lanes = 1;           // -lanes: byte lanes, one file each
    int16_t fill = -1;           // -fill: the byte of unused space and gaps; -1: the format's
    int32_t width = 32;          // -w8, -w16, -w32
    const char* width_option = "-w32";
    bool quiet = false;          // -q: no console text unless the run fails
    bool make_rule = false;      // -MD: the make rule IMAGE.d
    std::vector<std::string> include_dirs;
    std::vector<std::string> defines;  // -DNAME or -DNAME=VALUE, without the -D
    std::vector<std::string> unknown;  // the options that fit no rule, in order
    std::vector<std::string> errors;   // command-line errors, each a text for "velmot: error: TEXT"
};

// How a row recognises its argument.
enum class OptionMatch {
    EXACT,      // the argument is the name
    WITH_VALUE, // the name followed by the value in the same word (-IDIR), or the name alone and the value in the next word (-I DIR)
    NEXT_VALUE, // the name alone, the value in the next word (-lanes 2)
    TEST,       // the row's own test
};

// A line of --help: the option as shown and its text.
struct HelpLine {
    std::string shown, help;
};

struct OptionRow {
    const char* name;  // "-list"; for WITH_VALUE the prefix ("-I")
    OptionMatch match;
    void (*apply)(Options& o, const std::string& arg);  // arg: the argument, or the value of WITH_VALUE
    bool (*test)(const std::string& arg);               // TEST rows only
    // --help: the group it is listed under, the option as shown and its
    // text; a row with an empty shown text is covered by another row's line.
    const char* group;
    const char* shown;
    const char* help;
    const char* needs = "";  // WITH_VALUE, NEXT_VALUE: what the value is, for the error when it is missing ("a file name")
    std::vector<HelpLine> (*help_lines)() = nullptr;  // lines of --help built from a table, instead of shown and help
};

extern const std::vector<OptionRow> OPTION_ROWS;

// Reads the arguments after the first. An empty argument ends the scan.
// Every row is tested against every argument, none excludes another; an
// argument that no row takes is collected in `unknown`.
Options READ_OPTIONS(const std::vector<std::string>& args);

// The image file name: the one given, else the format's default name.
std::string IMAGE_NAME(const Options& o);

// The text of --help: usage line, the options grouped, one line each.
void WRITE_OPTION_HELP(std::ostream& out);

}  // namespace velmot
