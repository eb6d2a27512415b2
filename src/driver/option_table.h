// The options of the command line after the source file name: one row each,
// with how the argument is recognised, what it sets and its line of --help.
// A new option is one row of OPTION_ROWS and one handler.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "velmot/velmot.h"

namespace velmot {

// The command line as it is read: the settings, and the image names given
// with -o (checked once every argument is read).
struct OptionScan {
    CommandLine command;
    std::vector<std::string> named_by_o;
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
    void (*apply)(OptionScan& scan, const std::string& arg);  // arg: the argument, or the value of WITH_VALUE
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

// Reads the command line: the first argument is the source file's name,
// whatever it looks like; of the others, an empty one ends the scan. Every
// row is tested against every argument, none excludes another; an argument
// that no row takes is collected in `unrecognised`, an option that cannot
// be used is a text of `errors`.
CommandLine READ_OPTIONS(const std::vector<std::string>& args);

// Whether a ROM size in kbytes is one of a size option.
bool IS_ROM_KBYTES(int kbytes);

// The text of --help: usage line, the options grouped, one line each.
void WRITE_OPTION_HELP(std::ostream& out);

}  // namespace velmot
