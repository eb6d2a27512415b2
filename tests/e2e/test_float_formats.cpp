// Floating-point and multi-field instruction formats through the real binary:
// every source is assembled into a raw binary image of exactly its own size
// (-bin -0) and the image bytes are compared with the NS32K formats (opcode
// bytes low byte first, immediates most significant byte first).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {


struct ByteCase {
    const char* source;
    const char* bytes;
};

void expect_bytes(const std::string& source, const std::string& bytes) {
    const Assembly a = assemble_bin(source + "\n");
    EXPECT_EQ(a.status, 0) << source << "\n" << a.console;
    ASSERT_TRUE(a.has_image) << source << "\n" << a.console;
    EXPECT_EQ(a.image, bytes) << source;
    EXPECT_EQ(a.console.find("\rError in line"), std::string::npos) << source << "\n" << a.console;
    EXPECT_EQ(a.console.find("Warning"), std::string::npos) << source << "\n" << a.console;
}

// ---------------------------------------------------------------------------
// Moves, conversions and arithmetic with register and memory operands.
const ByteCase kFloatFormats[] = {
    // MOVF/MOVL
    {"MOVF F0,F2", "BE 85 00"},
    {"MOVL F1,F3", "BE C4 08"},
    // MOVFL/MOVLF: the 3E format with the size bits in the pattern
    {"MOVLF F2,F4", "3E 16 11"},
    {"MOVFL F1,F2", "3E 9B 08"},
    // integer to floating point: integer source, integer immediates
    {"MOVDF R1,F3", "3E C7 08"},
    {"MOVBL R2,F1", "3E 40 10"},
    {"MOVWF 1000,F0", "3E 05 A0 03 E8"},
    {"MOVDL 5,F1", "3E 43 A0 00 00 00 05"},
    {"MOVBF -1,F7", "3E C4 A1 FF"},
    // two floating-point operands
    {"ADDF F0,F1", "BE 41 00"},
    {"SUBL F2,F4", "BE 10 11"},
    {"MULF 8(FP),F6", "BE B1 C1 08"},
    {"DIVL F0,TOS", "BE E0 05"},
    {"NEGF F1,TOS", "BE D5 0D"},
    {"ABSL F3,F3", "BE F4 18"},
    {"SCALBF 2.0,F1", "FE 51 A0 40 00 00 00"},
    {"LOGBL F2,F3", "FE D4 10"},
    // R3 before a scaled index is an integer register even among F operands
    {"ADDF R3[R1:D],F0", "BE 01 F0 19"},
    // floating point to integer
    {"FLOORFD F1,R0", "3E 3F 08"},
    {"TRUNCLW F4,R2", "3E A9 20"},
    {"ROUNDFB F0,TOS", "3E E4 05"},
    // custom coprocessor rows
    {"CCV0DB F1,R0", "36 3C 08"},
    {"CCV0DW F1,R2", "36 BD 08"},
    {"CCV0QD F2,R1", "36 7B 10"},
    {"CCAL0D F1,F2", "B6 81 08"},
    {"CCAL3Q F0,F1", "B6 60 00"},
    {"CMOV1D F3,F5", "B6 55 19"},
    // two read operands: the first in bits 19-23, the second in 14-18
    {"CMPF F0,F1", "BE 49 00"},
    {"CMPL 4(SB),F2", "BE 88 D0 04"},
    {"DOTF F1,F2", "FE 8D 08"},
    {"POLYL F0,8(FP)", "FE 08 06 08"},
};

TEST(FloatFormats, RegisterAndMemoryOperands) {
    for (const ByteCase& c : kFloatFormats) expect_bytes(c.source, c.bytes);
}

// Floating immediates: 4 bytes for the F and D rows, 8 bytes for the L and Q
// rows, always most significant byte first.
const ByteCase kFloatImmediates[] = {
    {"ADDF 1.0,F0", "BE 01 A0 3F 80 00 00"},
    {"ADDF -2.5,F1", "BE 41 A0 C0 20 00 00"},
    {"ADDF 0.1,F0", "BE 01 A0 3D CC CC CD"},
    {"ADDF X'40490FDB,F0", "BE 01 A0 40 49 0F DB"},
    {"ADDF 3.4028235E38,F0", "BE 01 A0 7F 7F FF FF"},
    // just above the midpoint between 1.0 and the next float: rounding to a
    // double first would give 1.0, rounding straight to 4 bytes goes up
    {"ADDF 1.00000005960464477539062500001,F0", "BE 01 A0 3F 80 00 01"},
    {"ADDL 1.0,F0", "BE 00 A0 3F F0 00 00 00 00 00 00"},
    {"ADDL 0.1,F0", "BE 00 A0 3F B9 99 99 99 99 99 9A"},
    {"ADDL -1.5E2,F0", "BE 00 A0 C0 62 C0 00 00 00 00 00"},
    {"ADDL 1E39,F0", "BE 00 A0 48 07 82 87 F4 9C 4A 1D"},
    {"MOVL 2.5,F2", "BE 84 A0 40 04 00 00 00 00 00 00"},
    {"MOVL X'400921FB54442D18,F2", "BE 84 A0 40 09 21 FB 54 44 2D 18"},
    {"MOVFL 1.0,F0", "3E 1B A0 3F 80 00 00"},
    {"MOVLF 1.0,F0", "3E 16 A0 3F F0 00 00 00 00 00 00"},
    {"TRUNCLD 1.5,R0", "3E 2B A0 3F F8 00 00 00 00 00 00"},
    {"ROUNDFB 2.5,R1", "3E 64 A0 40 20 00 00"},
    // compares: an immediate in either position, both halves of each kept
    {"CMPF F0,2.5", "BE 09 05 40 20 00 00"},
    {"CMPL F0,2.5", "BE 08 05 40 04 00 00 00 00 00 00"},
    {"CMPL 1.5,F2", "BE 88 A0 3F F8 00 00 00 00 00 00"},
    {"CMPL 1.0,2.0", "BE 08 A5 3F F0 00 00 00 00 00 00 40 00 00 00 00 00 00 00"},
    {"CMPL X'0000000100000002,X'0000000300000004",
     "BE 08 A5 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04"},
    {"POLYF 1.0,2.0", "FE 09 A5 3F 80 00 00 40 00 00 00"},
    // custom coprocessor rows: D rows 4 bytes, Q rows 8 bytes
    {"CCAL0D 1.0,F2", "B6 81 A0 3F 80 00 00"},
    {"CCAL1Q 1.0,F0", "B6 10 A0 3F F0 00 00 00 00 00 00"},
    {"CMOV2Q -2.0,F4", "B6 34 A1 C0 00 00 00 00 00 00 00"},
    {"CMOV0D X'3F800000,TOS", "B6 C5 A5 3F 80 00 00"},
    {"CCV0DB 2.5,R1", "36 7C A0 40 20 00 00"},
    {"CCV0QD 1.0,R0", "36 3B A0 3F F0 00 00 00 00 00 00"},
    // a constant whose value is a floating-point literal
    {"HALF .EQU 0.5\nADDF HALF,F0", "BE 01 A0 3F 00 00 00"},
    // a name beginning with X is a label, not a bit pattern
    {"XVAL: ADDF XVAL,F0", "BE 01 D8 00"},
};

TEST(FloatFormats, FloatingImmediatesMostSignificantByteFirst) {
    for (const ByteCase& c : kFloatImmediates) expect_bytes(c.source, c.bytes);
}

// ---------------------------------------------------------------------------
// Register fields and trailing constant bytes.
const ByteCase kMultiField[] = {
    {"CHECKB R0,4(SB),R1", "EE 40 D0 04"},
    {"CHECKD R7,4(SB),8(FP)", "EE 3B D6 04 08"},
    {"CHECKW R2,R3,TOS", "EE D1 1D"},
    {"INDEXB R0,20,R1", "2E 44 A0 14"},
    {"INDEXD R3,R1,100", "2E 1F 0D 00 00 00 64"},
    {"EXTD R0,0(R1),R2,8", "2E 83 48 00 08"},
    {"EXTD R0,0(R1),R2,1", "2E 83 48 00 01"},
    {"EXTD R0,0(R1),R2,32", "2E 83 48 00 20"},
    {"EXTB R7,R1,TOS,3", "2E F8 0D 03"},
    {"INSW R1,R2,0(R3),16", "AE C9 12 00 10"},
    {"INSD R1,5,R2,8", "AE 8B A0 00 00 00 05 08"},
    // offset in bits 5-7, length minus one in bits 0-4
    {"EXTSD R1,R2,3,5", "CE 8F 08 64"},
    {"EXTSD R1,R2,0,32", "CE 8F 08 1F"},
    {"EXTSD R1,R2,7,1", "CE 8F 08 E0"},
    {"INSSB R0,0(R1),2,3", "CE 48 02 00 42"},
    {"INSSD 5,R0,0,1", "CE 0B A0 00 00 00 05 00"},
    {"CVTP R1,8(SB),R2", "6E 8B D0 08"},
    // block length byte: element size times (n - 1)
    {"MOVMD 0(R0),0(R1),4", "CE 43 42 00 00 0C"},
    {"MOVMW 0(R0),0(R1),8", "CE 41 42 00 00 0E"},
    {"MOVMB 0(R0),0(R1),1", "CE 40 42 00 00 00"},
    {"CMPMW 0(R0),0(R1),8", "CE 45 42 00 00 0E"},
    {"CMPMB 4(SB),8(SB),16", "CE 84 D6 04 08 0F"},
};

TEST(FloatFormats, MultiFieldFormats) {
    for (const ByteCase& c : kMultiField) expect_bytes(c.source, c.bytes);
}

// ---------------------------------------------------------------------------
// After every floating-point encoder an integer instruction reads R0..R7 as
// registers and integer immediates again, and F0 is an ordinary label.
TEST(FloatFormats, RegisterLetterIsRAgainAfterEveryFloatingEncoder) {
    const ByteCase floating[] = {
        {"MOVDF R1,F3", "3E C7 08"},                    // integer to floating
        {"MOVF F0,F2", "BE 85 00"},                     // MOVF
        {"MOVL 1.0,F0", "BE 04 A0 3F F0 00 00 00 00 00 00"},  // MOVL
        {"ADDF 1.0,F1", "BE 41 A0 3F 80 00 00"},        // arithmetic
        {"CCAL0D F1,F2", "B6 81 08"},                   // custom arithmetic
        {"MOVFL F1,F2", "3E 9B 08"},
        {"MOVLF F2,F4", "3E 16 11"},
        {"FLOORFD F1,R0", "3E 3F 08"},                  // floating to integer
        {"CCV0DB F1,R0", "36 3C 08"},
        {"CMPF F0,2.5", "BE 09 05 40 20 00 00"},        // two read operands
        {"POLYL F0,F1", "FE 48 00"},
        // the same encoders when they merge into the move before them
        {".OPT_ON\nMOVF 4(SB),F0\nADDF F0,F6", "BE 81 D1 04"},
        {".OPT_ON\nMOVF 8(FP),F1\nTRUNCFD F1,R3", "3E EF C0 08"},
        {".OPT_ON\nMOVD 8(FP),R0\nMOVDF R0,F2", "3E 87 C0 08"},
    };
    const std::string tail = "\nMOVD R0,R1\nMOVD 100,R3\nF0: MOVD F0,R2";
    const std::string tail_bytes = " 57 00 D7 A0 00 00 00 64 97 D8 00";
    for (const ByteCase& c : floating) expect_bytes(c.source + tail, c.bytes + tail_bytes);
}

// ---------------------------------------------------------------------------
// Faults: one error line, the Sorry line, exit status 1, no image.
struct ErrorCase {
    const char* source;
    const char* line;  // the complete error line, without its carriage return
};

const ErrorCase kFloatErrors[] = {
    // register field: R0..R7 followed by a comma
    {"CHECKB R8,4(SB),R1", "Error in line 1 : *R8* Illegal register (prog.s)"},
    {"CHECKB R0 4(SB),R1", "Error in line 1 : *R0* Illegal register (prog.s)"},
    {"EXTD F0,0(R1),R2,8", "Error in line 1 : *F0* Illegal register (prog.s)"},
    {"INSD 5,R1,R2,8", "Error in line 1 : *5* Illegal register (prog.s)"},
    {"INDEXB X,20,R1", "Error in line 1 : *X* Illegal register (prog.s)"},
    {"INDEXB R0 20,R1", "Error in line 1 : *R0* Illegal register (prog.s)"},
    {"CVTP R9,8(SB),R2", "Error in line 1 : *R9* Illegal register (prog.s)"},
    // missing commas between operands
    {"MOVF F0 F2", "Error in line 2 : *F2* Syntax Error (prog.s)"},
    {"ADDF F0 F1", "Error in line 2 : *F1* Syntax Error (prog.s)"},
    {"MOVDF R1 F3", "Error in line 2 : *F3* Syntax Error (prog.s)"},
    {"FLOORFD F1 R0", "Error in line 2 : *R0* Syntax Error (prog.s)"},
    {"CMPF F0 F1", "Error in line 2 : *F1* Syntax Error (prog.s)"},
    {"CHECKB R0,4(SB) R1", "Error in line 2 : *R1* Syntax Error (prog.s)"},
    {"EXTD R0,0(R1),R2 8", "Error in line 2 : *8* Syntax Error (prog.s)"},
    {"EXTSD R1,R2,3 5", "Error in line 1 : *3* Syntax Error (prog.s)"},
    {"MOVMD 0(R0),0(R1) 4", "Error in line 2 : *4* Syntax Error (prog.s)"},
    // immediates for rows that take none
    {"EXTD R0,5,R2,8", "Error in line 1 : *R2* Immediate not allowed (prog.s)"},
    {"EXTSD 5,R2,3,5", "Error in line 1 : *R2* Immediate not allowed (prog.s)"},
    {"MOVMB 5,0(R1),1", "Error in line 1 : *R1* Immediate not allowed (prog.s)"},
    {"CVTP R1,5,R2", "Error in line 2 : *R2* Immediate not allowed (prog.s)"},
    // lengths and offsets (the number reader drops a leading minus)
    {"INSD R1,R2,0(R3),33", "Error in line 2 : *33* Constant out of range (prog.s)"},
    {"INSB R0,R1,R2,0", "Error in line 2 : *0* Constant out of range (prog.s)"},
    {"INSSW R1,R2,-1,5", "Error in line 1 : *1* Constant out of range (prog.s)"},
    {"EXTSD R1,R2,7,0", "Error in line 2 : *0* Constant out of range (prog.s)"},
    {"EXTSB R1,R2,0,33", "Error in line 2 : *33* Constant out of range (prog.s)"},
    // block sizes
    {"MOVMW 0(R0),0(R1),9", "Error in line 2 : *9* Illegal number ob bytes in MOVM/CMPM (prog.s)"},
    {"CMPMD 0(R0),0(R1),5", "Error in line 2 : *5* Illegal number ob bytes in MOVM/CMPM (prog.s)"},
    {"CMPMB 0(R0),0(R1),-1", "Error in line 2 : *1* Illegal number ob bytes in MOVM/CMPM (prog.s)"},
    // floating literals: a bit pattern of the wrong length, values too large
    {"ADDF X'3F80,F0", "Error in line 1 : *X'3F80* Syntax Error (prog.s)"},
    {"ADDL X'3FF00000,F0", "Error in line 1 : *X'3FF00000* Syntax Error (prog.s)"},
    {"ADDF 1E39,F0", "Error in line 1 : *1E39* Constant out of range (prog.s)"},
    {"MOVL 1E309,F0", "Error in line 1 : *1E309* Constant out of range (prog.s)"},
};

TEST(FloatFormats, FaultsReportOneErrorLineAndWriteNoImage) {
    for (const ErrorCase& c : kFloatErrors) {
        const Assembly a = assemble_bin(std::string(c.source) + "\n");
        EXPECT_EQ(a.status, 1) << c.source;
        EXPECT_FALSE(a.has_image) << c.source;
        EXPECT_EQ(a.console, error_console(c.line)) << c.source;
    }
}

}  // namespace
}  // namespace velmot::e2e
