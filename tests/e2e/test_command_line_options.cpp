// End-to-end tests of the command-line options that fit velmot into make,
// shells and terminals: -o, -I and -D as two words, "-" for standard input
// and standard output, -q, -MD and the colours of standard error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// NOP, then two data bytes: the image A2 01 02.
const std::string kSource = "        NOP\r\n        .BYTE 1,2\r\n";
const std::string kBytes = "\xA2\x01\x02";

// The console of a successful run of kSource with -bin -0.
std::string source_console() { return ok_console({.lines = 2, .bytes = 3, .opcodes = 1}); }

TEST(ImageName, DashOAndTwoWordOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string image;  // the file that holds the image
    };
    const Case cases[] = {
        {{"prog.s", "-o", "out.bin", "-bin", "-0"}, "out.bin"},
        {{"prog.s", "-bin", "-oout.bin", "-0"}, "out.bin"},
        {{"prog.s", "-o", "-list", "-bin", "-0"}, "-list"},  // the word after -o is the name, whatever it is
        // -I and -D as two words: the folder and the constant, not the image name.
        {{"prog.s", "-I", "inc", "-D", "COUNT=2", "-bin", "-0"}, "code.bin"},
        {{"prog.s", "-Iinc", "-DCOUNT=2", "-bin", "-0"}, "code.bin"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        const bool included = c.args[2] == "-I" || c.args[2] == "-Iinc";
        ws.write("prog.s", included ? ".INCLUDE 'part.inc'\r\n" : kSource);
        std::filesystem::create_directory(ws.path("inc"));
        ws.write("inc/part.inc", "        NOP\r\n        .BYTE 1,COUNT\r\n");
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 0) << c.args[2] << r.console << r.errors;
        EXPECT_EQ(r.errors, "") << c.args[2];
        EXPECT_EQ(ws.read(c.image), kBytes) << c.args[2];
        EXPECT_FALSE(ws.exists("code.bin") && c.image != "code.bin") << c.args[2];
    }
}

TEST(ImageName, CommandLineErrorsWriteNothing) {
    struct Case {
        std::vector<std::string> options;
        std::string errors;
    };
    const Case cases[] = {
        {{"-o"}, "velmot: error: option '-o' needs a file name\n"},
        {{"-o", "", "-bin"}, "velmot: error: option '-o' needs a file name\n"},
        {{"-I"}, "velmot: error: option '-I' needs a folder\n"},
        {{"-bin", "-D"}, "velmot: error: option '-D' needs a name\n"},
        {{"a.bin", "-o", "b.bin"}, "velmot: error: the image is named more than once: 'a.bin' and -o 'b.bin'\n"},
        {{"-o", "a.bin", "-o", "b.bin"},
         "velmot: error: the image is named more than once: -o 'a.bin' and -o 'b.bin'\n"},
        {{"-MD", "-"}, "velmot: error: option '-MD' needs an image file: the image goes to standard output\n"},
        {{"-lanes", "2", "-"}, "velmot: error: option '-lanes' needs image files: the image goes to standard output\n"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", kSource);
        std::vector<std::string> args = {"prog.s"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 1) << c.options[0];
        // With the image on standard output the console text is on standard
        // error too.
        const bool moved = c.options.back() == "-";
        EXPECT_EQ(r.errors, moved ? kBanner + c.errors + kSorry : c.errors) << c.options[0];
        EXPECT_EQ(r.console, moved ? "" : kBanner + kSorry) << c.options[0];
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << c.options[0];
    }
}

// ---------------------------------------------------------------------------
// Standard input and standard output, through real pipes.

TEST(StandardStreams, SourceFromAPipe) {
    // A source read from a pipe assembles as the same source read from its
    // file: the same console, image, listing and symbol file.
    Workspace ws;
    const std::string source = "START:  NOP\r\nN       .EQU 2\r\n        .BYTE 1,N\r\n";
    ws.write("prog.s", source);
    std::filesystem::create_directory(ws.path("inc"));
    ws.write("inc/two.inc", "        .BYTE 2\r\n");
    const Result file = ws.run({"prog.s", "-bin", "-0", "-list", "-code", "-sym"});
    ASSERT_EQ(file.status, 0) << file.errors;
    const std::string listing = ws.read("prog.s.LST"), symbols = ws.read("prog.s.SYM");
    std::filesystem::remove(ws.path("code.bin"));
    const Result r = ws.shell("cat prog.s | " + velmot_command() + " - -bin -0 -list -code -sym");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.console, file.console);
    EXPECT_EQ(ws.read("code.bin"), kBytes);
    // The listing and the symbol file are named after "stdin".
    EXPECT_EQ(ws.read("stdin.LST"), listing);
    EXPECT_EQ(ws.read("stdin.SYM"), symbols);
    EXPECT_EQ(symbols, "00000000 L START\r\n00000002 C N\r\n");

    // Include files are looked for from the working directory and in -I.
    const Result inc = ws.shell("printf \"        NOP\\r\\n        .BYTE 1\\r\\n        .INCLUDE 'two.inc'\\r\\n\" | " +
                                velmot_command() + " - -bin -0 -I inc");
    EXPECT_EQ(inc.status, 0) << inc.errors;
    EXPECT_EQ(ws.read("code.bin"), kBytes);
}

TEST(StandardStreams, ErrorsInStandardInputNameStdin) {
    Workspace ws;
    const Result r = ws.shell("printf '        NOP\\r\\n        FOO R0\\r\\n' | " + velmot_command() + " -");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, error_console(error_line(2, key("FOO"), " Syntax Error", "<stdin>"), 0));
    EXPECT_NE(r.errors.find("<stdin>:2:9: error: Syntax Error at 'FOO'\n"), std::string::npos) << r.errors;
    EXPECT_EQ(ws.files(), std::vector<std::string>{});
}

TEST(StandardStreams, ImageToAPipe) {
    for (const std::vector<std::string>& image : {std::vector<std::string>{"-"}, {"-o", "-"}}) {
        Workspace ws;
        ws.write("prog.s", kSource);
        std::string cmd = velmot_command() + " prog.s -bin -0";
        for (const std::string& a : image) cmd += " " + a;
        // Standard output holds the image alone; the console text is on
        // standard error.
        const Result r = ws.shell(cmd + " | cat");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, kBytes);
        EXPECT_EQ(r.errors, source_console());
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"});
    }
    // Both at once: the source from one pipe, the image into another, as
    // Intel HEX: one record of 32 bytes (A2 01 02 and 29 bytes FF, checksum
    // 58), then the end record.
    Workspace ws;
    ws.write("prog.s", kSource);
    const Result r = ws.shell("cat prog.s | " + velmot_command() + " - - -ihex -0 | cat");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, ":20000000A20102" + std::string(58, 'F') + "58\r\n:00000001FF\r\n");
    EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"});
}

TEST(StandardStreams, FailedRunWritesNothingToStandardOutput) {
    Workspace ws;
    ws.write("prog.s", "        BR NOWHERE\r\n");
    const Result r = ws.shell(velmot_command() + " prog.s - -bin -0 | cat");
    EXPECT_EQ(r.status, 0);  // cat's
    EXPECT_EQ(r.console, "");
    EXPECT_NE(r.errors.find(kSorry), std::string::npos) << r.errors;
    EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"});
}

// ---------------------------------------------------------------------------
// -q

TEST(Quiet, NoConsoleTextOnSuccessAllOfItOnFailure) {
    struct Case {
        std::string source;
        std::vector<std::string> options;
        int status;
        std::string console;    // without -q
        std::string errors;     // the same with and without -q
    };
    const Case cases[] = {
        {kSource, {"-bin", "-0"}, 0, source_console(), ""},
        // A warning still goes to standard error.
        {"        MOVB 256,R0\r\n", {"-bin", "-0"}, 0,
         ok_console({.lines = 1, .bytes = 3, .opcodes = 1, .reading = "\rWarning in line 1 : Byte out-of-range \n"}),
         "prog.s:1:14: warning: Byte out-of-range\n"},
        // A failed run keeps its console text: written at its end.
        {"        FOO R0\r\n", {"-bin", "-0"}, 1, error_console(error_line(1, key("FOO"), " Syntax Error")),
         "prog.s:1:9: error: Syntax Error at 'FOO'\n"},
        // So does a run that ends with another status than 0: an image
        // larger than the ROM (written all the same).
        {"        .SPACE 1025\r\n", {"-bin"}, 202,
         ok_console({.lines = 1, .bytes = 1025, .writer = kRomError}),
         "prog.s:1:1: error: ROM File not large enough: the image has 1025 bytes, the ROM 1024 bytes\n"},
    };
    for (const Case& c : cases) {
        for (const bool quiet : {false, true}) {
            Workspace ws;
            ws.write("prog.s", c.source);
            std::vector<std::string> args = {"prog.s"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            if (quiet) args.push_back("-q");
            const Result r = ws.run(args);
            EXPECT_EQ(r.status, c.status) << c.source << quiet;
            EXPECT_EQ(r.console, quiet && c.status == 0 ? "" : c.console) << c.source << quiet;
            EXPECT_EQ(r.errors, c.errors) << c.source << quiet;
            EXPECT_EQ(ws.exists("code.bin"), c.status != 1) << c.source << quiet;
        }
    }
}

// ---------------------------------------------------------------------------
// -MD

TEST(MakeRule, NamesEveryFileReadOnceInOrder) {
    Workspace ws;
    std::filesystem::create_directories(ws.path("sub dir"));
    std::filesystem::create_directories(ws.path("src"));
    ws.write("src/prog.s", ".INCLUDE 'b$.inc'\r\n.INCLUDE 'a #1.inc'\r\n.INCLUDE 'b$.inc'\r\n.INCLUDE 'near.inc'\r\n");
    ws.write("sub dir/a #1.inc", ".BYTE 1\r\n");
    ws.write("sub dir/b$.inc", ".BYTE 2\r\n");
    ws.write("src/near.inc", ".BYTE 3\r\n");
    const Result r = ws.run({"src/prog.s", "-I", "sub dir", "-o", "out 1.bin", "-bin", "-0", "-MD"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ws.read("out 1.bin"), "\x02\x01\x02\x03");
    // Names as opened from the working directory; a blank escaped by a
    // backslash, $ doubled, # escaped; one line ended by a line feed.
    EXPECT_EQ(ws.read("out 1.bin.d"),
              "out\\ 1.bin: src/prog.s sub\\ dir/b$$.inc sub\\ dir/a\\ \\#1.inc src/near.inc\n");
}

TEST(MakeRule, WrittenWithTheOtherOutputsOrNotAtAll) {
    Workspace ws;
    ws.write("prog.s", "        BR NOWHERE\r\n");
    ws.write("code.bin.d", "old rule\n");
    // A failed run leaves the rule there was.
    EXPECT_EQ(ws.run({"prog.s", "-bin", "-MD"}).status, 1);
    EXPECT_EQ(ws.read("code.bin.d"), "old rule\n");
    // A rule that would replace the source is refused before anything is
    // written.
    ws.write("x.d", kSource);
    const Result r = ws.run({"x.d", "x", "-MD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("Error : make rule file \"x.d\" is also the source file \"x.d\"\n"), std::string::npos)
        << r.console;
    EXPECT_EQ(ws.read("x.d"), kSource);
    EXPECT_FALSE(ws.exists("x"));
    // Without -MD there is no rule, and the name is the source's to have.
    EXPECT_EQ(ws.run({"x.d", "x", "-bin"}).status, 0);
    EXPECT_EQ(ws.read("x.d"), kSource);
    std::filesystem::remove(ws.path("x"));
    // With byte lanes the rule's targets are the file of each lane.
    EXPECT_EQ(ws.run({"x.d", "rom.bin", "-bin", "-0", "-lanes", "2", "-MD"}).status, 0);
    EXPECT_EQ(ws.read("rom.bin.d"), "rom_0.bin rom_1.bin: x.d\n");
    // The image and its rule from standard input: the rule names no source.
    const Result in = ws.shell("cat x.d | " + velmot_command() + " - y.bin -bin -0 -MD");
    EXPECT_EQ(in.status, 0) << in.errors;
    EXPECT_EQ(ws.read("y.bin.d"), "y.bin:\n");
}

// make reads the rule back: the image is rebuilt when an include file
// changes, and only then.
TEST(MakeRule, MakeRebuildsTheImageWhenAnIncludeFileChanges) {
    if (!have_tool("make")) GTEST_SKIP() << "make not found (Debian package make)";
    Workspace ws;
    std::filesystem::create_directories(ws.path("inc"));
    ws.write("prog.s", "        NOP\r\n        .INCLUDE 'data.inc'\r\n");
    ws.write("inc/data.inc", "        .BYTE 1,2\r\n");
    ws.write("Makefile", "rom.bin: ; " + velmot_command() +
                             " prog.s -o rom.bin -bin -0 -q -MD -I inc\n-include rom.bin.d\n");
    const std::string make = "make --no-print-directory ";
    ASSERT_EQ(ws.shell("touch -d '2001-01-01 00:00' prog.s inc/data.inc").status, 0);
    Result r = ws.shell(make);
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    EXPECT_EQ(ws.read("rom.bin"), kBytes);
    ASSERT_EQ(ws.shell("touch -d '2001-01-02 00:00' rom.bin rom.bin.d").status, 0);
    EXPECT_EQ(ws.shell(make + "-q rom.bin").status, 0) << "up to date";
    // A newer include file, found through -I: rebuilt.
    ws.write("inc/data.inc", "        .BYTE 3,4\r\n");
    ASSERT_EQ(ws.shell("touch -d '2001-01-03 00:00' inc/data.inc").status, 0);
    EXPECT_EQ(ws.shell(make + "-q rom.bin").status, 1) << "out of date";
    r = ws.shell(make);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(ws.read("rom.bin"), "\xA2\x03\x04");
}

// ---------------------------------------------------------------------------
// Colour on a terminal

// Runs velmot in the workspace with its standard error on a pseudo-terminal
// (standard output on /dev/null) and returns what the terminal received.
std::string stderr_on_terminal(const Workspace& ws, const std::vector<std::string>& args, bool no_color) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no pseudo-terminal";
    const std::string slave = ::ptsname(master);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int s = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        const int null = ::open("/dev/null", O_WRONLY);
        if (s < 0 || null < 0 || ::dup2(s, 2) < 0 || ::dup2(null, 1) < 0 || ::chdir(ws.path("").c_str()) != 0)
            ::_exit(127);
        if (no_color) ::setenv("NO_COLOR", "", 1); else ::unsetenv("NO_COLOR");
        exec_velmot(args);
    }
    std::string text;
    char buf[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) break;  // EIO: the last writer has closed the terminal
        text.append(buf, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    return text;
}

TEST(Colour, ErrorAndWarningOnATerminalUnlessNoColor) {
    Workspace ws;
    const std::vector<std::string> args = {"nothere.s", "-BIN"};
    // The terminal turns each line feed into CR LF.
    const std::string plain =
        "velmot: error: nothere.s: No such file or directory\r\n";
    const std::string coloured =
        "velmot: \33[01;31m\33[Kerror: \33[m\33[Knothere.s: No such file or directory\r\n";
    EXPECT_EQ(stderr_on_terminal(ws, args, false), coloured);
    EXPECT_EQ(stderr_on_terminal(ws, args, true), plain);

    ws.write("prog.s", kSource);
    EXPECT_EQ(stderr_on_terminal(ws, {"prog.s", "-BIN"}, false),
              "velmot: \33[01;35m\33[Kwarning: \33[m\33[Koption '-BIN' not recognised, ignored\r\n");
    // Not on a terminal: plain text.
    const Result r = ws.run({"nothere.s"});
    EXPECT_EQ(r.errors, "velmot: error: nothere.s: No such file or directory\n");
}

}  // namespace
}  // namespace velmot::e2e
