// End-to-end tests of where include files are found: the name as written,
// then the folder of the main source, then each -I folder in order; names in
// double quotes as written; an include not found names every place tried on
// standard error (when there was more than the name as written) while the
// console keeps its line. Also the option scan's
// warning for an option that no rule recognises. Each include file candidate
// holds a different byte, so the image shows which file was read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // path in the workspace, text

void write_all(const Workspace& ws, const Files& files) {
    for (const auto& f : files) {
        std::filesystem::create_directories(std::filesystem::path(ws.path(f.first)).parent_path());
        ws.write(f.first, f.second);
    }
}

// The raw binary image of size 0 as hex bytes, or a note of the failure.
std::string image_of(const Workspace& ws, const Result& r) {
    if (r.status != 0 || !ws.exists("code.bin")) return "failed:\n" + r.console + r.errors;
    return hex_bytes(ws.read("code.bin"));
}

// The include line of a main source, then a data byte 09 of the main file.
std::string includer(const std::string& operand) { return ".INCLUDE " + operand + "\r\n.BYTE 9\r\n"; }

// ---------------------------------------------------------------------------
// Where an include file is found

TEST(IncludeSearch, FirstPlaceThatHoldsTheFile) {
    struct Case {
        const char* what;
        Files files;
        std::vector<std::string> args;  // the source and the options before -bin -0
        std::string bytes;
    };
    const std::string abs_inc = "@ABS@";  // replaced by the workspace's absolute inc folder
    const Case cases[] = {
        {"beside the main source",
         {{"sub/prog.s", includer("'lib.s'")}, {"sub/lib.s", ".BYTE 2\r\n"}}, {"sub/prog.s"}, "02 09"},
        {"as written comes before the source's folder",
         {{"sub/prog.s", includer("'lib.s'")}, {"lib.s", ".BYTE 1\r\n"}, {"sub/lib.s", ".BYTE 2\r\n"}},
         {"sub/prog.s"}, "01 09"},
        {"the source's folder comes before -I",
         {{"sub/prog.s", includer("'lib.s'")}, {"sub/lib.s", ".BYTE 2\r\n"}, {"inc/lib.s", ".BYTE 3\r\n"}},
         {"sub/prog.s", "-Iinc"}, "02 09"},
        {"a -I folder",
         {{"prog.s", includer("'lib.s'")}, {"inc/lib.s", ".BYTE 3\r\n"}}, {"prog.s", "-Iinc"}, "03 09"},
        {"-I folders in their order",
         {{"prog.s", includer("'lib.s'")}, {"inc/lib.s", ".BYTE 3\r\n"}, {"inc2/lib.s", ".BYTE 4\r\n"}},
         {"prog.s", "-Iinc2", "-Iinc"}, "04 09"},
        {"a folder without the file is passed over",
         {{"prog.s", includer("'lib.s'")}, {"inc/lib.s", ".BYTE 3\r\n"}, {"empty/x.s", ""}},
         {"prog.s", "-Iempty", "-Iinc"}, "03 09"},
        {"a -I folder ending in a slash",
         {{"prog.s", includer("'lib.s'")}, {"inc/lib.s", ".BYTE 3\r\n"}}, {"prog.s", "-Iinc/"}, "03 09"},
        {"an absolute -I folder",
         {{"prog.s", includer("'lib.s'")}, {"inc/lib.s", ".BYTE 3\r\n"}}, {"prog.s", "-I" + abs_inc}, "03 09"},
        {"a name with a folder, below the source's folder",
         {{"sub/prog.s", includer("'parts/lib.s'")}, {"sub/parts/lib.s", ".BYTE 5\r\n"}}, {"sub/prog.s"},
         "05 09"},
        {"-I options among the others",
         {{"prog.s", includer("'lib.s'")}, {"inc/lib.s", ".BYTE 3\r\n"}}, {"prog.s", "-mif", "-Iinc", "-list"},
         "03 09"},
        {"a name in double quotes, its case kept",
         {{"prog.s", includer("\"Lib.s\"")}, {"Lib.s", ".BYTE 6\r\n"}}, {"prog.s"}, "06 09"},
        {"a name in double quotes, as written before the capitals",
         {{"prog.s", includer("\"Lib.s\"")}, {"Lib.s", ".BYTE 6\r\n"}, {"LIB.S", ".BYTE 7\r\n"}}, {"prog.s"},
         "06 09"},
        {"a name in double quotes beside the source",
         {{"sub/prog.s", includer("\"Lib.s\"")}, {"sub/Lib.s", ".BYTE 6\r\n"}}, {"sub/prog.s"}, "06 09"},
        {"a name in double quotes in a -I folder, a comment behind it",
         {{"prog.s", ".INCLUDE \"Lib.s\"; the library\r\n.BYTE 9\r\n"}, {"inc/Lib.s", ".BYTE 6\r\n"}},
         {"prog.s", "-Iinc"}, "06 09"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        write_all(ws, c.files);
        std::vector<std::string> args;
        for (std::string a : c.args) {
            if (a == "-I" + abs_inc) a = "-I" + ws.path("inc");
            args.push_back(a);
        }
        // -bin -0 last, so that they count whatever format option the case has.
        args.push_back("-bin");
        args.push_back("-0");
        const Result r = ws.run(args);
        EXPECT_EQ(image_of(ws, r), c.bytes) << c.what;
        EXPECT_EQ(r.errors.find("velmot:"), std::string::npos) << c.what << "\n" << r.errors;
    }
}

TEST(IncludeSearch, ErrorsNameTheFileAsWritten) {
    // The include file lies in the source's folder; its error line names it
    // as the .INCLUDE wrote it, counting its own lines.
    Workspace ws;
    write_all(ws, {{"sub/prog.s", ".INCLUDE 'lib.s'\r\nNOP\r\n"}, {"sub/lib.s", "NOP\r\nFOO R0\r\n"}});
    const Result r = ws.run({"sub/prog.s", "-bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console,
              kBanner + kProgress + "\rError in line 2 : *FOO" + std::string(7, ' ') + "* Syntax Error (lib.s)\n" + kSorry);
}

TEST(IncludeSearch, OutputCheckKnowsThePathOpened) {
    // An image named like the include file found beside the source is refused,
    // and the message names the path that was read.
    Workspace ws;
    write_all(ws, {{"sub/prog.s", ".INCLUDE 'lib.s'\r\n"}, {"sub/lib.s", ".BYTE 2\r\n"}});
    const Result r = ws.run({"sub/prog.s", "-bin", "sub/lib.s"});
    EXPECT_EQ(r.status, 1);
    const std::string tail = "Error : image file \"sub/lib.s\" is also the include file \"sub/lib.s\"\n" + kSorry;
    ASSERT_GE(r.console.size(), tail.size());
    EXPECT_EQ(r.console.substr(r.console.size() - tail.size()), tail) << r.console;
    EXPECT_EQ(ws.read("sub/lib.s"), ".BYTE 2\r\n");
}

TEST(IncludeSearch, NotFoundNamesEveryPlaceTried) {
    struct Case {
        const char* what;
        Files files;
        std::vector<std::string> args;
        std::string name;   // as the console line shows it
        std::string tried;  // the places, as standard error lists them
    };
    const Case cases[] = {
        {"the name alone: the error line for editors names it", {{"prog.s", includer("'lib.s'")}}, {"prog.s"},
         "lib.s", ""},
        {"every place in order",
         {{"sub/prog.s", includer("'lib.s'")}, {"inc/other.s", ""}},
         {"sub/prog.s", "-Iinc", "-I/nowhere/"},
         "lib.s",
         "lib.s, sub/lib.s, inc/lib.s, /nowhere/lib.s"},
        {"a folder given twice is tried once",
         {{"prog.s", includer("'lib.s'")}}, {"prog.s", "-Iinc", "-Iinc"}, "lib.s", "lib.s, inc/lib.s"},
        {"an absolute name is not looked for in folders: one place, no line",
         {{"sub/prog.s", includer("'/nowhere/lib.s'")}}, {"sub/prog.s", "-Iinc"}, "/nowhere/lib.s", ""},
        {"a name in double quotes, then its capitals",
         {{"prog.s", includer("\"Lib.s\"")}, {"lib.s", ".BYTE 1\r\n"}}, {"prog.s", "-Iinc"}, "Lib.s",
         "Lib.s, inc/Lib.s, LIB.S, inc/LIB.S"},
        {"-I after an empty argument has no effect",
         {{"prog.s", includer("'lib.s'")}, {"inc/lib.s", ".BYTE 3\r\n"}}, {"prog.s", "", "-Iinc"}, "lib.s", ""},
        {"an absolute name in double quotes, then its capitals",
         {{"prog.s", includer("\"/Nowhere/Lib.s\"")}}, {"prog.s"}, "/Nowhere/Lib.s", "/Nowhere/Lib.s, /NOWHERE/LIB.S"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        write_all(ws, c.files);
        std::vector<std::string> args = c.args;
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.console, kBanner + kProgress + "\r%-I- Anything wrong with input-file !: " + c.name + "\n" + kSorry)
            << c.what;
        if (c.tried.empty()) {
            EXPECT_EQ(r.errors.find("velmot: include file"), std::string::npos) << c.what << "\n" << r.errors;
        } else {
            const std::string line = "velmot: include file '" + c.name + "' not found; tried: " + c.tried + "\n";
            EXPECT_NE(("\n" + r.errors).find("\n" + line), std::string::npos) << c.what << "\n" << r.errors;
        }
        EXPECT_FALSE(ws.exists("boot_rom.txt")) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Options that no rule recognises

TEST(OptionWarnings, UnrecognisedOptionsWarnAndChangeNothing) {
    struct Case {
        std::vector<std::string> options;
        std::string warnings;
    };
    auto warning = [](const std::string& o) { return "velmot: warning: option '" + o + "' not recognised, ignored\n"; };
    const Case cases[] = {
        {{"-BIN"}, warning("-BIN")},
        {{"-640", "-3", "-LIST"}, warning("-640") + warning("-3") + warning("-LIST")},
        {{"-W16", "-w4", "-Lanes", "-FILL", "-lanes2", "-CARRAY"},
         warning("-W16") + warning("-w4") + warning("-Lanes") + warning("-FILL") + warning("-lanes2") +
             warning("-CARRAY")},
        {{"--"}, warning("--")},
        {{"-i", "-M", "-Q"}, warning("-i") + warning("-M") + warning("-Q")},
        {{"-16k", "-x8", "-Sym", "-SREC", "-coe2"},
         warning("-16k") + warning("-x8") + warning("-Sym") + warning("-SREC") + warning("-coe2")},
        {{"", "-BIN"}, ""},  // after an empty argument nothing is scanned
        {{"+x", "-BIN"}, warning("-BIN")},
    };
    const std::string source = ".BYTE 1,2\r\nNOP\r\n";
    Workspace base;
    base.write("prog.s", source);
    const Result plain = base.run({"prog.s", "-list"});
    const std::string image = base.read("boot_rom.txt");
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", source);
        std::vector<std::string> args = {"prog.s", "-list"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.errors, c.warnings) << c.options[0];
        EXPECT_EQ(r.status, 0) << c.options[0];
        EXPECT_EQ(r.console, plain.console) << c.options[0];
        if (c.options[0] == "+x") {
            EXPECT_EQ(ws.read("+x"), image);
        } else {
            EXPECT_EQ(ws.read("boot_rom.txt"), image) << c.options[0];
        }
    }
}

TEST(OptionWarnings, RecognisedOptionsDoNotWarn) {
    const std::vector<std::vector<std::string>> option_sets = {
        {"-list", "-code", "-mif", "-bin", "-ihex"},
        {"-0", "-1", "-2", "-4", "-8", "-16", "-32"},
        {"-srec", "-coe", "-sym", "-Iinc", "-I/x"},
    };
    for (const auto& options : option_sets) {
        Workspace ws;
        ws.write("prog.s", ".BYTE 1\r\n");
        std::vector<std::string> args = {"prog.s"};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 0) << options[0];
        EXPECT_EQ(r.errors, "") << options[0];
    }
}

}  // namespace
}  // namespace velmot::e2e
