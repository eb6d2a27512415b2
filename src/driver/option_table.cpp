#include "driver/option_table.h"

#include <algorithm>
#include <cstring>

namespace velmot {

namespace {

bool is_size_digit(const std::string& a) {
    return a.size() == 2 && (a[1] == '0' || a[1] == '1' || a[1] == '2' || a[1] == '4' || a[1] == '8');
}

constexpr const char* IMAGE_GROUP = "Image:";
constexpr const char* FILES_GROUP = "Listing and other files:";
constexpr const char* SOURCE_GROUP = "Source:";
constexpr const char* RUN_GROUP = "Run:";

// One option of --help: two blanks, the option, its text from the 27th
// column on (a line end in the text goes on in that column).
void write_help_line(std::ostream& out, const char* shown, const char* help) {
    constexpr std::size_t TEXT_COLUMN = 26;
    std::string line = std::string("  ").append(shown);
    line.resize(std::max(line.size() + 2, TEXT_COLUMN), ' ');
    for (const char* c = help; *c != '\0'; ++c) {
        line += *c;
        if (*c == '\n') line.append(TEXT_COLUMN, ' ');
    }
    out << line << '\n';
}

}  // namespace

// Every row is tested against every argument: "-16" is also tested against
// the size digits (and fails there), as the command line has always been read.
const std::vector<OptionRow> OPTION_ROWS = {
    {"-o", OptionMatch::WITH_VALUE, [](Options& o, const std::string& v) { o.named_by_o.push_back(v); }, nullptr,
     IMAGE_GROUP, "-o FILE", "name the image FILE, as IMAGE does", "a file name"},
    {"-", OptionMatch::EXACT, [](Options& o, const std::string& a) { o.image = a; }, nullptr, IMAGE_GROUP, "-",
     "as IMAGE: the image to standard output (console text\n"
     "to standard error)"},
    {"-mif", OptionMatch::EXACT, [](Options& o, const std::string&) { o.outform = 0; }, nullptr, IMAGE_GROUP,
     "-mif", "MIF image (default name bootcode.mif)"},
    {"-bin", OptionMatch::EXACT, [](Options& o, const std::string&) { o.outform = 2; }, nullptr, IMAGE_GROUP,
     "-bin", "raw binary image (code.bin)"},
    {"-ihex", OptionMatch::EXACT, [](Options& o, const std::string&) { o.outform = 3; }, nullptr, IMAGE_GROUP,
     "-ihex", "Intel HEX image (image.hex)"},
    {"-srec", OptionMatch::EXACT, [](Options& o, const std::string&) { o.outform = 4; }, nullptr, IMAGE_GROUP,
     "-srec", "Motorola S-records (image.srec)"},
    {"-coe", OptionMatch::EXACT, [](Options& o, const std::string&) { o.outform = 5; }, nullptr, IMAGE_GROUP,
     "-coe", "Xilinx COE file (bootcode.coe)"},
    {"-n", OptionMatch::TEST, [](Options& o, const std::string& a) { o.rom_kbytes = a[1] - '0'; }, is_size_digit,
     IMAGE_GROUP, "-0 -1 -2 -4 -8 -16 -32",
     "ROM size in kbytes (default 1); -0: the image alone"},
    {"-16", OptionMatch::EXACT, [](Options& o, const std::string&) { o.rom_kbytes = 16; }, nullptr, IMAGE_GROUP, "",
     ""},
    {"-32", OptionMatch::EXACT, [](Options& o, const std::string&) { o.rom_kbytes = 32; }, nullptr, IMAGE_GROUP, "",
     ""},
    {"-list", OptionMatch::EXACT, [](Options& o, const std::string&) { o.list = true; }, nullptr, FILES_GROUP,
     "-list", "also write the listing SOURCE.LST"},
    {"-code", OptionMatch::EXACT, [](Options& o, const std::string&) { o.code = true; }, nullptr, FILES_GROUP,
     "-code", "the listing shows the code bytes"},
    {"-sym", OptionMatch::EXACT, [](Options& o, const std::string&) { o.sym = true; }, nullptr, FILES_GROUP, "-sym",
     "also write the symbol file SOURCE.SYM"},
    {"-MD", OptionMatch::EXACT, [](Options& o, const std::string&) { o.make_rule = true; }, nullptr, FILES_GROUP,
     "-MD", "also write the make rule of the image into IMAGE.d"},
    {"-I", OptionMatch::WITH_VALUE, [](Options& o, const std::string& v) { o.include_dirs.push_back(v); }, nullptr,
     SOURCE_GROUP, "-I DIR", "look for include files in DIR too (repeatable);\n"
     "also -IDIR", "a folder"},
    {"-D", OptionMatch::WITH_VALUE, [](Options& o, const std::string& v) { o.defines.push_back(v); }, nullptr,
     SOURCE_GROUP, "-D NAME[=VALUE]", "define the constant NAME (value 1 by default);\n"
     "also -DNAME[=VALUE]",
     "a name"},
    {"-k", OptionMatch::EXACT, [](Options& o, const std::string&) { o.keep_going = true; }, nullptr, RUN_GROUP, "-k",
     "keep going: report every error (at most 100)"},
    {"-q", OptionMatch::EXACT, [](Options& o, const std::string&) { o.quiet = true; }, nullptr, RUN_GROUP, "-q",
     "quiet: no console text unless the run fails"},
};

Options READ_OPTIONS(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty()) break;
        if (a[0] != '-') {
            o.image = a;
            continue;
        }
        int fits = 0;
        bool took_next = false;
        for (const OptionRow& row : OPTION_ROWS) {
            const std::size_t n = std::strlen(row.name);
            switch (row.match) {
                case OptionMatch::EXACT:
                    if (a != row.name) continue;
                    row.apply(o, a);
                    break;
                case OptionMatch::TEST:
                    if (!row.test(a)) continue;
                    row.apply(o, a);
                    break;
                case OptionMatch::WITH_VALUE:
                    if (a.compare(0, n, row.name) != 0) continue;
                    if (a.size() > n) {
                        row.apply(o, a.substr(n));
                    } else if (i + 1 < args.size() && !args[i + 1].empty()) {
                        row.apply(o, args[i + 1]);
                        took_next = true;
                    } else {
                        o.errors.push_back(std::string("option '").append(row.name).append("' needs ").append(
                            row.needs));
                    }
                    break;
            }
            ++fits;
        }
        if (fits == 0) o.unknown.push_back(a);
        if (took_next) ++i;
    }
    // One image name: -o and a bare name together, or -o twice, say two.
    if (o.named_by_o.size() > 1 || (o.named_by_o.size() == 1 && !o.image.empty())) {
        std::string names;
        if (!o.image.empty()) names.append("'").append(o.image).append("'");
        for (const std::string& n : o.named_by_o) names.append(names.empty() ? "" : " and ").append("-o '").append(n).append("'");
        o.errors.push_back("the image is named more than once: " + names);
    } else if (o.named_by_o.size() == 1) {
        o.image = o.named_by_o.front();
    }
    if (o.make_rule && o.image == "-")
        o.errors.push_back("option '-MD' needs an image file: the image goes to standard output");
    return o;
}

std::string IMAGE_NAME(const Options& o) {
    if (!o.image.empty()) return o.image;
    static const char* const DEFAULT_NAME[6] = {"bootcode.mif", "boot_rom.txt", "code.bin",
                                                "image.hex",    "image.srec",   "bootcode.coe"};
    return DEFAULT_NAME[o.outform];
}

void WRITE_OPTION_HELP(std::ostream& out) {
    out << "Usage: velmot SOURCE [IMAGE] [OPTION]...\n"
           "Assemble the NS32K source file SOURCE ('-': standard input) into a ROM image,\n"
           "IMAGE or the format's default name (hex text of 32-bit words: boot_rom.txt).\n";
    std::vector<const char*> groups;
    for (const OptionRow& row : OPTION_ROWS)
        if (std::find(groups.begin(), groups.end(), row.group) == groups.end()) groups.push_back(row.group);
    for (const char* group : groups) {
        out << '\n' << group << '\n';
        for (const OptionRow& row : OPTION_ROWS)
            if (row.group == group && *row.shown != '\0') write_help_line(out, row.shown, row.help);
        if (group == RUN_GROUP) {
            write_help_line(out, "--help", "this text (as the only argument)");
            write_help_line(out, "--version", "the version (as the only argument)");
        }
    }
    out << "\n"
           "Errors and warnings also go to standard error as FILE:LINE:COLUMN: error: TEXT,\n"
           "coloured on a terminal unless NO_COLOR is set.\n"
           "Exit status: 0 success, 1 a failed run, 201 a table of the assembler is full,\n"
           "202 the image is larger than the ROM (written all the same), another value the\n"
           "system's error number of a file that could not be written.\n"
           "Full documentation: man velmot\n";
}

}  // namespace velmot
