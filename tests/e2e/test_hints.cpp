// Hints for editors and logs: after the error line on standard error, a
// note that names the likely fix. An unknown mnemonic gets the nearest
// mnemonics, a name that is no label but looks like a register or a number
// in another assembler's form gets the form velmot reads, a label that is a
// mnemonic gets the question whether an operand is missing before it. The
// console keeps its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

struct Case {
    const char* source;
    std::vector<std::string> expected;  // the standard error lines
};

TEST(Hints, NotesNameTheLikelyFix) {
    const Case cases[] = {
        {" MVOD R0,R1\r\n",
         {"prog.s:1:2: error: Syntax Error at 'MVOD'",
          "prog.s:1:2: note: unknown instruction 'MVOD'; did you mean 'MOVD'?"}},
        {"  .BTYE 4\r\n",
         {"prog.s:1:3: error: Syntax Error at '.BTYE'",
          "prog.s:1:3: note: unknown instruction '.BTYE'; did you mean '.BYTE'?"}},
        // the size left out: the names that begin as the word does come first
        {" ADDQ 1,R0\r\n",
         {"prog.s:1:2: error: Syntax Error at 'ADDQ'",
          "prog.s:1:2: note: unknown instruction 'ADDQ'; did you mean 'ADDQW', 'ADDQD' or 'ADDQB'?"}},
        // nothing near, and a word too short to guess at
        {" XYZZY R0\r\n", {"prog.s:1:2: error: Syntax Error at 'XYZZY'"}},
        {" FOO R0\r\n", {"prog.s:1:2: error: Syntax Error at 'FOO'"}},
        {" MOVD R9,R0\r\n",
         {"prog.s:1:7: error: Destination of R9 not defined", "prog.s:1:7: note: registers are R0..R7"}},
        {" MOVF F8,F0\r\n",
         {"prog.s:1:7: error: Destination of F8 not defined",
          "prog.s:1:7: note: floating-point registers are F0..F7"}},
        {" ADDF R1,F2\r\n",
         {"prog.s:1:7: error: Destination of R1 not defined",
          "prog.s:1:7: note: R0..R7 are integer registers: a floating-point operand takes F0..F7"}},
        {" MOVD 0X1F,R0\r\n",
         {"prog.s:1:7: error: Destination of 0X1F not defined", "prog.s:1:7: note: hexadecimal is written X'1F"}},
        {" MOVD 0x001f,R0\r\n",
         {"prog.s:1:7: error: Destination of 0X001F not defined", "prog.s:1:7: note: hexadecimal is written X'1F"}},
        {" MOVD 0FFh,R0\r\n",
         {"prog.s:1:7: error: Destination of 0FFH not defined", "prog.s:1:7: note: hexadecimal is written X'FF"}},
        {" MOVD 0b101,R0\r\n",
         {"prog.s:1:7: error: Destination of 0B101 not defined", "prog.s:1:7: note: binary is written B'101"}},
        {" ADDD 1,$5\r\n",
         {"prog.s:1:9: error: Syntax Error at '$5'",
          "prog.s:1:9: note: an immediate is written without '$' (5), hexadecimal as X'5"}},
        {" NOP\r\n ADDD R1,\r\n NOP\r\n",
         {"prog.s:3:2: error: Destination of NOP not defined",
          "prog.s:3:2: note: 'NOP' is an instruction: is an operand missing at the end of line 2?"}},
        // a name that is none of these: no note
        {" MOVD LOOP,R0\r\n", {"prog.s:1:7: error: Destination of LOOP not defined"}},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s"});
        EXPECT_EQ(lines_of(r.errors), c.expected) << c.source;
        EXPECT_EQ(r.console.find("note"), std::string::npos) << c.source;
    }
}

// The console line of an unknown mnemonic is the one it always was.
TEST(Hints, ConsoleKeepsItsLines) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n MVOD R0,R1\r\n");
    const Result r = ws.run({"prog.s"});
    EXPECT_EQ(r.console, kBanner + kProgress + "\rError in line 2 : *MVOD       * Syntax Error (prog.s)\n" + kSorry);
}

}  // namespace
}  // namespace velmot::e2e
