// Conditional assembly through the real binary: .IF, .IFDEF, .IFNDEF, .ELSE
// and .ENDIF, and constants from -D. Each source is assembled beside the
// plain source a user would otherwise write: the images must be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> options;  // besides -bin -0
    std::string plain;                 // the same program, resolved by hand
    std::string bytes;                 // and its bytes, from the instruction formats
};

Assembly run_with(const std::string& source, const std::vector<std::string>& options) {
    Workspace ws;
    ws.write("prog.s", source);
    std::vector<std::string> args = {"prog.s", "-bin", "-0"};
    args.insert(args.end(), options.begin(), options.end());
    return assemble_in(ws, args);
}

TEST(Conditionals, AssembleTheBranchThatHolds) {
    const Case cases[] = {
        {"a true .IF", "  .IF 1\n  NOP\n  .ENDIF\n", {}, "  NOP\n", "A2"},
        {"a false .IF", "  NOP\n  .IF 0\n  WAIT\n  .ENDIF\n  NOP\n", {}, "  NOP\n  NOP\n", "A2 A2"},
        {".ELSE of a false .IF", "  .IF 2<1\n  NOP\n  .ELSE\n  WAIT\n  .ENDIF\n", {}, "  WAIT\n", "B2"},
        {".ELSE of a true .IF", "  .IF 2>1\n  NOP\n  .ELSE\n  WAIT\n  .ENDIF\n", {}, "  NOP\n", "A2"},
        {"a constant and the logic of C", "N .EQU 3\n  .IF N>2 && N!=5 || 0\n  BPT\n  .ENDIF\n", {},
         "N .EQU 3\n  BPT\n", "F2"},
        {"nested, the inner ones in a branch passed over",
         "  .IF 0\n  .IF 1\n  NOP\n  .ELSE\n  NOP\n  .ENDIF\n  .ELSE\n  .IF 1\n  WAIT\n  .ENDIF\n  .ENDIF\n", {},
         "  WAIT\n", "B2"},
        {"lines passed over may hold anything", "  .IF 0\n  NOT AN INSTRUCTION ((\n  .ASCII \"open\n  .ENDIF\n  NOP\n",
         {}, "  NOP\n", "A2"},
        {".IFDEF of a constant and of a label seen so far",
         "K .EQU 0\nL: NOP\n  .IFDEF K\n  WAIT\n  .ENDIF\n  .IFDEF L\n  BPT\n  .ENDIF\n  .IFDEF M\n  NOP\n  .ENDIF\nM: NOP\n",
         {}, "K .EQU 0\nL: NOP\n  WAIT\n  BPT\nM: NOP\n", "A2 B2 F2 A2"},
        {"hexadecimal and binary numbers before a comment", "  .IF X'10 == 16 && B'11 == 3 ; 'quoted'\n  NOP\n  .ENDIF\n",
         {}, "  NOP\n", "A2"},
        {".IFNDEF", "  .IFNDEF DEBUG\n  NOP\n  .ELSE\n  BPT\n  .ENDIF\n", {}, "  NOP\n", "A2"},
        {"-D defines a constant of value 1", "  .IFNDEF DEBUG\n  NOP\n  .ELSE\n  BPT\n  .ENDIF\n  .IF DEBUG\n  WAIT\n  .ENDIF\n",
         {"-DDEBUG"}, "  BPT\n  WAIT\n", "F2 B2"},
        {"-DNAME=VALUE, the name in any case", "  MOVQD SIZE,R0\n  .IF SIZE==4\n  NOP\n  .ENDIF\n", {"-Dsize=4"},
         "  MOVQD 4,R0\n  NOP\n", "5F 02 A2"},
        {"a value that is an expression", "  MOVQD TWICE,R0\n", {"-DTWICE=2*3"}, "  MOVQD 6,R0\n", "5F 03"},
        {"a comment behind the directives", "  .IF 0 ; no\n  NOP\n  .ELSE ; yes\n  WAIT\n  .ENDIF ; done\n", {}, "  WAIT\n",
         "B2"},
    };
    for (const Case& c : cases) {
        const Assembly a = run_with(c.source, c.options);
        const Assembly plain = run_with(c.plain, {});
        EXPECT_EQ(a.status, 0) << c.what << "\n" << a.console;
        EXPECT_EQ(plain.status, 0) << c.what << "\n" << plain.console;
        EXPECT_EQ(a.image, c.bytes) << c.what;
        EXPECT_EQ(plain.image, c.bytes) << c.what;
    }
}

// Conditionals nest without a fixed small limit.
TEST(Conditionals, NestDeeply) {
    std::string source;
    for (int i = 0; i < 200; ++i) source += "  .IF 1\n";
    source += "  NOP\n";
    for (int i = 0; i < 200; ++i) source += "  .ENDIF\n";
    source += "  .IF 0\n";
    for (int i = 0; i < 200; ++i) source += "  .IF 1\n  .ELSE\n  .ENDIF\n";
    source += "  .ENDIF\n";
    const Assembly a = run_with(source, {});
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "A2");
}

// In the listing the lines of a branch passed over are marked "skipped" in
// the address column; the directives and the assembled lines are as ever.
// Passed-over lines before the first statement, and under a statement of
// their own (there they are part of the text listed under the NOP before
// them).
TEST(Conditionals, ListingMarksTheLinesPassedOver) {
    constexpr int BLANK = -1, SKIPPED = -2;
    struct Line {
        int at;            // the address of a statement, or BLANK or SKIPPED
        const char* code;  // its bytes
        const char* text;
    };
    const std::vector<std::vector<Line>> cases = {
        {{BLANK, "", "  .IF 0"}, {SKIPPED, "", "  NOP"}, {SKIPPED, "", "  .IF 1"}, {SKIPPED, "", "  WAIT"},
         {SKIPPED, "", "  .ENDIF"}, {BLANK, "", "  .ELSE"}, {0, "F2", "  BPT"}, {BLANK, "", "  .ENDIF"}},
        {{0, "A2", "  NOP"}, {BLANK, "", "  .IF 0"}, {SKIPPED, "", "  WAIT"}, {SKIPPED, "", "  BPT"},
         {BLANK, "", "  .ENDIF"}, {1, "A2", "  NOP"}},
    };
    for (const std::vector<Line>& lines : cases) {
        std::vector<std::string> source;
        for (const Line& l : lines) source.push_back(l.text);
        Workspace ws;
        ws.write("prog.s", crlf(source));
        for (const bool code : {false, true}) {
            const Result r = ws.run(code ? std::vector<std::string>{"prog.s", "-list", "-code"}
                                         : std::vector<std::string>{"prog.s", "-list"});
            EXPECT_EQ(r.status, 0) << r.console;
            std::vector<std::string> listed;
            for (const Line& l : lines) {
                const std::string prefix = l.at == BLANK     ? std::string(code ? 28 : 10, ' ')
                                           : l.at == SKIPPED ? "skipped" + std::string(code ? 21 : 3, ' ')
                                                             : list_adr(l.at) + (code ? list_code(l.code) : std::string());
                listed.push_back(prefix + l.text);
            }
            EXPECT_EQ(ws.read("prog.s.LST"), crlf(listed)) << source[0] << (code ? " -code" : "");
        }
    }
}

TEST(Conditionals, FaultsAreErrorsAtTheirLines) {
    const struct {
        const char* what;
        std::string source;
        std::string line;  // the console's error line
    } cases[] = {
        // (the console names the line of the next token for the last token of a line)
        {".ELSE without .IF", "  NOP\n  .ELSE\n  NOP\n", error_line(3, key(".ELSE"), " .ELSE without .IF")},
        {".ENDIF without .IF", "  NOP\n  .ENDIF\n", error_line(3, key(".ENDIF"), " .ENDIF without .IF")},
        {"a second .ELSE, in a branch passed over", "  .IF 1\n  .ELSE\n  .ELSE\n  .ENDIF\n",
         error_line(3, ".ELSE", " .ELSE without .IF")},
        // an .IF open at the end names the line of its opening
        {"a true .IF never closed", "  NOP\n  .IF 1\n  NOP\n  NOP\n", error_line(2, ".IF", " .IF without .ENDIF")},
        {"a false .IF never closed", "  NOP\n  .IF 0\n  NOP\n", error_line(2, ".IF", " .IF without .ENDIF")},
        {"an expression that is no constant", "  .IF NOPE+1\n  .ENDIF\n",
         error_line(1, "NOPE+1", " Unknown name in expression")},
        {"no condition", "  .IF\n  .ENDIF\n", error_line(2, key(".IF"), " Syntax Error")},
        {"a division by zero", "  .IF 1/0\n  .ENDIF\n", error_line(1, "1/0", " Division by zero")},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.console, error_console(c.line)) << c.what;
        EXPECT_FALSE(ws.exists("code.bin")) << c.what;
    }
}

// An .IF of an include file is closed in that file: its end is the end of
// the .IF, named at the include file's line.
TEST(Conditionals, AnIfOpenAtTheEndOfAnIncludeFile) {
    for (const char* inc : {"NOP\n  .IF 1\nNOP\n", "NOP\n  .IF 0\nNOP\n"}) {
        Workspace ws;
        ws.write("prog.s", ".INCLUDE 'lib.s'\n  .ENDIF\n");
        ws.write("lib.s", inc);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1) << inc;
        EXPECT_NE(r.console.find(error_line(2, ".IF", " .IF without .ENDIF", "lib.s")), std::string::npos)
            << inc << r.console;
        EXPECT_NE(r.errors.find("lib.s:2:3: error: .IF without .ENDIF at '.IF'"), std::string::npos) << r.errors;
    }
}

TEST(Conditionals, DOptionsThatDefineNoConstant) {
    const struct {
        std::string option;
        std::string why;
    } cases[] = {
        {"-D9X", "a constant's name begins with a letter and holds letters, digits, '_', '.' and '$'"},
        {"-DA-B=1", "a constant's name begins with a letter and holds letters, digits, '_', '.' and '$'"},
        {"-DX=", "a constant's value has 1 to 40 characters"},
        {"-D" + std::string(32, 'N'), "a name has at most 31 characters"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", "  NOP\n");
        const Result r = ws.run({"prog.s", c.option});
        EXPECT_EQ(r.status, 1) << c.option;
        EXPECT_EQ(r.console, kBanner + kSorry) << c.option;
        EXPECT_EQ(r.errors, "velmot: error: option '" + c.option + "': " + c.why + "\n") << c.option;
    }
    // Twice the same name, and a name the source defines too.
    Workspace ws;
    ws.write("prog.s", "X .EQU 2\n  NOP\n");
    const Result twice = ws.run({"prog.s", "-DY", "-Dy=2"});
    EXPECT_EQ(twice.errors, "velmot: error: option '-Dy=2': the constant is defined twice\n");
    const Result source = ws.run({"prog.s", "-DX=1"});
    EXPECT_EQ(source.status, 1);
    EXPECT_EQ(source.console, error_console(error_line(2, "X", " Constant Identifier already declared")));
}

}  // namespace
}  // namespace velmot::e2e
