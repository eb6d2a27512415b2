// The library against the command: the same source, include files and
// options through the real velmot binary on files and through velmot::assemble
// in memory give the same exit status, console text, standard error text and
// files, byte for byte. And the library alone: its records, repeated calls,
// calls from several threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "velmot/velmot.h"

namespace {

using velmot::e2e::lines_of;
using velmot::e2e::Workspace;

// One row drives both sides of the comparison: the source and include texts become files for the
// command and stay strings for the library, and the options follow prog.s in the one argument list
// that both use. The include paths are relative to the workspace.
struct Case {
    const char* name;
    std::string source;
    std::map<std::string, std::string> includes;  // path -> text
    std::vector<std::string> options;             // the arguments after prog.s
};

// The branches go back to labels already defined, and the last statement stores the address of
// tab, so the image holds displacements and an address besides plain data.
const std::string kProgram =
    "start:  movd 0,r0\r\n"
    "loop:   addqd 1,r0\r\n"
    "        cmpd 10,r0\r\n"
    "        bgt loop\r\n"
    "        br start\r\n"
    "tab:    .BYTE 1,2,3\r\n"
    "        .DOUBLE tab\r\n";

// A new row needs no other change as long as its files land in the top folder of the workspace and
// it adds no unknown option other than -x, whose warning the test spells out. Rows that fail
// belong here too, because status, messages and files are compared for them in the same way. The
// oversized image, for instance, puts 1500 bytes against a ROM of 1 kbyte.
const std::vector<Case> kCases = {
    {"hex text", kProgram, {}, {}},
    {"mif", kProgram, {}, {"-mif", "-2"}},
    {"binary", kProgram, {}, {"-bin", "-0"}},
    {"intel hex", kProgram, {}, {"-ihex", "-0", "rom.hex"}},
    {"s-records", kProgram, {}, {"-srec"}},
    {"coe", kProgram, {}, {"-coe", "-1"}},
    {"listing with code and symbols", "N .EQU 5\r\n" + kProgram, {}, {"-list", "-code", "-sym", "-bin"}},
    {"errors with -k", "  movd 0,r0\r\n  foo r1\r\n  movd r9,r0\r\n  br nowhere\r\n", {}, {"-k", "-list"}},
    {"errors with -k in an include file and a macro",
     "  .MACRO SETR\r\n  movd r9,r0\r\n  zap\r\n  .ENDM\r\n  .INCLUDE 'e.inc'\r\n  SETR\r\n  br nowhere\r\n",
     {{"e.inc", "  nop\r\n  foo\r\n"}},
     {"-k"}},
    {"first error only", "  movd 0,r0\r\n  foo r1\r\n  bar r2\r\n", {}, {}},
    {"undefined label", "  br nowhere\r\n", {}, {"-bin"}},
    {"include found in a folder of -I",
     "  .INCLUDE 'defs.inc'\r\n  movd VALUE,r0\r\n",
     {{"inc/defs.inc", "VALUE .EQU 7\r\n  .BYTE VALUE\r\n"}},
     {"-Iinc", "-bin", "-0", "-list"}},
    {"include not found", "  .INCLUDE 'none.inc'\r\n", {}, {"-Iinc"}},
    {"include of itself", "  .INCLUDE 'a.inc'\r\n", {{"a.inc", "  .INCLUDE 'a.inc'\r\n"}}, {}},
    {"define and unknown option", "  .BYTE LEVEL\r\n", {}, {"-DLEVEL=3", "-x", "-bin", "-0"}},
    {"bad define", "  nop\r\n", {}, {"-D9=1"}},
    {"image larger than the rom", "  .BLKB 1500\r\n", {}, {"-bin", "-1"}},
    {"image named as the source", "  nop\r\n", {}, {"prog.s"}},
    {"warning", "  .BYTE 300\r\n", {}, {"-bin", "-0"}},
    {"byte lanes with a fill byte", kProgram, {}, {"-bin", "-1", "-lanes", "2", "-fill", "EA"}},
    {"word width", kProgram, {}, {"-mif", "-w16"}},
    {"c array of a large rom", kProgram, {}, {"-carray", "-64"}},
    {"word width of a format without words", kProgram, {}, {"-w8", "-bin"}},
    {"quiet", kProgram, {}, {"-q", "-o", "rom.bin", "-bin"}},
    {"quiet and failed", "  foo\r\n", {}, {"-q"}},
    {"make rule of an image and its include file",
     "  .INCLUDE 'defs.inc'\r\n",
     {{"inc/defs.inc", "  .BYTE 5\r\n"}},
     {"-MD", "-I", "inc", "-ihex", "-0"}},
};

// A record written as standard error writes it.
std::string as_line(const velmot::Diagnostic& d) {
    // A severity that is neither warning nor note is written as error.
    const char* kind = d.severity == velmot::Severity::warning ? "warning"
                       : d.severity == velmot::Severity::note  ? "note"
                                                               : "error";
    // A record without a file has no place to show, so the program's name stands where file, line
    // and column would be.
    if (d.file.empty()) return std::string("velmot: ") + kind + ": " + d.text;
    return d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + kind + ": " + d.text;
}

// The command runs first on real files, then the library gets the same texts in memory. Its
// options come from parsing the very arguments the command was given, so a difference in the
// results cannot come from options set by hand.
TEST(Library, GivesTheCommandsStatusConsoleErrorsAndFiles) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        ws.write("prog.s", c.source);
        for (const auto& [path, text] : c.includes) {
            // A path such as inc/defs.inc needs its folder before the file can be written; for a
            // plain name the parent is the workspace itself, and creating a folder that exists is
            // no error.
            std::filesystem::create_directories(std::filesystem::path(ws.path(path)).parent_path());
            ws.write(path, text);
        }
        // Made for every row, so that -Iinc names an existing folder even where no include file
        // lies in it; the collection of written files below leaves it out again.
        std::filesystem::create_directories(ws.path("inc"));
        std::vector<std::string> args{"prog.s"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const velmot::e2e::Result command = ws.run(args);

        const velmot::CommandLine line = velmot::parse_command_line(args);
        const velmot::Result library =
            velmot::assemble(line.source, c.source, line.options, velmot::include_map(c.includes));

        EXPECT_EQ(library.status, command.status);
        // Success means status 0 exactly: a run that ends with another status counts as not
        // successful, even if it wrote files.
        EXPECT_EQ(library.success, command.status == 0);
        EXPECT_EQ(library.console, command.console);
        // The command alone warns of the option it does not know.
        std::string errors = command.errors;
        if (!line.unrecognised.empty()) {
            // The text is fixed to -x, so a row with another unknown option would stop the test
            // here. The warning must stand at the very start of the error text, since it is cut
            // off by its length.
            const std::string warning = "velmot: warning: option '-x' not recognised, ignored\n";
            ASSERT_EQ(errors.substr(0, warning.size()), warning);
            errors.erase(0, warning.size());
        }
        EXPECT_EQ(library.errors, errors);

        // Inputs are left out by name, so what remains is what the command wrote. An output that
        // the library returned under the name prog.s would therefore show as a difference.
        std::map<std::string, std::string> written;
        for (const std::string& name : ws.files())
            if (name != "prog.s" && name != "inc" && !c.includes.count(name)) written[name] = ws.read(name);
        // Keyed by name, so the order of the library's files plays no part here; the test of the
        // kinds below checks that order.
        std::map<std::string, std::string> returned;
        for (const velmot::Output& f : library.files) returned[f.name] = f.bytes;
        EXPECT_EQ(returned, written);

        // Every error and warning line of standard error is a record.
        std::vector<std::string> expected;
        // Lines without one of the three markers are passed over. The records must then match in
        // number and order as well as in text.
        for (const std::string& l : lines_of(library.errors))
            if (l.find(": error: ") != std::string::npos || l.find(": warning: ") != std::string::npos ||
                l.find(": note: ") != std::string::npos)
                expected.push_back(l);
        std::vector<std::string> records;
        for (const velmot::Diagnostic& d : library.diagnostics) records.push_back(as_line(d));
        EXPECT_EQ(records, expected);
    }
}

TEST(Library, ReturnsTheImageListingAndSymbolsByKind) {
    velmot::Options o;
    o.format = velmot::Format::bin;
    o.rom_kbytes = 0;
    o.listing = o.symbols = o.make_rule = true;
    const velmot::Result r = velmot::assemble("a/prog.s", "X .EQU 2\r\nL: .BYTE 1,X,3\r\n", o);
    ASSERT_TRUE(r.success) << r.console;
    EXPECT_EQ(r.image(), std::string("\x01\x02\x03", 3));
    // An assertion that ends the test, because the lines below index up to element 3.
    ASSERT_EQ(r.files.size(), 4u);
    EXPECT_EQ(r.files[3].kind, "make rule");
    EXPECT_EQ(r.files[3].name, "code.bin.d");
    EXPECT_EQ(r.files[0].kind, "image");
    EXPECT_EQ(r.files[0].name, "code.bin");
    EXPECT_EQ(r.files[1].kind, "listing");
    EXPECT_EQ(r.files[1].name, "a/prog.s.LST");
    EXPECT_EQ(r.files[2].kind, "symbols");
    EXPECT_EQ(r.files[2].name, "a/prog.s.SYM");
    // The label L has the address 0 and the constant X the value 2; the letter between value and
    // name tells the two apart.
    EXPECT_EQ(r.symbols(), "00000000 L L\r\n00000002 C X\r\n");
    EXPECT_NE(r.listing().find("L: .BYTE 1,X,3"), std::string::npos);
    ASSERT_NE(r.file("code.bin"), nullptr);
    EXPECT_EQ(r.file("boot_rom.txt"), nullptr);
}

// The error lies on the second line of an include file, so its place must be counted in that file
// and not in the main source.
TEST(Library, DiagnosticsAreRecordsWithTheirPlace) {
    velmot::Options o;
    o.keep_going = true;
    const velmot::Result r = velmot::assemble(
        "prog.s", "  .INCLUDE 'x.inc'\r\n  movd 1,r0\r\n", o,
        velmot::include_map({{"x.inc", "  nop\r\n   foo r1\r\n"}}));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.status, 1);
    // Going on after an error yields more messages but no output file.
    EXPECT_TRUE(r.files.empty());
    ASSERT_EQ(r.diagnostics.size(), 2u);
    const velmot::Diagnostic& d = r.diagnostics[0];
    EXPECT_EQ(d.file, "x.inc");
    EXPECT_EQ(d.line, 2);
    // Columns count from 1: three blanks stand before foo, which puts it in column 4. The message
    // shows the name in capitals although the source has it in small letters.
    EXPECT_EQ(d.column, 4);
    EXPECT_EQ(d.severity, velmot::Severity::error);
    EXPECT_EQ(d.text, "Syntax Error at 'FOO'");
    // The note names the .INCLUDE that led there.
    const velmot::Diagnostic& n = r.diagnostics[1];
    EXPECT_EQ(n.file, "prog.s");
    EXPECT_EQ(n.line, 1);
    // Two blanks stand before .INCLUDE, hence column 3.
    EXPECT_EQ(n.column, 3);
    EXPECT_EQ(n.severity, velmot::Severity::note);
    EXPECT_EQ(n.text, "included from here");
}

TEST(Library, IncludeFilesAreAskedForUnderTheCommandsPaths) {
    velmot::Options o;
    o.format = velmot::Format::bin;
    o.rom_kbytes = 0;
    o.include_dirs = {"lib"};
    std::vector<std::string> asked;
    const velmot::IncludeReader reader = [&asked](const std::string& path) -> std::optional<std::string> {
        // Noted before the answer, so that paths which were not found appear in the list too.
        asked.push_back(path);
        if (path == "lib/b.inc") return std::string("  .BYTE 2\r\n");
        if (path == "src/a.inc") return std::string("  .BYTE 1\r\n  .INCLUDE 'b.inc'\r\n");
        return std::nullopt;
    };
    const velmot::Result r = velmot::assemble("src/prog.s", "  .INCLUDE 'a.inc'\r\n  .BYTE 3\r\n", o, reader);
    ASSERT_TRUE(r.success) << r.console << r.errors;
    // The bytes also prove the order of the texts: 1 from a.inc, 2 from b.inc nested in it, then 3
    // from the main source.
    EXPECT_EQ(r.image(), "\x01\x02\x03");
    // As written, in the folder of the source, in each -I folder; the
    // source itself is not asked for.
    EXPECT_EQ(asked, (std::vector<std::string>{"a.inc", "src/a.inc", "b.inc", "src/b.inc", "lib/b.inc"}));
}

TEST(Library, HasTheCommandsVersion) {
    Workspace ws;
    EXPECT_EQ(ws.run({"--version"}).console, std::string("velmot ") + velmot::version() + "\n");
}

// Each of the four option sets spoils one setting and leaves the others at their defaults, so each
// refusal has a single cause. The fill values -2 and 256 lie just outside the range from -1 to
// 255.
TEST(Library, RefusesSettingsTheCommandCannotGive) {
    velmot::Options size;
    size.rom_kbytes = 3;
    velmot::Options format;
    format.format = static_cast<velmot::Format>(9);
    velmot::Options fill_below;  // -1 is the format's own fill byte
    fill_below.fill = -2;
    velmot::Options fill_above;
    fill_above.fill = 256;
    for (const velmot::Options& o : {size, format, fill_below, fill_above}) {
        const velmot::Result r = velmot::assemble("prog.s", "  nop\r\n", o);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.files.empty());
        ASSERT_EQ(r.diagnostics.size(), 1u);
        // The settings belong to no source line, so the record carries no file.
        EXPECT_TRUE(r.diagnostics[0].file.empty());
        EXPECT_NE(r.console.find("Sorry, but there was a bug ..."), std::string::npos);
    }
}

// The source of case i: its own bytes, so that a result given to another
// call shows.
std::string numbered_source(int i) {
    // The number is split into low and high byte: 300 gives ".BYTE 44,1", as 300 = 1 * 256 + 44.
    std::string source("  .BYTE ");
    return source.append(std::to_string(i % 256)).append(",").append(std::to_string(i / 256)).append(
        "\r\n  .INCLUDE 'n.inc'\r\n");
}

// The include file has the same name in every call but a different text, so an include text kept
// from another call would show in the image.
velmot::Result numbered_run(int i) {
    velmot::Options o;
    o.format = velmot::Format::bin;
    o.rom_kbytes = 0;
    const std::string name = std::string("p").append(std::to_string(i)).append(".s");
    const std::string include = std::string("  .WORD ").append(std::to_string(i)).append("\r\n");
    return velmot::assemble(name, numbered_source(i), o, velmot::include_map({{"n.inc", include}}));
}

// The low and high byte from .BYTE, then the same pair from .WORD, which stores the low byte
// first: 300 gives 44, 1, 44, 1. This holds for numbers up to 65,535. The braces build the string
// from four characters, so a zero byte would not end it.
std::string numbered_image(int i) {
    return {static_cast<char>(i % 256), static_cast<char>(i / 256), static_cast<char>(i % 256),
            static_cast<char>(i / 256)};
}

TEST(Library, RepeatedCallsGiveTheSameResult) {
    const velmot::Result first = velmot::assemble("prog.s", kProgram, {});
    for (int n = 0; n < 3; ++n) {
        // A failing call stands between the good ones, so anything it left behind would change the
        // next result.
        velmot::Result failed = velmot::assemble("bad.s", "  foo\r\n", {});
        EXPECT_EQ(failed.status, 1);
        const velmot::Result again = velmot::assemble("prog.s", kProgram, {});
        EXPECT_EQ(again.status, first.status);
        EXPECT_EQ(again.console, first.console);
        ASSERT_EQ(again.files.size(), 1u);
        EXPECT_EQ(again.files[0].bytes, first.files[0].bytes);
    }
}

TEST(Library, ThreadsAssemblingAtOnceEachGetTheirOwnResult) {
    constexpr int kThreads = 8, kRuns = 25;
    // Sized before the threads start, so the outer vector never moves and each thread appends only
    // to its own element; that is why no lock is needed.
    std::vector<std::vector<std::string>> images(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &images] {
            // The numbers run from 300 to 499 without repeats: thread 7 ends with 7 * 25 + 24 +
            // 300. So every run has an image of its own, and one handed to the wrong call is
            // noticed.
            for (int k = 0; k < kRuns; ++k) images[t].push_back(numbered_run(t * kRuns + k + 300).image());
        });
    // The images may be read only after all threads have ended, so the checks follow the joins and
    // run in the main thread.
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kRuns; ++k) EXPECT_EQ(images[t][k], numbered_image(t * kRuns + k + 300));
}

}  // namespace
