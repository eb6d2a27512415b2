// Macros and repetitions through the real binary: each source is assembled
// beside the plain source a user would otherwise write by hand, and the
// images must be the same bytes, which come from the instruction formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// One macro source with its hand-expanded twin and the bytes both must give; a new case has to
// keep the three in step, since both sources are assembled and checked.
struct Case {
    const char* what;
    std::string source;
    std::string plain;  // the expansion written out
    // Two-digit uppercase hex pairs with one space between them, compared as text with the image
    // from assemble_bin, so other spacing or lowercase digits would fail.
    std::string bytes;
};

// The bytes can be worked out by hand. In WAITLOOP, BNE stands two bytes after its label, so its
// displacement is -2, 7E in seven bits, in both expansions, because it is relative to the branch.
// With N = 2 the nested repetition gives three NOP and a WAIT, twice: eight bytes. The call in
// small letters, setmem, must find SETMEM as well.
TEST(Macros, ExpandLikeTheLinesWrittenOut) {
    const Case cases[] = {
        {"no parameters", ".MACRO TWICE\n  NOP\n  NOP\n.ENDM\n  TWICE\n  WAIT\n  TWICE\n", "  NOP\n  NOP\n  WAIT\n  NOP\n  NOP\n",
         "A2 A2 B2 A2 A2"},
        {"arguments replace \\P", ".MACRO SETMEM ADDR,REG\n  MOVD \\REG,\\ADDR\n.ENDM\n  SETMEM 0(R1),R4\n  setmem 8(FP),r2\n",
         "  MOVD R4,0(R1)\n  MOVD R2,8(FP)\n", "57 22 00 17 16 08"},
        {"a hexadecimal or binary number is one argument, its quote no quoted text",
         ".MACRO M A,B\n  MOVB \\A,\\B\n.ENDM\n  M X'12,R0\n  M B'101,R1\n  M 'A',R2\n",
         "  MOVB X'12,R0\n  MOVB B'101,R1\n  MOVB 'A',R2\n", "14 A0 12 DC 0A 94 A0 41"},
        {"a hexadecimal argument before a comment", ".MACRO CMPTO A,B\n  CMPB \\B,\\A\n.ENDM\n  CMPTO R0,X'12 ; hex\n",
         "  CMPB X'12,R0\n", "04 A0 12"},
        {"a missing argument is empty", ".MACRO ADDTO A,B\n  ADDQD 1\\B,\\A\n.ENDM\n  ADDTO R0\n", "  ADDQD 1,R0\n", "8F 00"},
        {"\\@ gives each expansion labels of its own",
         ".MACRO WAITLOOP\nL\\@: ADDQD -1,R0\n  BNE L\\@\n.ENDM\n  WAITLOOP\n  WAITLOOP\n",
         "L1: ADDQD -1,R0\n  BNE L1\nL2: ADDQD -1,R0\n  BNE L2\n", "8F 07 1A 7E 8F 07 1A 7E"},
        {".EXITM ends an expansion early", ".MACRO M N\n  NOP\n  .IF \\N==0\n  .EXITM\n  .ENDIF\n  WAIT\n.ENDM\n  M 0\n  M 1\n",
         "  NOP\n  NOP\n  WAIT\n", "A2 A2 B2"},
        {"a macro invokes another", ".MACRO ONE\n  NOP\n.ENDM\n.MACRO TWO\n  ONE\n  ONE\n.ENDM\n  TWO\n  BPT\n",
         "  NOP\n  NOP\n  BPT\n", "A2 A2 F2"},
        {"a label on the invoking line stands for the first byte", ".MACRO M\n  NOP\n.ENDM\nL: M\n  BR L\n",
         "L: NOP\n  BR L\n", "A2 EA 7F"},
        {".REPT repeats its lines", "  .REPT 3\n  NOP\n  .ENDR\n  WAIT\n", "  NOP\n  NOP\n  NOP\n  WAIT\n", "A2 A2 A2 B2"},
        {".REPT 0 gives nothing", "  .REPT 0\n  NOP\n  .ENDR\n  WAIT\n", "  WAIT\n", "B2"},
        {"nested repetitions, a constant count", "N .EQU 2\n  .REPT N\n  .REPT N+1\n  NOP\n  .ENDR\n  WAIT\n  .ENDR\n",
         "N .EQU 2\n  NOP\n  NOP\n  NOP\n  WAIT\n  NOP\n  NOP\n  NOP\n  WAIT\n", "A2 A2 A2 B2 A2 A2 A2 B2"},
    };
    for (const Case& c : cases) {
        const Assembly a = assemble_bin(c.source);
        const Assembly plain = assemble_bin(c.plain);
        EXPECT_EQ(a.status, 0) << c.what << "\n" << a.console;
        // Both images are held against the worked-out bytes, not just against each other, so an
        // encoding mistake that hits both sources alike still shows.
        EXPECT_EQ(a.image, c.bytes) << c.what;
        EXPECT_EQ(plain.image, c.bytes) << c.what;
    }
}

// A fault must show in three ways: exit status 1, its message on the console, and no code.bin left
// behind, whether it lies in a definition, an invocation or a repetition count.
TEST(Macros, FaultsAreErrors) {
    // R invokes itself with no .IF to end it, so the expansion can stop only at the nesting limit.
    const std::string nest = ".MACRO R\n  R\n.ENDM\n  R\n";
    const struct {
        const char* what;
        std::string source;
        std::string text;  // in the console's error line
    } cases[] = {
        {"a name that is a mnemonic", ".MACRO MOVD A\n  NOP\n.ENDM\n", " Macro name is an instruction or directive"},
        {"a name that is a directive", ".MACRO .ALIGN\n.ENDM\n", " Macro name is an instruction or directive"},
        {"a name that begins with a digit", ".MACRO 9LIVES\n.ENDM\n", " Syntax Error"},
        {"a name that begins with an underscore", ".MACRO _X\n.ENDM\n", " Syntax Error"},
        {"a second definition", ".MACRO M\n.ENDM\n.MACRO M\n.ENDM\n", " Macro already defined"},
        {"no .ENDM", "  NOP\n.MACRO M\n  NOP\n", " .MACRO without .ENDM"},
        {".ENDM alone", "  NOP\n.ENDM\n", " .ENDM without .MACRO"},
        {"too many arguments", ".MACRO M A\n.ENDM\n  M 1,2\n", " Too many macro arguments"},
        {"recursion without end", nest, " Macros nested deeper than 64"},
        {".EXITM outside", "  .EXITM\n", " .EXITM outside a macro"},
        {"no .ENDR", "  .REPT 2\n  NOP\n", " .REPT without .ENDR"},
        {".ENDR alone", "  .ENDR\n", " .ENDR without .REPT"},
        {"a negative count", "  .REPT -1\n  .ENDR\n", " Constant out of range"},
        {"a count divided by zero", "  .REPT 1/0\n  .ENDR\n", " Division by zero"},
        {"a count that names nothing", "  .REPT NOPE\n  .ENDR\n", " Unknown name in expression"},
        {"a count that is no expression", "  .REPT 2*\n  .ENDR\n", " Syntax Error"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, because the check below that code.bin is absent must not see
        // the output of another case.
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1) << c.what;
        // Searched as a substring, so the rest of the console, such as the banner and the progress
        // lines, stays out of the comparison.
        EXPECT_NE(r.console.find(c.text), std::string::npos) << c.what << "\n" << r.console;
        EXPECT_FALSE(ws.exists("code.bin")) << c.what;
    }
}

// The line for editors names the body's line in its file, then a note at
// each invocation, innermost first.
TEST(Macros, ErrorsInAnExpansionNameTheBodyAndTheInvocation) {
    const struct {
        std::string source;
        std::string line;  // on standard error
    } cases[] = {
        {".MACRO SETMEM ADDR,REG\n  MOVD \\REG,\\ADDR\n  FOO\n.ENDM\nNOP\n  SETMEM 0(R1),R4\n",
         "prog.s:3:3: error: Syntax Error at 'FOO'\nprog.s:6:3: note: in expansion of macro 'SETMEM'\n"},
        {".MACRO IN\n  NOP\n  BAR\n.ENDM\n.MACRO OUT\n  IN\n.ENDM\n  NOP\n  OUT\n",
         "prog.s:3:3: error: Syntax Error at 'BAR'\nprog.s:6:3: note: in expansion of macro 'IN'\n"
         "prog.s:9:3: note: in expansion of macro 'OUT'\n"},
        {"  NOP\n  .REPT 3\n  NOP\n  ZAP\n  .ENDR\n",
         "prog.s:4:3: error: Syntax Error at 'ZAP'\nprog.s:2:3: note: in expansion of .REPT\n"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1) << c.source;
        // The whole of standard error is compared, so an extra message, a missing note or another
        // order of the notes fails.
        EXPECT_EQ(r.errors, c.line) << c.source;
    }
}

// In the listing each expanded line stands under the statement that
// expanded it, with its address and bytes; a definition and a repetition's
// body stand as text.
TEST(Macros, ListingShowsTheExpansionUnderItsInvocation) {
    Workspace ws;
    ws.write("prog.s", crlf({".MACRO SETMEM ADDR,REG", "  MOVD \\REG,\\ADDR", ".ENDM", "START: NOP", "  SETMEM 0(R1),R4",
                             "  .REPT 2", "  WAIT", "  .ENDR", "  BR START"}));
    const Result r = ws.run({"prog.s", "-list", "-code"});
    EXPECT_EQ(r.status, 0) << r.console;
    // Blanks in place of address and code, for lines that yield no bytes themselves: definitions,
    // the invocation, .REPT, its body and .ENDR.
    const std::string text = std::string(28, ' ');
    // Addresses follow the expanded bytes: NOP at 0, the three bytes of MOVD at 1, the two WAIT at
    // 4 and 5, BR at 6. BR goes back to 0, a displacement of -6, which is 7A in seven bits. WAIT
    // appears three times: once as body text, then once per repetition.
    EXPECT_EQ(ws.read("prog.s.LST"),
              crlf({text + ".MACRO SETMEM ADDR,REG", text + "  MOVD \\REG,\\ADDR", text + ".ENDM",
                    list_adr(0) + list_code("A2") + "START: NOP", text + "  SETMEM 0(R1),R4",
                    list_adr(1) + list_code("572200") + "  MOVD R4,0(R1)", text + "  .REPT 2", text + "  WAIT",
                    text + "  .ENDR", list_adr(4) + list_code("B2") + "  WAIT", list_adr(5) + list_code("B2") + "  WAIT",
                    list_adr(6) + list_code("EA7A") + "  BR START"}));
}

// Expansions nest 64 deep, no deeper, wherever the outermost begins: in the
// main file, or in an include file that expands a macro first, read after
// the main file expanded one of its own.
TEST(Macros, ExpansionsNestSixtyFourDeepInEveryFile) {
    // Opens the given number of repetitions around a single NOP and closes them again. A count of
    // 1 keeps the result at one byte at any depth, so only the nesting varies.
    auto nested = [](int levels) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += "  .REPT 1\n";
        s += "  NOP\n";
        for (int i = 0; i < levels; ++i) s += "  .ENDR\n";
        return s;
    };
    for (const bool in_include : {false, true}) {
        // The last depth allowed and the first one refused, so a limit off by one in either
        // direction fails.
        for (const int levels : {64, 65}) {
            Workspace ws;
            const std::string body = nested(levels);
            if (in_include) {
                // M is expanded and finished before the nest begins, so it must not use up a
                // level: 64 repetitions still have to fit after it.
                ws.write("inc.s", "  M\n" + body);
                ws.write("prog.s", ".MACRO M\n  WAIT\n.ENDM\n  M\n  .INCLUDE 'inc.s'\n");
            } else {
                ws.write("prog.s", body);
            }
            const Result r = ws.run({"prog.s", "-bin", "-0"});
            const std::string what = std::to_string(levels) + (in_include ? " levels in an include file" : " levels");
            if (levels == 64) {
                EXPECT_EQ(r.status, 0) << what << "\n" << r.console;
                // With the include file, the first B2 is the WAIT of M in prog.s, the second that
                // of M in inc.s, and A2 is the nested NOP.
                EXPECT_EQ(ws.read("code.bin"), in_include ? std::string("\xB2\xB2\xA2") : std::string("\xA2")) << what;
            } else {
                EXPECT_EQ(r.status, 1) << what;
                EXPECT_NE(r.console.find(" Macros nested deeper than 64"), std::string::npos) << what << "\n" << r.console;
            }
        }
    }
}

}  // namespace
}  // namespace velmot::e2e
