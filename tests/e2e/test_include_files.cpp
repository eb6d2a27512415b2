// Include files through the real binary: reading goes on in the named file and
// comes back to the main file exactly where it was left; error lines name the
// file being read and count its own lines, the final line count counts the
// lines of all files. Images are raw binary files of one kbyte (-bin).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, text; the first is the main file

std::vector<std::string> sorted_names(const Files& files) {
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f.first);
    std::sort(names.begin(), names.end());
    return names;
}

// ---------------------------------------------------------------------------
// Error lines inside and after include files

TEST(IncludeErrors, LineNumbersAndFileNames) {
    struct Case {
        const char* what;
        Files files;
        std::string line;
    };
    const std::string syntax = " Syntax Error";
    const Case cases[] = {
        {"line 3 of the include file",
         {{"prog.s", ".INCLUDE 'lib.s'\nNOP\n"}, {"lib.s", "NOP\nNOP\nFOO R0\n"}},
         error_line(3, key("FOO"), syntax, "lib.s")},
        {"line 1 of the include file",
         {{"prog.s", "NOP\nNOP\n.INCLUDE 'lib.s'\n"}, {"lib.s", "FOO R0\n"}},
         error_line(1, key("FOO"), syntax, "lib.s")},
        {"main file after the include file",
         {{"prog.s", ".INCLUDE 'lib.s'\nFOO R0\n"}, {"lib.s", "NOP\nNOP\nNOP\n"}},
         error_line(2, key("FOO"), syntax, "prog.s")},
        {"main file, lines before and after the include",
         {{"prog.s", "NOP\n.INCLUDE 'lib.s'\n\nNOP\nFOO R0\n"}, {"lib.s", "NOP\n; two\n"}},
         error_line(5, key("FOO"), syntax, "prog.s")},
        {"main file after two include files",
         {{"prog.s", ".INCLUDE 'a.s'\n.INCLUDE 'b.s'\nNOP\nFOO R0\n"}, {"a.s", "NOP\n\n"}, {"b.s", "NOP\nNOP\nNOP\n"}},
         error_line(4, key("FOO"), syntax, "prog.s")},
        {"main file after an include file without a final line end",
         {{"prog.s", ".INCLUDE 'lib.s'\nFOO R0\n"}, {"lib.s", "NOP\n.BYTE 5"}},
         error_line(2, key("FOO"), syntax, "prog.s")},
        {"last line of an include file without a line end",
         {{"prog.s", ".INCLUDE 'lib.s'\nNOP\n"}, {"lib.s", "NOP\nFOO R0"}},
         error_line(2, key("FOO"), syntax, "lib.s")},
        {"statement after the .INCLUDE on the same line",
         {{"prog.s", "NOP\n.INCLUDE 'lib.s' FOO R0\n"}, {"lib.s", "NOP\nNOP\n"}},
         error_line(2, key("FOO"), syntax, "prog.s")},
        {"include file inside an include file",
         {{"prog.s", ".INCLUDE 'lib.s'\nNOP\n"}, {"lib.s", "NOP\n.INCLUDE 'deeper.s'\nNOP\n"},
          {"deeper.s", "NOP\nFOO R0\n"}},
         error_line(2, key("FOO"), syntax, "deeper.s")},
        {"the same file twice defines its label twice",
         {{"prog.s", ".INCLUDE 'lib.s'\n.INCLUDE 'lib.s'\n"}, {"lib.s", "SUB: NOP\n"}},
         error_line(1, "SUB         ", " Label already defined", "lib.s")},
    };
    for (const Case& c : cases) {
        Workspace ws;
        for (const auto& f : c.files) ws.write(f.first, f.second);
        const Result r = ws.run({"prog.s", "-bin", "-list"});
        EXPECT_EQ(r.console, error_console(c.line)) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(ws.files(), sorted_names(c.files)) << c.what;
    }
}

// An include file that cannot be opened ends the run like a main file that
// cannot be opened, naming the include file.
TEST(IncludeErrors, UnopenableIncludeFileEndsTheRun) {
    Workspace ws;
    ws.write("prog.s", "NOP\n.INCLUDE 'missing.s'\nNOP\n");
    const Result r = ws.run({"prog.s", "-bin", "-list"});
    EXPECT_EQ(r.console, kBanner + kProgress + "\r%-I- Anything wrong with input-file !: missing.s\n" + kSorry);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"});
}

// A control character cannot stand in a file name (a NUL would cut the name
// where the system reads it): the operand is a syntax error of the
// .INCLUDE, and nothing is opened, although a file named by the characters
// before the NUL is there. The console names the line of the next token, as
// for any error in the last token of a line; with -k the run goes on.
TEST(IncludeErrors, ControlCharacterInTheNameOpensNothing) {
    struct Case {
        const char* what;
        std::string operand;
    };
    const std::string long_name = "'" + std::string(80, 'a') + std::string("\0", 1) + "b.s'";
    const Case cases[] = {
        {"a NUL inside", std::string("'inc.s\0zz'", 10)},
        {"a NUL at the end", std::string("'inc.s\0'", 8)},
        {"character 1", "'inc.s\x01'"},
        {"character 31", "'inc\x1F.s'"},
        {"a tab", "'inc.s\t'"},
        {"DEL", "'inc.s\x7F'"},
        {"a NUL in double quotes", std::string("\"inc.s\0zz\"", 10)},
        {"a NUL beyond the 80 characters of a token", long_name},
    };
    for (const Case& c : cases) {
        // The token as the error line shows it: at most 80 characters, a
        // double-quoted one in capitals.
        std::string token = c.operand.substr(0, 80);
        if (token[0] == '"')
            for (char& ch : token) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::string source = "NOP\r\n.INCLUDE " + c.operand + "\r\nNOP\r\n FOO R0\r\n";
        for (const bool keep_going : {false, true}) {
            Workspace ws;
            ws.write("prog.s", source);
            ws.write("inc.s", ".BYTE 1\r\n");
            ws.write("INC.S", ".BYTE 1\r\n");
            std::vector<std::string> args = {"prog.s", "-bin", "-list"};
            if (keep_going) args.push_back("-k");
            const Result r = ws.run(args);
            const std::string first = error_line(3, token, " Syntax Error");
            const std::string diagnostic = "prog.s:2:10: error: Syntax Error at '" + token + "'\n";
            if (keep_going) {
                EXPECT_EQ(r.console, kBanner + kProgress + "\r" + first + "\n\r" +
                                         error_line(4, key("FOO"), " Syntax Error") + "\n\r     4\n" +
                                         "     0 Destination-Labels\n" + kSorry)
                    << c.what;
                EXPECT_EQ(r.errors, diagnostic + "prog.s:4:2: error: Syntax Error at 'FOO'\n") << c.what;
            } else {
                EXPECT_EQ(r.console, error_console(first)) << c.what;
                EXPECT_EQ(r.errors, diagnostic) << c.what;
            }
            EXPECT_EQ(r.status, 1) << c.what;
            // -k writes the listing of the failed run, nothing else.
            std::vector<std::string> files = {"INC.S", "inc.s", "prog.s"};
            if (keep_going) files.push_back("prog.s.LST");
            EXPECT_EQ(ws.files(), files) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------
// Successful runs: the bytes come in reading order, the line count counts
// every line of every file (a last line without a line end excepted).

TEST(IncludeReading, IncludedStatementsInReadingOrder) {
    struct Case {
        const char* what;
        Files files;
        std::string bytes;
        long lines;
        int labels;
        int opcodes;
    };
    const Case cases[] = {
        {"statement after the .INCLUDE on the same line comes after the whole file",
         {{"prog.s", ".INCLUDE 'lib.s' .BYTE 9\n.BYTE 8\n"}, {"lib.s", ".BYTE 1\n.BYTE 2\n"}}, "01 02 09 08", 4, 0, 0},
        {"include file without a final line end",
         {{"prog.s", ".INCLUDE 'lib.s'\n.BYTE 6\n"}, {"lib.s", "NOP\n.BYTE 5"}}, "A2 05 06", 3, 0, 1},
        {"the same file twice",
         {{"prog.s", ".INCLUDE 'lib.s'\n.BYTE 3\n.INCLUDE 'lib.s'\n"}, {"lib.s", ".BYTE 1,2\n"}},
         "01 02 03 01 02", 5, 0, 0},
        {"comment and blank lines of both files are counted",
         {{"prog.s", "; main\n.INCLUDE 'lib.s'\nNOP\n"}, {"lib.s", "; lib\n\nNOP\n; end\n"}}, "A2 A2", 7, 0, 2},
        {"labels of the include file are known in the main file",
         {{"prog.s", "NOP\n.INCLUDE 'lib.s'\n.DOUBLE SUB+1\n"}, {"lib.s", "SUB: NOP\n"}},
         "A2 A2 02 00 00 00", 4, 1, 2},
        {"the main file's next statement after an include file that ends after a string",
         {{"prog.s", ".INCLUDE 'lib.s'\nNOP\n"}, {"lib.s", " .ASCII \"j\"\n"}}, "6A A2", 3, 0, 1},
        {"the same after an include file whose last line is a comment after a string",
         {{"prog.s", ".INCLUDE 'lib.s'\n.BYTE 7\n"}, {"lib.s", ".ASCII \"ab\" ; text\n"}}, "61 62 07", 3, 0, 0},
        {"a name in double quotes arrives in capitals without them",
         {{"prog.s", ".INCLUDE \"lib.s\"\n"}, {"LIB.S", ".BYTE 4\n"}}, "04", 2, 0, 0},
    };
    for (const Case& c : cases) {
        Workspace ws;
        for (const auto& f : c.files) ws.write(f.first, f.second);
        const Result r = ws.run({"prog.s", "-bin"});
        const long n = c.bytes.empty() ? 0 : (long)(c.bytes.size() + 1) / 3;
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.console;
        EXPECT_EQ(r.console, ok_console({.lines = c.lines, .labels = c.labels, .bytes = n, .opcodes = c.opcodes}))
            << c.what;
        ASSERT_TRUE(ws.exists("code.bin")) << c.what;
        const std::string raw = ws.read("code.bin");
        EXPECT_EQ(hex_bytes(raw.substr(0, n)), c.bytes) << c.what;
        EXPECT_EQ(raw.substr(n), std::string(1024 - n, '\xFF')) << c.what;
    }
}

// The warnings of the data directives name the count of all lines completed,
// not the line number within the include file.
TEST(IncludeReading, WarningsCountTheLinesOfAllFiles) {
    Workspace ws;
    ws.write("prog.s", "NOP\n.INCLUDE 'lib.s'\n");
    ws.write("lib.s", "NOP\n.BYTE 300,1\n");
    const Result r = ws.run({"prog.s", "-bin"});
    EXPECT_EQ(r.console, ok_console({.lines = 4,
                                     .bytes = 4,
                                     .opcodes = 2,
                                     .reading = "\rWarning in line 3 : Byte out-of-range \n"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(hex_bytes(ws.read("code.bin").substr(0, 4)), "A2 A2 2C 01");
}

}  // namespace
}  // namespace velmot::e2e
