// The line for editors of an error stands at the operand or token the error
// is about, also where the fault is found after the reader has moved on to
// a later operand or a later line; it names that operand as written, and
// then the token the reader stands on, which the console line names: the
// console line stays the one of the reading pass.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

struct Case {
    const char* source;   // NOP follows on a line of its own
    const char* console;  // the error line
    const char* editor;   // the standard error line
};

TEST(ErrorColumns, TheEditorLineStandsAtTheFaultyOperand) {
    const Case cases[] = {
        // a displacement beyond the four-byte form, found as the bytes are written
        {" MOVD @X'40000000,R0", "\rError in line 2 : *R0* Constant out of range (prog.s)\n",
         "prog.s:1:7: error: Constant out of range at '@X'40000000' (found at 'R0')"},
        {" MOVD X'20000000(R1),R0", "\rError in line 2 : *R0* Constant out of range (prog.s)\n",
         "prog.s:1:7: error: Constant out of range at 'X'20000000(R1)' (found at 'R0')"},
        // (the reader has read the inner parenthesis as an empty token)
        {" ADDD R2,4(X'30000000(FP))", "\rError in line 2 : ** Constant out of range (prog.s)\n",
         "prog.s:1:10: error: Constant out of range at '4(X'30000000(FP))' (found at '')"},
        // the operand on the line before the one the reader stands on
        {" MOVD @X'40000000,\r\n  R0", "\rError in line 3 : *R0* Constant out of range (prog.s)\n",
         "prog.s:1:7: error: Constant out of range at '@X'40000000' (found at 'R0')"},
        // a label operand of a form that is no label
        {"L: MOVD L:X,R0", "\rError in line 2 : *R0* Syntax Error (prog.s)\n",
         "prog.s:1:9: error: Syntax Error at 'L:X' (found at 'R0')"},
        // an immediate with a scaled index, found at the index
        {" MOVD 5[R1:B],R0", "\rError in line 1 : *[R1:B]* Immediate not allowed (prog.s)\n",
         "prog.s:1:7: error: Immediate not allowed at '5[R1:B]' (found at '[R1:B]')"},
        // the operand named whole: a comma and a blank inside its quotes end nothing
        {" MOVD ', '[R1:B],R0", "\rError in line 1 : *[R1:B]* Immediate not allowed (prog.s)\n",
         "prog.s:1:7: error: Immediate not allowed at '', '[R1:B]' (found at '[R1:B]')"},
        // an immediate that its row refuses, found when both operands are read
        {" ADDR 12,R2", "\rError in line 2 : *R2* Immediate not allowed (prog.s)\n",
         "prog.s:1:7: error: Immediate not allowed at '12' (found at 'R2')"},
        // the name of a constant, found after its value is read
        {" FOO .EQV 3", "\rError in line 1 : *FOO       * Syntax Error (prog.s)\n",
         "prog.s:1:2: error: Syntax Error at 'FOO'"},
        {" 1AB .EQU 3", "\rError in line 2 : *1AB* Syntax Error (prog.s)\n",
         "prog.s:1:2: error: Syntax Error at '1AB'"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", std::string(c.source) + "\r\n NOP\r\n");
        const Result r = ws.run({"prog.s"});
        EXPECT_EQ(r.console, kBanner + kProgress + c.console + kSorry) << c.source;
        EXPECT_EQ(r.errors, std::string(c.editor) + "\n") << c.source;
    }
}

}  // namespace
}  // namespace velmot::e2e
