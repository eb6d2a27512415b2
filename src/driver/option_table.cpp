/*
 * Reads the command line into settings and prints the text of --help, both from one table of
 * option rows. READ_OPTIONS offers each argument that begins with '-' to the rows, and a row that
 * matches writes into the shared OptionScan through its handler. Unusable or missing values become
 * error texts and the scan goes on; conflicts between options are looked for after the last
 * argument. The help writer walks the same rows by group, with some lines built from the format
 * and size tables.
 */
#include "driver/option_table.h"

#include <algorithm>
#include <cstring>

#include "output/formats.h"

namespace velmot {

namespace {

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

// The -1 for any other character is what the -fill handler tests before it combines two digits:
// "a5" gives 10 * 16 + 5 = 165.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Formats without an option are passed over, because a std::string must not be compared with a
// null pointer. The format handler uses the result without a null check: READ_OPTIONS calls it
// after the row's test has found the same argument. The size and width lookups below are used in
// the same way.
const ImageFormat* format_of(const std::string& a) {
    for (const ImageFormat& f : FORMATS)
        if (f.option != nullptr && a == f.option) return &f;
    return nullptr;
}

const SizeOption* size_of(const std::string& a) {
    for (const SizeOption& o : SIZE_OPTIONS)
        if (a == o.option) return &o;
    return nullptr;
}

const WidthOption* width_of(const std::string& a) {
    for (const WidthOption& o : WIDTH_OPTIONS)
        if (a == o.option) return &o;
    return nullptr;
}

// One line of --help for each format that an option chooses.
std::vector<HelpLine> format_help() {
    std::vector<HelpLine> lines;
    for (const ImageFormat& f : FORMATS)
        if (f.option != nullptr)
            lines.push_back({f.option, std::string(f.what).append(" image (").append(f.default_name).append(")")});
    return lines;
}

// The size options, as many to a line as fit the option column.
std::vector<HelpLine> size_help() {
    // The help text sits on the first line, whose option column the loop then fills; lines opened
    // later have options and no text.
    std::vector<HelpLine> lines = {{"", "ROM size in kbytes (default 1); -0: the image alone"}};
    for (const SizeOption& o : SIZE_OPTIONS) {
        // 22 is the 26 columns before the text, less the two blanks on either side of the option.
        // The 1 stands for the separating blank. "-0" to "-16" take 18 characters, "-32" brings
        // them to exactly 22 and still fits, and "-64" opens the second line.
        if (lines.back().shown.size() + 1 + std::strlen(o.option) > 22) lines.push_back({"", ""});
        if (!lines.back().shown.empty()) lines.back().shown += ' ';
        lines.back().shown += o.option;
    }
    return lines;
}

// The help writer compares groups as pointers, not as text, so a row has to use one of these
// constants; an equal literal written out in a row could be listed as a group of its own.
constexpr const char* IMAGE_GROUP = "Image:";
constexpr const char* FILES_GROUP = "Listing and other files:";
constexpr const char* SOURCE_GROUP = "Source:";
constexpr const char* RUN_GROUP = "Run:";

// One option of --help: two blanks, the option, its text from the 27th
// column on (a line end in the text goes on in that column).
void write_help_line(std::ostream& out, const std::string& shown, const std::string& help) {
    constexpr std::size_t TEXT_COLUMN = 26;
    std::string line = std::string("  ").append(shown);
    // An option longer than 22 characters pushes its first text line to the right, so that two
    // blanks still separate them; continuation lines keep to the fixed column.
    if (!help.empty()) line.resize(std::max(line.size() + 2, TEXT_COLUMN), ' ');
    for (const char c : help) {
        line += c;
        if (c == '\n') line.append(TEXT_COLUMN, ' ');
    }
    out << line << '\n';
}

}  // namespace

// Every row is tested against every argument, as the command line has
// always been read: no rule excludes another.
const std::vector<OptionRow> OPTION_ROWS = {
    {"-o", OptionMatch::WITH_VALUE, [](OptionScan& s, const std::string& v) { s.named_by_o.push_back(v); }, nullptr,
     IMAGE_GROUP, "-o FILE", "name the image FILE, as IMAGE does", "a file name"},
    {"-", OptionMatch::EXACT, [](OptionScan& s, const std::string& a) { s.command.options.image = a; }, nullptr, IMAGE_GROUP, "-",
     "as IMAGE: the image to standard output (console text\n"
     "to standard error)"},
    {"format", OptionMatch::TEST, [](OptionScan& s, const std::string& a) { s.command.options.format = static_cast<Format>(format_of(a)->id); },
     [](const std::string& a) { return format_of(a) != nullptr; }, IMAGE_GROUP, "", "", "", format_help},
    {"size", OptionMatch::TEST, [](OptionScan& s, const std::string& a) { s.command.options.rom_kbytes = size_of(a)->kbytes; },
     [](const std::string& a) { return size_of(a) != nullptr; }, IMAGE_GROUP, "", "", "", size_help},
    {"width", OptionMatch::TEST,
     [](OptionScan& s, const std::string& a) { s.command.options.word_width = width_of(a)->bits; },
     [](const std::string& a) { return width_of(a) != nullptr; }, IMAGE_GROUP, "-w8 -w16 -w32",
     "bits of a word of the hex text and MIF images (32)"},
    {"-lanes", OptionMatch::NEXT_VALUE,
     [](OptionScan& s, const std::string& v) {
         // The whole value is compared, so "2x" or "02" is an error and leaves the lanes setting
         // as it was.
         if (v == "2" || v == "4")
             s.command.options.lanes = v[0] - '0';
         else
             s.command.errors.push_back("option '-lanes " + v + "': the image is split into 2 or 4 byte lanes");
     },
     nullptr, IMAGE_GROUP, "-lanes N",
     "N = 2 or 4 files, one for each ROM chip: file k\n"
     "(name_k.ext) holds the bytes at k, k+N, k+2N ...",
     "a value: 2 or 4"},
    {"-fill", OptionMatch::NEXT_VALUE,
     [](OptionScan& s, const std::string& v) {
         // The length is tested first, which keeps v[0] and v[1] in range; "F" and "0xFF" are both
         // refused.
         if (v.size() == 2 && hex_digit(v[0]) >= 0 && hex_digit(v[1]) >= 0)
             s.command.options.fill = hex_digit(v[0]) * 16 + hex_digit(v[1]);
         else
             s.command.errors.push_back("option '-fill " + v + "': the fill byte is two hexadecimal digits, such as FF");
     },
     nullptr, IMAGE_GROUP, "-fill XX", "unused ROM space and gaps are the byte XX (hex)", "a value: two hexadecimal digits"},
    {"-list", OptionMatch::EXACT, [](OptionScan& s, const std::string&) { s.command.options.listing = true; }, nullptr, FILES_GROUP,
     "-list", "also write the listing SOURCE.LST"},
    {"-code", OptionMatch::EXACT, [](OptionScan& s, const std::string&) { s.command.options.listing_code = true; }, nullptr, FILES_GROUP,
     "-code", "the listing shows the code bytes"},
    {"-sym", OptionMatch::EXACT, [](OptionScan& s, const std::string&) { s.command.options.symbols = true; }, nullptr, FILES_GROUP, "-sym",
     "also write the symbol file SOURCE.SYM"},
    {"-MD", OptionMatch::EXACT, [](OptionScan& s, const std::string&) { s.command.options.make_rule = true; }, nullptr, FILES_GROUP,
     "-MD", "also write the make rule of the image into IMAGE.d"},
    {"-I", OptionMatch::WITH_VALUE, [](OptionScan& s, const std::string& v) { s.command.options.include_dirs.push_back(v); }, nullptr,
     SOURCE_GROUP, "-I DIR",
     "look for include files in DIR too (repeatable);\n"
     "also -IDIR",
     "a folder"},
    {"-D", OptionMatch::WITH_VALUE, [](OptionScan& s, const std::string& v) { s.command.options.defines.push_back(v); }, nullptr,
     SOURCE_GROUP, "-D NAME[=VALUE]",
     "define the constant NAME (value 1 by default);\n"
     "also -DNAME[=VALUE]",
     "a name"},
    {"-k", OptionMatch::EXACT, [](OptionScan& s, const std::string&) { s.command.options.keep_going = true; }, nullptr, RUN_GROUP, "-k",
     "keep going: report every error (at most 100)"},
    {"-q", OptionMatch::EXACT, [](OptionScan& s, const std::string&) { s.command.options.quiet = true; }, nullptr, RUN_GROUP, "-q",
     "quiet: no console text unless the run fails"},
};

CommandLine READ_OPTIONS(const std::vector<std::string>& args) {
    OptionScan scan;
    CommandLine& command = scan.command;
    if (args.empty()) return command;
    command.source = args[0];
    Options& o = command.options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.empty()) break;
        // The empty argument has been ruled out above, so a[0] is a real character. A later bare
        // name replaces an earlier one; the check for several names after the loop sees just the
        // last.
        if (a[0] != '-') {
            o.image = a;
            continue;
        }
        // `continue` in the switch below goes on to the next row, while `break` leaves just the
        // switch and reaches ++fits. An option whose value is missing therefore counts as
        // recognised and is reported once, in the errors.
        int fits = 0;
        bool took_next = false;
        for (const OptionRow& row : OPTION_ROWS) {
            const std::size_t n = std::strlen(row.name);
            switch (row.match) {
                case OptionMatch::EXACT:
                    if (a != row.name) continue;
                    row.apply(scan, a);
                    break;
                case OptionMatch::TEST:
                    if (!row.test(a)) continue;
                    row.apply(scan, a);
                    break;
                case OptionMatch::WITH_VALUE:
                case OptionMatch::NEXT_VALUE:
                    // WITH_VALUE compares the first n characters: "-Iinc" has n = 2 and the value
                    // "inc". NEXT_VALUE needs the exact name, so its value comes from the next
                    // word, and "-lanes2" is not taken by that row.
                    if (row.match == OptionMatch::NEXT_VALUE ? a != row.name : a.compare(0, n, row.name) != 0)
                        continue;
                    if (a.size() > n) {
                        row.apply(scan, a.substr(n));
                    } else if (i + 1 < args.size() && !args[i + 1].empty()) {
                        row.apply(scan, args[i + 1]);
                        took_next = true;
                    } else {
                        command.errors.push_back(std::string("option '").append(row.name).append("' needs ").append(
                            row.needs));
                    }
                    break;
            }
            ++fits;
        }
        if (fits == 0) command.unrecognised.push_back(a);
        // The value word is skipped after the row loop, so that the remaining rows still see the
        // option itself and i moves on by one word at most.
        if (took_next) ++i;
    }
    // One image name: -o and a bare name together, or -o twice, say two.
    const std::vector<std::string>& named = scan.named_by_o;
    // "-o a.txt b.txt" leaves "b.txt" in o.image and "a.txt" in the list, and reports 'b.txt' and
    // -o 'a.txt'. The list is merged into o.image when it holds the one name given.
    if (named.size() > 1 || (named.size() == 1 && !o.image.empty())) {
        std::string names;
        if (!o.image.empty()) names.append("'").append(o.image).append("'");
        for (const std::string& n : named) names.append(names.empty() ? "" : " and ").append("-o '").append(n).append("'");
        command.errors.push_back("the image is named more than once: " + names);
    } else if (named.size() == 1) {
        o.image = named.front();
    }
    // This test and the next come after the merge, so that "-o -" is treated like a plain "-".
    if (o.make_rule && o.image == "-")
        command.errors.push_back("option '-MD' needs an image file: the image goes to standard output");
    if (o.lanes > 1 && o.image == "-")
        command.errors.push_back("option '-lanes' needs image files: the image goes to standard output");
    return command;
}

// 0 is accepted, as the size of "-0"; a size between two rows, such as 3, is not.
bool IS_ROM_KBYTES(int kbytes) {
    for (const SizeOption& s : SIZE_OPTIONS)
        if (s.kbytes == kbytes) return true;
    return false;
}

void WRITE_OPTION_HELP(std::ostream& out) {
    out << "Usage: velmot SOURCE [IMAGE] [OPTION]...\n"
           "Assemble the NS32K source file SOURCE ('-': standard input) into a ROM image,\n"
           "IMAGE or the format's default name (hex text of 32-bit words: boot_rom.txt).\n";
    // Groups appear in the order in which the rows first name them, and the rows of a group need
    // not stand together in the table.
    std::vector<const char*> groups;
    for (const OptionRow& row : OPTION_ROWS)
        if (std::find(groups.begin(), groups.end(), row.group) == groups.end()) groups.push_back(row.group);
    for (const char* group : groups) {
        out << '\n' << group << '\n';
        for (const OptionRow& row : OPTION_ROWS) {
            if (row.group != group) continue;
            // A row with a line builder is printed from that alone; its shown and help texts are
            // not looked at.
            if (row.help_lines != nullptr) {
                for (const HelpLine& line : row.help_lines()) write_help_line(out, line.shown, line.help);
            } else if (*row.shown != '\0') {
                write_help_line(out, row.shown, row.help);
            }
        }
        // These two are no rows of the table, since INFO_OPTION answers them before the options
        // are read; their lines are added by hand to the group they belong to.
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
