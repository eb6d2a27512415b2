// Instruction encodings as they come out of the real binary: every source line
// is assembled into a raw binary image of exactly its own size (-bin -0) and
// the image bytes are compared with the NS32K instruction formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

struct ByteCase {
    const char* source;  // one or more statements
    const char* bytes;   // the whole image, hexadecimal, in image order
};

void expect_bytes(const ByteCase& c) {
    const Assembly a = assemble_bin(std::string(c.source) + "\n");
    EXPECT_EQ(a.status, 0) << c.source << "\n" << a.console;
    ASSERT_TRUE(a.has_image) << c.source << "\n" << a.console;
    EXPECT_EQ(a.image, c.bytes) << c.source;
    EXPECT_EQ(a.console.find("\rError in line"), std::string::npos) << c.source << "\n" << a.console;
    EXPECT_EQ(a.console.find("Warning"), std::string::npos) << c.source << "\n" << a.console;
}

// ---------------------------------------------------------------------------
// General-operand formats: ADD/CMP/SUB/MOV with their quick forms, the
// explicit quick instructions, one-operand formats, three-byte formats and the
// power-of-two rewrite of MUL and DIV.
const ByteCase kGeneralFormats[] = {
    {"ADDD 5,R1", "8F 0A"},
    {"MOVD -1,R0", "DF 07"},
    {"ADDD 8,R1", "43 A0 00 00 00 08"},
    {"ADDD 7,R1", "8F 0B"},
    {"ADDD -8,R1", "0F 0C"},
    {"ADDD -9,R1", "43 A0 FF FF FF F7"},
    {"ADDB 3,R2", "8C 11"},
    {"ADDW 3,R2", "8D 11"},
    {"SUBD 8,R2", "0F 14"},
    {"SUBD 9,R2", "A3 A0 00 00 00 09"},
    {"SUBD -8,R2", "A3 A0 FF FF FF F8"},
    {"SUBD -7,R2", "8F 13"},
    {"CMPD 3,5", "9F A1 00 00 00 05"},
    {"CMPD R0,R1", "47 00"},
    {"CMPB 9,R0", "04 A0 09"},
    {"CMPW 100,5", "05 A5 00 64 00 05"},
    {"CMPD EXT(1),7", "07 B5 01 00 00 00 00 07"},
    {"ADDD R0,8(FP)", "03 06 08"},
    {"MOVQD 3,R1", "DF 09"},
    {"ADDQW -2,TOS", "0D BF"},
    {"CMPQB 7,R7", "9C 3B"},
    {"L: ACBB -1,R0,L", "CC 07 00"},
    {"L: ACBD -2,4(R1),L", "4F 4F 04 00"},
    {"JUMP 4(SB)", "7F D2 04"},
    {"ADJSPD 8", "7F A5 00 00 00 08"},
    {"SEQD R0", "3F 00"},
    {"SFSR R0", "3E 37 00"},
    {"LFSR R1", "3E 0F 08"},
    {"NEGD R1,R2", "4E A3 08"},
    {"MOVZBD R0,R1", "CE 58 00"},
    {"MOVXBW 5,R1", "CE 50 A0 05"},
    {"ANDD 5,R0", "2B A0 00 00 00 05"},
    {"ADDR 8(FP),R0", "27 C0 08"},
    {"MEID R0,R2", "CE A7 00"},
    // only an odd register is refused as the destination, not a register-relative operand
    {"MEID R0,8(R1)", "CE 67 02 08"},
    {"DEIW R0,4(R3)", "CE ED 02 04"},
    {"MEIB R0,8(R7)", "CE E4 03 08"},
    {"MULD 8,R0", "4E 17 A0 03"},
    {"DIVW 4,R1", "4E 45 A0 FE"},
    {"MULD 1,R0", "CE 23 A0 00 00 00 01"},
    {"MULD 6,R0", "CE 23 A0 00 00 00 06"},
    {"MULD -8,R0", "CE 23 A0 FF FF FF F8"},
    {"MULD 1073741824,R0", "4E 17 A0 1E"},
};

TEST(EncodingGeneral, ProducesTheInstructionBytes) {
    for (const ByteCase& c : kGeneralFormats) expect_bytes(c);
}

// ---------------------------------------------------------------------------
// Branches, returns, register lists, string options, register names, CINV.
const ByteCase kOtherFormats[] = {
    {"SAVE [R0,R2,R7]", "62 85"},
    {"RESTORE [R0,R2,R7]", "72 A1"},
    {"ENTER [R0,R1],16", "82 03 10"},
    {"EXIT [R0,R1]", "92 C0"},
    {"SAVE []", "62 00"},
    {"ENTER [ ],0", "82 00 00"},  // a list of blanks is the empty list
    {"EXIT [   ]", "92 00"},
    {"MOVSB [B,U]", "0E 00 07"},
    {"MOVSD [W]", "0E 03 02"},
    {"MOVSB", "0E 00 00"},
    {"CMPST [B]", "0E 84 01"},
    {"SETCFG [I,F,M,C]", "0E 8B 07"},
    {"SETCFG", "0E 0B 00"},
    {"LPRD FP,R0", "6F 04"},
    {"SPRD SP,R1", "AF 0C"},
    {"LPRD INTBASE,R0", "6F 07"},
    {"LMR PTB0,R1", "1E 0B 0E"},
    {"SMR MCR,R2", "1E 8F 14"},
    {"CINV A,I,R3", "1E 27 1B"},
    {"CINV D,0(R0)", "1E A7 40 00"},
    {".EXTERNAL PUTC, GETC\nCXP PUTC\nCXP GETC", "22 00 22 01"},
    // the name in full: the same last letter or the same start is not enough
    {".EXTERNAL AB, XB, B, B1, ABCDEFGHIJKL\nCXP B\nCXP XB\nCXP ABCDEFGHIJKL\nCXP B1", "22 02 22 01 22 04 22 03"},
    {".EXTERNAL ABCDEFGHIJKLM, ABCDEFGHIJKLMN, ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\nCXP ABCDEFGHIJKLMN\nCXP ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "22 01 22 02"},
    {"RET 0", "12 00"},
    {"RXP 8", "32 08"},
    {"RETT 100", "42 80 64"},
    {"WAIT\nRETI\nFLAG\nBPT\nNOP\nSVC\nDIA", "B2 52 D2 F2 A2 E2 C2"},
    {"BR $", "EA 00"},
    {"BEQ $+5", "0A 05"},
    {"BNE $-3", "1A 7D"},
    {"BSR $+100", "02 80 64"},
};

TEST(EncodingOtherFormats, ProducesTheInstructionBytes) {
    for (const ByteCase& c : kOtherFormats) expect_bytes(c);
}

// ---------------------------------------------------------------------------
// Floating-point and multi-field formats.
const ByteCase kFloatAndFieldFormats[] = {
    {"MOVF F0,F2", "BE 85 00"},
    {"MOVLF F2,F4", "3E 16 11"},
    {"MOVDF R1,F3", "3E C7 08"},
    {"ADDF 1.0,F0", "BE 01 A0 3F 80 00 00"},
    {"MOVF 1.0,F0", "BE 05 A0 3F 80 00 00"},
    {"MOVL 1.0,F0", "BE 04 A0 3F F0 00 00 00 00 00 00"},
    {"MOVL X'3FF0000000000000,F0", "BE 04 A0 3F F0 00 00 00 00 00 00"},
    {"MOVL F0,8(SP)", "BE 44 06 08"},
    {"FLOORFD F1,R0", "3E 3F 08"},
    {"CCV0DB F1,R0", "36 3C 08"},
    {"CCAL0D F1,F2", "B6 81 08"},
    {"CMPF F0,2.5", "BE 09 05 40 20 00 00"},
    {"INDEXB R0,20,R1", "2E 44 A0 14"},
    {"INDEXW R2,5,TOS", "2E D5 A5 00 05"},
    // two read operands: index bytes and extensions in operand order
    {"INDEXB R0,R1[R2:B],4(R3)[R4:W]", "2E 44 E7 0A 5C 04"},
    {"DOTF 1.0,2.0", "FE 0D A5 3F 80 00 00 40 00 00 00"},
    {"POLYL 1.0,2.0", "FE 08 A5 3F F0 00 00 00 00 00 00 40 00 00 00 00 00 00 00"},
    {"L1: NOP\nL2: CMPF L1,L2", "A2 BE C9 DE 7F 00"},
    {"L: CHECKB R0,L,R1", "EE 40 D8 00"},
    {"CHECKB R0,4(SB),R1", "EE 40 D0 04"},
    {"EXTD R0,0(R1),R2,8", "2E 83 48 00 08"},
    {"EXTSD R1,R2,3,5", "CE 8F 08 64"},
    {"CVTP R1,8(SB),R2", "6E 8B D0 08"},
    {"MOVMD 0(R0),0(R1),4", "CE 43 42 00 00 0C"},
    {"MOVMB 0(R0),0(R1),16", "CE 40 42 00 00 0F"},
    {"MOVMB 0(R0),0(R1),1", "CE 40 42 00 00 00"},
    // After a floating-point instruction R0..R7 are integer registers again.
    {"ADDF F0,F1\nMOVD R0,R1", "BE 41 00 57 00"},
};

TEST(EncodingFloat, ProducesTheInstructionBytes) {
    for (const ByteCase& c : kFloatAndFieldFormats) expect_bytes(c);
}

// ---------------------------------------------------------------------------
// Operand extensions: displacement lengths, immediates, byte orders.
const ByteCase kDisplacements[] = {
    {"MOVD 63(R1),R0", "17 48 3F"},
    {"MOVD 64(R1),R0", "17 48 80 40"},
    {"MOVD -1(R1),R0", "17 48 7F"},
    {"MOVD -64(R1),R0", "17 48 40"},
    {"MOVD -65(R1),R0", "17 48 BF BF"},
    {"MOVD 8191(R1),R0", "17 48 9F FF"},
    {"MOVD -8192(R1),R0", "17 48 A0 00"},
    {"MOVD 8192(R1),R0", "17 48 C0 00 20 00"},
    {"MOVD -8193(R1),R0", "17 48 FF FF DF FF"},
    {"MOVD 100000(R1),R0", "17 48 C0 01 86 A0"},
    {"MOVD 536870911(R1),R0", "17 48 DF FF FF FF"},
    // -(2^29 - 2^24): the lowest value, since a first byte of E0 is reserved
    {"MOVD -520093696(R1),R0", "17 48 E1 00 00 00"},
};

TEST(EncodingOperands, DisplacementTakesItsShortestForm) {
    for (const ByteCase& c : kDisplacements) expect_bytes(c);
}

// Every general addressing mode, in source and destination position.
const ByteCase kAddressingModes[] = {
    {"MOVD R0,R1", "57 00"},
    {"movd r0,tos", "D7 05"},
    {"MOVD (R0),R1", "57 00"},
    {"MOVD 0(R0),R1", "57 40 00"},
    {"MOVD R7,12(R6)", "97 3B 0C"},
    {"MOVD 4(8(FP)),R0", "17 80 08 04"},
    {"MOVD 4(8(SP)),R0", "17 88 08 04"},
    {"MOVD 4(8(SB)),R0", "17 90 08 04"},
    {"MOVD R0,-2(300(fp))", "17 04 81 2C 7E"},
    {"MOVB 100,R0", "14 A0 64"},
    {"MOVW 1000,R0", "15 A0 03 E8"},
    {"MOVW X'1234,R0", "15 A0 12 34"},
    {"MOVD 100000,R0", "17 A0 00 01 86 A0"},
    {"MOVD @X'100,R0", "17 A8 81 00"},
    {"MOVD R0,@5", "57 05 05"},
    {"MOVD EXT(2),R0", "17 B0 02 00"},
    {"MOVD ext(2)-6,R0", "17 B0 02 7A"},
    {"MOVD EXT(2)+300,R0", "17 B0 02 81 2C"},
    {"MOVD TOS,R0", "17 B8"},
    {"MOVD 8(FP),R0", "17 C0 08"},
    {"MOVD 8(SP),R0", "17 C8 08"},
    {"MOVD 8(SB),R0", "17 D0 08"},
    {"L: MOVD L,R0", "17 D8 00"},
    {"L: MOVD L(PC),R0", "17 D8 00"},
    {"MOVD 8(PC),R0", "17 D8 08"},
    {"MOVD 8(PC)[R1:B],R0", "17 E0 D9 08"},
    {"MOVD R0,EXT(1)+8", "97 05 01 08"},
    {"MOVD $+4,R0", "17 D8 04"},
    {"ADDD R1[R2:B],R0", "03 E0 0A"},
    {"T: MOVD T[R2:W],R0", "17 E8 DA 00"},
    {"MOVD 8(FP)[R7:D],R0", "17 F0 C7 08"},
    {"MOVD R1[R2:Q],R0", "17 F8 0A"},
    {"ADDD 4(SB)[R1:D],TOS", "C3 F5 D1 04"},
    // Both operands indexed: the source index byte comes first, then the
    // destination's, then the source extension, then the destination's.
    {"MOVD R1[R2:B],R3[R4:W]", "57 E7 0A 1C"},
    {"MOVD 4(R1)[R2:B],8(R3)[R4:W]", "57 E7 4A 5C 04 08"},
};

TEST(EncodingOperands, AddressingModesInTheGenFields) {
    for (const ByteCase& c : kAddressingModes) expect_bytes(c);
}

// Immediates are most significant byte first; data items least significant
// byte first. One- and two-byte fields warn outside their limits but still
// store the low bytes.
TEST(EncodingOperands, ImmediateAndDataByteOrder) {
    const ByteCase cases[] = {
        {".WORD X'1234", "34 12"},
        {".LONG 1.0", "00 00 00 00 00 00 F0 3F"},
        {"MOVB 255,R0", "14 A0 FF"},
        {"MOVB -256,R0", "14 A0 00"},
        {"MOVW 65535,R0", "15 A0 FF FF"},
        {"MOVW -65536,R0", "15 A0 00 00"},
    };
    for (const ByteCase& c : cases) expect_bytes(c);
}

// The widest values a byte or word immediate takes without a warning: up to
// 255 (65535) and down to -256 (-65536), most significant byte first.
TEST(EncodingOperands, ImmediateAtTheEdgeOfItsSizeDoesNotWarn) {
    const ByteCase cases[] = {
        {"MOVB 255,R0", "14 A0 FF"},
        {"MOVB -256,R0", "14 A0 00"},
        {"MOVW 65535,R0", "15 A0 FF FF"},
        {"MOVW -65536,R0", "15 A0 00 00"},
        {"MOVW 4660,R0", "15 A0 12 34"},
        {"MOVD 305419896,R0", "17 A0 12 34 56 78"},
        {"LSHD 31,R0", "4E 17 A0 1F"},
    };
    for (const ByteCase& c : cases) expect_bytes(c);
}

TEST(EncodingOperands, OutOfRangeImmediateWarnsAndKeepsLowBytes) {
    struct WarnCase {
        const char* source;
        const char* bytes;
        const char* warning;
    };
    const WarnCase cases[] = {
        {"MOVB 256,R0", "14 A0 00", "\rWarning in line 1 : Byte out-of-range \n"},
        {"MOVB -257,R0", "14 A0 FF", "\rWarning in line 1 : Byte out-of-range \n"},
        {"MOVW 65536,R0", "15 A0 00 00", "\rWarning in line 1 : Word out-of-range \n"},
        {"NOP\nMOVW -65537,R0", "A2 15 A0 FF FF", "\rWarning in line 2 : Word out-of-range \n"},
    };
    for (const WarnCase& c : cases) {
        const Assembly a = assemble_bin(std::string(c.source) + "\n");
        EXPECT_EQ(a.status, 0) << c.source;
        EXPECT_EQ(a.image, c.bytes) << c.source;
        const std::string expected_start = std::string(kBanner) + kProgress + c.warning + "\r";
        EXPECT_EQ(a.console.substr(0, expected_start.size()), expected_start) << c.source;
    }
}

// ---------------------------------------------------------------------------
// Faults in the reading pass: the one error line, the Sorry line, exit status
// 1, no image file.
struct ErrorCase {
    const char* source;
    // The complete error line (without the carriage return before it), or,
    // when `exact` is false, only the text that must end it.
    const char* line;
    bool exact;
};

const ErrorCase kErrors[] = {
    // operand parser
    {"MOVD @LOOP,R0", "Error in line 1 : *LOOP* Syntax Error (prog.s)", true},
    {"MOVD R0[R8:B],R1", "Error in line 1 : *[R8:B]* Illegal scaled indexing (prog.s)", true},
    {"MOVD R0[R1:X],R1", "Error in line 1 : *[R1:X]* Illegal scaled indexing (prog.s)", true},
    {"MOVD 5[R1:B],R0", "Error in line 1 : *[R1:B]* Immediate not allowed (prog.s)", true},
    {"MOVD 4(8(R0)),R1", "Error in line 1 : *R0* Illegal register (prog.s)", true},
    {"MOVD 8(FOO),R1", "Error in line 1 : *FOO* Syntax Error (prog.s)", true},
    {"MOVD LOOP(SB),R1", "Error in line 1 : *SB* Syntax Error (prog.s)", true},
    {"MOVD 8(R8),R0", "Error in line 1 : *R8* Illegal register (prog.s)", true},
    // an immediate cannot be the base of a scaled index, in any operand
    {"CMPD R0,5[R1:B]", " Immediate not allowed (prog.s)", false},
    {"CMPD 5[R1:B],R0", " Immediate not allowed (prog.s)", false},
    // unbalanced parentheses
    {"MOVD (R0,R1", "Error in line 1 : *R0* Syntax Error (prog.s)", true},
    {"MOVD R0),R1", "Error in line 1 : *R0* Syntax Error (prog.s)", true},
    {"MOVD R0,R1)", " Syntax Error (prog.s)", false},
    {"MOVD (TOS,R1", "Error in line 1 : *TOS* Syntax Error (prog.s)", true},
    {"MOVD 8(RX),R0", "Error in line 1 : *RX* Illegal register (prog.s)", true},
    {"MOVD R0 R1", "Error in line 2 : *R1* Syntax Error (prog.s)", true},
    {"MOVD 536870912(R1),R0", " Constant out of range (prog.s)", false},
    {"MOVD -536870913(R1),R0", " Constant out of range (prog.s)", false},
    {"MOVD -536870912(R1),R0", " Constant out of range (prog.s)", false},
    {"MOVD -520093697(R1),R0", " Constant out of range (prog.s)", false},
    {"MOVD R0,-520093697(R1)", " Constant out of range (prog.s)", false},
    {"ADDR @-520093697,R0", " Constant out of range (prog.s)", false},
    {"MOVD EXT(1)-520093697,R0", " Constant out of range (prog.s)", false},
    {"MOVD -520093697(8(FP)),R0", " Constant out of range (prog.s)", false},
    // immediates where none is allowed
    {"ADDR 5,R0", "Error in line 2 : *R0* Immediate not allowed (prog.s)", true},
    {"JUMP 5", "Error in line 2 : *5* Immediate not allowed (prog.s)", true},
    // general formats
    {"ADDQD 9,R0", "Error in line 1 : *9* Constant out of range (prog.s)", true},
    // the number reader drops the sign from the token
    {"ADDQD -9,R0", "Error in line 1 : *9* Constant out of range (prog.s)", true},
    {"ADDQD LABEL,R0", "Error in line 1 : *LABEL* Constant out of range (prog.s)", true},
    {"MEID R0,R1", "Error in line 2 : *R1* Illegal register (prog.s)", true},
    {"DEIW R0,R3", "Error in line 2 : *R3* Illegal register (prog.s)", true},
    {"L: ACBB -1,R0 L", "Error in line 1 : *R0* Syntax Error (prog.s)", true},
    // branches, register lists, register names, options
    {"SAVE [R0,R0]", "Error in line 2 : *[R0,R0]* Illegal Register Mask (prog.s)", true},
    {"SAVE [R0,,R1]", "Error in line 2 : *[R0,,R1]* Illegal Register Mask (prog.s)", true},
    {"RESTORE [R10]", "Error in line 2 : *[R10]* Illegal Register Mask (prog.s)", true},
    {"EXIT [R0,R1,]", "Error in line 2 : *[R0,R1,]* Illegal Register Mask (prog.s)", true},
    {"CINV A,A,R3", "Error in line 1 : *A* Illegal option (prog.s)", true},
    {"RET X", "Error in line 2 : *X* Constant expected (prog.s)", true},
    {"RXP FOO", "Error in line 2 : *FOO* Constant expected (prog.s)", true},
    {"ENTER [R0],SIZE", "Error in line 2 : *SIZE* Constant expected (prog.s)", true},
    {"SAVE R0", "Error in line 2 : *R0* Illegal Register Mask (prog.s)", true},
    {"SAVE [R0,R8]", "Error in line 2 : *[R0,R8]* Illegal Register Mask (prog.s)", true},
    {"MOVSB [X]", "Error in line 2 : *[X]* Illegal option (prog.s)", true},
    {"SETCFG [I,X]", "Error in line 2 : *[I,X]* Illegal option (prog.s)", true},
    {"LPRD XYZ,R0", "Error in line 1 : *XYZ* Illegal register (prog.s)", true},
    {"SMR PTB2,R0", "Error in line 1 : *PTB2* Illegal register (prog.s)", true},
    {"CXP FOO", "Error in line 2 : *FOO* Unknown EXT-Routine (prog.s)", true},
    // names are significant to 31 characters
    {".EXTERNAL ABCDEFGHIJKLM\nCXP ABCDEFGHIJKL",
     "Error in line 3 : *ABCDEFGHIJKL* Unknown EXT-Routine (prog.s)", true},
    // multi-field formats
    {"EXTD R0,0(R1),R2,0", "Error in line 2 : *0* Constant out of range (prog.s)", true},
    {"EXTD R0,0(R1),R2,33", "Error in line 2 : *33* Constant out of range (prog.s)", true},
    {"EXTSD R1,R2,8,5", "Error in line 1 : *8* Constant out of range (prog.s)", true},
    {"EXTSD R1,R2,3,33", "Error in line 2 : *33* Constant out of range (prog.s)", true},
    {"MOVMD 0(R0),0(R1),5", "Error in line 2 : *5* Illegal number ob bytes in MOVM/CMPM (prog.s)", true},
    {"MOVMB 0(R0),0(R1),17", "Error in line 2 : *17* Illegal number ob bytes in MOVM/CMPM (prog.s)", true},
    {"MOVMB 0(R0),0(R1),0", "Error in line 2 : *0* Illegal number ob bytes in MOVM/CMPM (prog.s)", true},
    {"EXTD R0,0(R1),R2,LEN", "Error in line 2 : *LEN* Constant out of range (prog.s)", true},
    {"EXTSD R1,R2,K,5", "Error in line 1 : *K* Constant out of range (prog.s)", true},
    {"MOVMB 0(R0),0(R1),N", "Error in line 2 : *N* Illegal number ob bytes in MOVM/CMPM (prog.s)", true},
    {"EXTD R8,0(R1),R2,8", "Error in line 1 : *R8* Illegal register (prog.s)", true},
};

TEST(EncodingErrors, ReportOneErrorLineAndWriteNoImage) {
    for (const ErrorCase& c : kErrors) {
        const Assembly a = assemble_bin(std::string(c.source) + "\n");
        EXPECT_EQ(a.status, 1) << c.source;
        EXPECT_FALSE(a.has_image) << c.source;
        if (c.exact) {
            EXPECT_EQ(a.console, error_console(c.line)) << c.source;
        } else {
            const std::string start = std::string(kBanner) + kProgress + "\rError in line ";
            const std::string end = std::string(c.line) + "\n" + kSorry;
            EXPECT_EQ(a.console.substr(0, start.size()), start) << c.source << "\n" << a.console;
            ASSERT_GE(a.console.size(), end.size()) << c.source;
            EXPECT_EQ(a.console.substr(a.console.size() - end.size()), end) << c.source << "\n" << a.console;
        }
    }
}

// Only the first fault of a run is reported.
TEST(EncodingErrors, SecondFaultIsSilent) {
    const Assembly a = assemble_bin("ADDQD 9,R0\nLPRD XYZ,R0\n");
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.console, error_console("Error in line 1 : *9* Constant out of range (prog.s)"));
}

}  // namespace
}  // namespace velmot::e2e
