// The operand kinds of the opcode rows, through the real binary. An operand
// that its kind refuses (an immediate where the row takes none, an odd
// register as the destination of MEI or DEI) is reported before the first
// byte of the instruction is written: the console line is the one of the
// reading pass (the token the reader stands on, the line of the next token),
// the line for editors stands at the refused operand and names it (and the
// reader's token where that is another). The
// register letter and the number reader go with each operand: F0..F7 only
// where the row has a floating-point operand, R0..R7 in the others, also
// within one instruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

struct Refused {
    const char* statement;  // on line 1, after one blank; NOP follows on line 2
    const char* console;    // the error line
    const char* editor;     // the standard error line
};

TEST(OperandKinds, RefusedOperandIsReportedAtItself) {
    const Refused cases[] = {
        {"ADDR 5,R2", "\rError in line 2 : *R2* Immediate not allowed (prog.s)\n",
         "prog.s:1:7: error: Immediate not allowed at '5' (found at 'R2')"},
        {"JUMP X'10", "\rError in line 2 : *X'10* Immediate not allowed (prog.s)\n",
         "prog.s:1:7: error: Immediate not allowed at 'X'10'"},
        // the length after the operands is not read yet
        {"EXTD R3,-4,0(R2),8", "\rError in line 1 : *R2* Immediate not allowed (prog.s)\n",
         "prog.s:1:10: error: Immediate not allowed at '-4' (found at 'R2')"},
        {"MOVMB 5,R1,4", "\rError in line 1 : *R1* Immediate not allowed (prog.s)\n",
         "prog.s:1:8: error: Immediate not allowed at '5' (found at 'R1')"},
        {"SPRD SB,5", "\rError in line 2 : *5* Immediate not allowed (prog.s)\n",
         "prog.s:1:10: error: Immediate not allowed at '5'"},
        {"MEIW 4(SP),R3", "\rError in line 2 : *R3* Illegal register (prog.s)\n",
         "prog.s:1:13: error: Illegal register at 'R3'"},
        {"DEID (R7),R5", "\rError in line 2 : *R5* Illegal register (prog.s)\n",
         "prog.s:1:12: error: Illegal register at 'R5'"},
    };
    for (const Refused& c : cases) {
        Workspace ws;
        ws.write("prog.s", std::string(" ") + c.statement + "\r\n NOP\r\n");
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.console, kBanner + kProgress + c.console + kSorry) << c.statement;
        EXPECT_EQ(r.errors, std::string(c.editor) + "\n") << c.statement;
        EXPECT_FALSE(ws.exists("code.bin")) << c.statement;
    }
}

// What the kinds accept: bytes from the NS32K formats (hexadecimal, in image
// order).
TEST(OperandKinds, EachOperandIsReadAsItsKindSays) {
    const struct {
        const char* statement;
        const char* bytes;
    } cases[] = {
        // MOVDF: an integer source, a floating-point destination
        {"MOVDF R1,F3", "3E C7 08"},
        // FLOORFD: a floating-point source, an integer destination
        {"FLOORFD F1,R0", "3E 3F 08"},
        // the second operand of CMP takes an immediate
        {"CMPD 3,5", "9F A1 00 00 00 05"},
        // CMPF: both operands read, the second a floating-point immediate
        {"CMPF F0,2.5", "BE 09 05 40 20 00 00"},
        // INDEXB: the accumulator, then two integer values
        {"INDEXB R0,20,R1", "2E 44 A0 14"},
        // MEI and DEI take an even register, and an odd one as the base of a scaled index
        {"MEID R0,R2", "CE A7 00"},
        {"DEIB R1,R3[R4:B]", "CE 2C 0F 1C"},
        // MOVF: both floating point
        {"MOVF F2,F4", "BE 05 11"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", std::string(" ") + c.statement + "\r\n");
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.errors, "") << c.statement;
        EXPECT_EQ(hex_bytes(ws.read("code.bin")), c.bytes) << c.statement << "\n" << r.console;
    }
}

// A register of the other letter is no register for the operand: it is read
// as a label, which is not defined.
TEST(OperandKinds, RegisterLetterGoesWithTheOperand) {
    for (const char* statement : {"MOVDF F1,F3", "FLOORFD F1,F0", "ADDF R1,F2", "MOVF F1,R2"}) {
        Workspace ws;
        ws.write("prog.s", std::string(" ") + statement + "\r\n");
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_NE(r.console.find("Error : Destination of "), std::string::npos) << statement << "\n" << r.console;
        EXPECT_FALSE(ws.exists("code.bin")) << statement;
    }
}

// The bounds of CHECKi are a location, read as a location reads a number: as
// the name of a label.
TEST(OperandKinds, CheckBoundsAreALocation) {
    Workspace ws;
    ws.write("prog.s", " CHECKD R0,5,R1\r\n");
    const Result r = ws.run({"prog.s", "-bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.console.find("Error : Destination of " + pad12("5") + " not defined !\n"), std::string::npos)
        << r.console;
    EXPECT_FALSE(ws.exists("code.bin"));
}

}  // namespace
}  // namespace velmot::e2e
