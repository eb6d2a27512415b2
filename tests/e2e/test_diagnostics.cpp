// End-to-end tests of the diagnostics for editors and logs: every error and
// warning of the console also gives one line "FILE:LINE:COLUMN: error: TEXT"
// on standard error, in the form the gcc problem matchers of common editors
// read.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// The pattern of the gcc problem matcher of VS Code (and of Vim's default
// errorformat, which needs FILE:LINE:COLUMN:MESSAGE).
const std::regex kGccMatcher(R"(^(.*?):(\d+):(\d*):?\s+(?:fatal\s+)?(warning|error):\s+(.*)$)");

// A note that follows an error: where an include file was included, where
// a macro was invoked.
const std::regex kNote(R"(^(.*?):(\d+):(\d+): note: (.*)$)");

struct Case {
    const char* what;
    const char* source;
    std::vector<std::string> args;
    std::vector<std::string> expected;  // the standard error lines
};

TEST(Diagnostics, EveryErrorAndWarningHasAnEditorLine) {
    const Case cases[] = {
        {"a mnemonic that is not in the table", "NOP\r\n  FOO R0\r\n", {"prog.s"},
         {"prog.s:2:3: error: Syntax Error at 'FOO'"}},
        // the console names line 3, where the next token stands
        {"the last token of its line", "MEID R0,R1\r\n\r\nNOP\r\n", {"prog.s"},
         {"prog.s:1:9: error: Illegal register at 'R1'"}},
        {"a tab counts as one column", "\tADDQD 9,R0\r\n", {"prog.s"},
         {"prog.s:1:8: error: Constant out of range at '9'"}},
        {"in an include file, named as written", "NOP\r\n.INCLUDE 'sub/lib.s'\r\nBAR\r\n", {"prog.s"},
         {"sub/lib.s:2:5: error: Syntax Error at 'FOO'", "prog.s:2:1: note: included from here"}},
        {"after an include file, the main file again", ".INCLUDE 'sub/ok.s'\r\nNOP\r\n BAR\r\n", {"prog.s"},
         {"prog.s:3:2: error: Syntax Error at 'BAR'"}},
        {"an include file that cannot be read", "\r\n .INCLUDE 'none.s'\r\n", {"prog.s"},
         {"prog.s:2:11: error: cannot read include file 'none.s': No such file or directory"}},
        {"undefined labels: each reference", "  BR LOOP\r\nL: BEQ LOOP\r\n  MOVD DONE,R0\r\n", {"prog.s"},
         {"prog.s:1:6: error: Destination of LOOP not defined", "prog.s:2:8: error: Destination of LOOP not defined",
          "prog.s:3:8: error: Destination of DONE not defined"}},
        {"a calculation with an undefined label", "A: .DOUBLE A+4\r\n .WORD 1,B-A\r\n", {"prog.s"},
         {"prog.s:2:10: error: Error in calculation: B not defined"}},
        {"an immediate that does not fit its byte", "NOP\r\n  MOVB 256,R0\r\n", {"prog.s", "-bin", "-0"},
         {"prog.s:2:8: warning: Byte out-of-range"}},
        {"an image larger than the ROM, at the start of the source", "NOP\r\n .ALIGN 1024\r\n .BYTE 1\r\n",
         {"prog.s", "-bin"},
         {"prog.s:1:1: error: ROM File not large enough: the image has 1025 bytes, the ROM 1024 bytes"}},
        {"a data item that does not fit its word", " .WORD 1,70000\r\n", {"prog.s"},
         {"prog.s:1:10: warning: Word out-of-range"}},
        {"a calculated data item that does not fit its byte", "A: .BYTE 0\r\n .ALIGN 512\r\nB: .BYTE B-A\r\n",
         {"prog.s", "-2"}, {"prog.s:3:10: warning: Byte out-of-range"}},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        std::filesystem::create_directory(ws.path("sub"));
        ws.write("sub/lib.s", "NOP\r\n    FOO\r\n");
        ws.write("sub/ok.s", "NOP\r\n");
        const Result r = ws.run(c.args);
        EXPECT_EQ(lines_of(r.errors), c.expected) << c.what << "\n" << r.console;
        for (const std::string& line : lines_of(r.errors))
            EXPECT_TRUE(std::regex_match(line, line.find(": note: ") != std::string::npos ? kNote : kGccMatcher))
                << c.what << ": " << line;
    }
}

// An operand left empty is a syntax error on its line: the last line of
// the file, or a line with the next item after it.
TEST(Diagnostics, EmptyOperandIsReportedOnItsLine) {
    for (const char* source : {" MOVD ,R1\r\n", " .BYTE 1, ,2\r\n NOP\r\n"}) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s"});
        EXPECT_EQ(r.status, 1) << source;
        const std::vector<std::string> errors = lines_of(r.errors);
        ASSERT_EQ(errors.size(), 1u) << source << r.errors;
        EXPECT_EQ(errors[0].rfind("prog.s:1:", 0), 0u) << source << errors[0];
        EXPECT_NE(errors[0].find(": error: Syntax Error at ''"), std::string::npos) << source << errors[0];
    }
}

TEST(Diagnostics, ConsoleStaysAsItWas) {
    Workspace ws;
    ws.write("prog.s", "MEID R0,R1\r\n\r\nNOP\r\n");
    const Result r = ws.run({"prog.s"});
    EXPECT_EQ(r.console, kBanner + kProgress + "\rError in line 3 : *R1* Illegal register (prog.s)\n" + kSorry);
    EXPECT_EQ(r.status, 1);
}

TEST(Diagnostics, CleanRunWritesNothingOnStandardError) {
    Workspace ws;
    ws.write("prog.s", "L: NOP\r\n BR L\r\n .BYTE 255\r\n");
    const Result r = ws.run({"prog.s"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.errors, "");
}

}  // namespace
}  // namespace velmot::e2e
