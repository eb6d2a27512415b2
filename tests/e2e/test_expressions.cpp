// End-to-end tests of constant expressions: wherever a number stands, a
// blank-free expression of number forms, character constants and .EQU
// constants with the operators and parentheses of C; a label operand with a
// constant offset; data items with labels.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// The header every case shares.
const std::string kHeader = "COUNT .EQU 3\r\nBASE .EQU X'1000\r\nSQ .EQU COUNT*COUNT+1\r\n";

struct BytesCase {
    const char* source;  // after the header
    const char* bytes;   // the image, -bin -0
};

// Bytes derived from the formats: MOVD is 17 with the source mode in bits
// 11-15 (immediate 20: A0 in the second byte), the immediate most
// significant byte first; displacements in their shortest form.
const BytesCase kCases[] = {
    {"MOVD COUNT*4+2,R0", "17 A0 00 00 00 0E"},
    {"MOVD 2+3*4,R0", "17 A0 00 00 00 0E"},          // * before +
    {"MOVD 1<<2+1,R0", "17 A0 00 00 00 08"},         // + before <<
    {"MOVD 1<<4|1,R0", "17 A0 00 00 00 11"},
    {"MOVD 6&3|8,R0", "17 A0 00 00 00 0A"},          // & before |
    {"MOVD 7^X'F0,R0", "17 A0 00 00 00 F7"},
    {"MOVD ~0&X'FF,R0", "17 A0 00 00 00 FF"},
    {"MOVD 100/7*3,R0", "17 A0 00 00 00 2A"},        // left to right
    {"MOVD 20-4-3,R0", "17 A0 00 00 00 0D"},
    {"MOVD -2*-8,R0", "17 A0 00 00 00 10"},
    {"MOVD 17%5+10,R0", "17 A0 00 00 00 0C"},
    {"MOVD -1>>4,R0", "DF 07"},                      // arithmetic shift: still -1, MOVQD
    {"MOVD X'7FFFFFFF+1,R0", "17 A0 80 00 00 00"},   // 32-bit two's complement wraps
    {"MOVD SQ*2,R0", "17 A0 00 00 00 14"},           // a constant defined by an expression
    {"MOVD BASE+X'100,R0", "17 A0 00 00 11 00"},
    {"MOVD COUNT*4(R1),R0", "17 48 0C"},             // a displacement
    {"MOVD 2*COUNT(4*2(FP)),R0", "17 80 08 06"},     // memory relative: inner, then outer
    {"MOVD @X'100+4,R0", "17 A8 81 04"},             // absolute
    {"MOVD EXT(1)+2*3,R0", "17 B0 01 06"},           // EXT(n)+m
    {"ADDQD COUNT-1,R0", "0F 01"},                   // a quick value
    {"MOVMD 0(R0),0(R1),COUNT+1", "CE 43 42 00 00 0C"},  // a count
    {"NOP\r\n.ALIGN COUNT+1\r\nNOP", "A2 FF FF FF A2"},
    {".WORD COUNT*2,1<<2+1,-2*3+10", "06 00 08 00 04 00"},
    {".BYTE 1+2*3", "07"},
    {".DOUBLE BASE+X'100", "00 11 00 00"},
    {".QUAD 1<<40", "00 00 00 00 00 01 00 00"},      // 64 bits for .QUAD
    {".QUAD -1<<32", "00 00 00 00 FF FF FF FF"},
    {".QUAD X'7FFFFFFF+X'7FFFFFFF+2", "00 00 00 00 01 00 00 00"},  // + alone, 64 bits
    {".WORD X'10*2, B'11*3", "20 00 09 00"},        // the quote of X' and B' opens no text
    {".BYTE 'a*', 2*3", "61 2A 06"},                 // an operator inside quotes is text
    {".DOUBLE 5, 7, 2*3", "05 00 00 00 07 00 00 00 06 00 00 00"},  // only the last item
    // a label with a constant offset: the displacement to TAB, plus 4
    {"MOVD TAB+4,R0\r\nTAB: .DOUBLE 1,2", "17 D8 07 01 00 00 00 02 00 00 00"},
    {"MOVD TAB-COUNT+7,R0\r\nTAB: .DOUBLE 1,2", "17 D8 07 01 00 00 00 02 00 00 00"},
    {"BR L+2\r\nL: NOP\r\nNOP\r\nNOP", "EA 04 A2 A2 A2"},
    // parentheses group a sub-expression wherever a value stands; beside
    // each, the value it must give: 24, -6 (MOVQD), 17, 20, 12, 34
    {"MOVD (COUNT+3)*4,R0", "17 A0 00 00 00 18"},
    {"MOVD -(2+1)*2,R0", "5F 05"},
    {"MOVD (1<<4)|1,R0", "17 A0 00 00 00 11"},
    {"MOVD ((2+3)*4),R0", "17 A0 00 00 00 14"},
    {"MOVD (COUNT),R0", "DF 01"},                     // 3: MOVQD
    {"MOVD R0,(2+3)*4(R1)", "57 02 14"},              // a displacement before its base
    {"MOVD 4*(1+2)(R1),R0", "17 48 0C"},
    {"MOVD @(X'10+1)*2,R0", "17 A8 22"},
    {"MOVD EXT((1+2))+(2*2),R0", "17 B0 03 04"},
    {"RET (2+3)*4", "12 14"},
    {"RET (8)", "12 08"},                            // a lone group where only a value stands
    {"NOP\r\n.ALIGN (4),X'A2\r\n.SPACE (2),1", "A2 A2 A2 A2 01 01"},
    {"ENTER [],(4+4)*2", "82 00 10"},
    {"MOVD TAB+(2*2),R0\r\nTAB: .DOUBLE 1,2", "17 D8 07 01 00 00 00 02 00 00 00"},
    {".DOUBLE (COUNT+3)*4", "18 00 00 00"},
    {".BYTE -(2+1)*2, ((1))", "FA 01"},
    {".WORD (1<<4)|1", "11 00"},
    // a group or a character constant followed by each kind of operator
    {"MOVD (X'F0)&X'3C,R0", "17 A0 00 00 00 30"},
    {"MOVD (7)^X'F0,R0", "17 A0 00 00 00 F7"},
    {"MOVD (100)/7,R0", "17 A0 00 00 00 0E"},
    {"MOVD (17)%5+10,R0", "17 A0 00 00 00 0C"},
    {"MOVD (9)-COUNT,R0", "5F 03"},                   // 6: MOVQD
    {"MOVD (COUNT)>2,R0", "DF 00"},                   // 1
    {"MOVD (COUNT)<2,R0", "5F 00"},                   // 0
    {"MOVD (COUNT)>=3,R0", "DF 00"},                  // 1
    {"MOVD (COUNT)==3,R0", "DF 00"},
    {"MOVD 'a'>='a',R0", "DF 00"},
    {"MOVD 'a'&X'5F,R0", "17 A0 00 00 00 41"},
    {"MOVD 'a'^X'20,R0", "17 A0 00 00 00 41"},
    // addressing-mode groups stay what they are
    {"MOVD (R2),R0", "17 10"},
    {"MOVD 8(R1),R0", "17 48 08"},
    {"MOVD 4(8(FP)),R0", "17 80 08 04"},
    // a character constant is a term like a number, and keeps its case
    {"MOVB 'A'+1,R0", "14 A0 42"},
    {"MOVB R0,R1\r\nCMPD R0,'A'+1", "54 00 07 05 00 00 00 42"},
    {"ADDB 'a'-'A',R0", "00 A0 20"},
    {"MOVD 1+'a',R0", "17 A0 00 00 00 62"},
    {".DOUBLE 1+'a'", "62 00 00 00"},
    {".BYTE 'A'+1, 'AB'", "42 41 42"},                // a string alone stays a string
    {"MOVD 'ABCD'+1,R0", "17 A0 41 42 43 45"},        // four characters, the first most significant
    {".DOUBLE 'ABCD'+1", "45 43 42 41"},
    // a constant stands wherever its value could, with the same bytes (SQ is 10)
    {"MOVD SQ,R0", "17 A0 00 00 00 0A"},
    {"MOVD SQ(R1),R0", "17 48 0A"},
    {"CMPD R0,SQ", "07 05 00 00 00 0A"},
    {"MOVD @SQ,R0", "17 A8 0A"},
    {"MOVD EXT(SQ)+COUNT,R0", "17 B0 0A 03"},
    {"RET SQ", "12 0A"},
    {"ENTER [],SQ", "82 00 0A"},
    {"NOP\r\n.ALIGN SQ\r\nNOP", "A2 FF FF FF FF FF FF FF FF FF A2"},
    {"THREE .EQU 1+2\r\nADDQD THREE,R0", "8F 01"},
    {"CAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA .EQU 7\r\nMOVD CAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA,R0", "DF 03"},  // 31 characters
    {".IF ';'==59\r\nNOP\r\n.ENDIF\r\n.REPT ';'-58\r\nWAIT\r\n.ENDR", "A2 B2"},  // a quoted semicolon ends nothing
    {"SIXTEEN .EQU (COUNT+1)*(COUNT+1)\r\nMOVD SIXTEEN,R0", "17 A0 00 00 00 10"},  // a group in a value
    {"UC_SP .EQU 36+8*4\r\nMOVD UC_SP(R2),R0", "17 50 80 44"},  // 68: two bytes
    {"MULD SQ,R0", "CE 23 A0 00 00 00 0A"},
    {"MOVD -COUNT,R0", "DF 06"},
    {"MOVD -SQ,R0", "17 A0 FF FF FF F6"},
    {".DOUBLE SQ, SQ+1", "0A 00 00 00 0B 00 00 00"},
    {".BYTE SQ\r\n.WORD SQ\r\n.QUAD SQ", "0A 0A 00 0A 00 00 00 00 00 00 00"},
    // one meaning per expression, in an operand and in a data item
    {"MOVD 5+-2,R0", "DF 01"},
    {".DOUBLE 5+-2, 5--2", "03 00 00 00 07 00 00 00"},
    {"L: .QUAD L+X'FFFFFFFF", "FF FF FF FF 00 00 00 00"},   // 64 bits with a label too
    {"L: .QUAD L+1<<40", "00 00 00 00 00 01 00 00"},        // (L+1)<<40
    {"NOP\r\nL: .DOUBLE (L+1)*4", "A2 08 00 00 00"},       // any operator with a label
    {"MOVD TAB+4:D,R0\r\nTAB: .DOUBLE 1,2", "17 D8 C0 00 00 0A 01 00 00 00 02 00 00 00"},
    {".QUAD 4294967296", "00 00 00 00 01 00 00 00"},        // literals of 64 bits in a .QUAD
    {".QUAD -X'100000000", "00 00 00 00 FF FF FF FF"},
    // labels where a value of fixed size stands: an immediate of the
    // instruction's size, never quick nor a shift, valued after the
    // displacements have shrunk
    {"S: MOVD E-S,R0\r\nE: NOP", "17 A0 00 00 00 06 A2"},
    {"S: CMPD L,E-S\r\nL: NOP\r\nE: NOP", "07 DD 07 00 00 00 08 A2 A2"},  // behind a field that shrinks
    {"S: MULD E-S,R0\r\nNOP\r\nE:", "CE 23 A0 00 00 00 08 A2"},
    {"LEN .EQU E-S\r\nS: ADDD LEN,R1\r\n.DOUBLE LEN\r\nE:", "43 A0 00 00 00 0A 0A 00 00 00"},
    {"S: MOVB E-S,R0\r\nE: .BYTE -(E-S)", "14 A0 03 FD"},
    {"S: MOVD E-S<<1,R0\r\nE: NOP", "17 A0 00 00 00 0C A2"},  // operators binding less than -
    {"S: MOVD E-S==6,R0\r\nE: NOP", "17 A0 00 00 00 01 A2"},
};

TEST(Expressions, WhereverANumberStands) {
    for (const BytesCase& c : kCases) {
        const Assembly a = assemble_bin(kHeader + c.source + "\r\n");
        EXPECT_EQ(a.status, 0) << c.source << "\n" << a.console;
        EXPECT_EQ(a.image, c.bytes) << c.source;
    }
}

struct ErrorCase {
    const char* source;
    const char* line;  // the console's error line
};

TEST(Expressions, FaultsAreErrorsOnTheLine) {
    const ErrorCase cases[] = {
        {"MOVD 1/0,R0", "Error in line 4 : *1/0* Division by zero (prog.s)"},
        {"MOVD COUNT%0,R0", "Error in line 4 : *COUNT%0* Division by zero (prog.s)"},
        {"MOVD NOPE~2,R0", "Error in line 4 : *NOPE~2* Unknown name in expression (prog.s)"},  // no expression
        // a value that must be known while the source is read: labels are an error there
        {"LEN .EQU E-S\r\nS: MOVD LEN(R1),R0\r\nE:", "Error in line 5 : *LEN* Unknown name in expression (prog.s)"},
        {".WORD 1<<COUNT/0", "Error in line 5 : *1<<COUNT/0* Division by zero (prog.s)"},
        {"MOVD 5*,R0", "Error in line 4 : *5** Syntax Error (prog.s)"},
        {"MOVD (2+3,R0", "Error in line 4 : *2+3* Syntax Error (prog.s)"},
        {"MOVD 4294967297,R0", "Error in line 4 : *4294967297* Constant out of range (prog.s)"},
        {".DOUBLE X'100000000", "Error in line 5 : *X'100000000* Constant out of range (prog.s)"},
        {".QUAD 18446744073709551616", "Error in line 5 : *18446744073709551616* Constant out of range (prog.s)"},
        {"C .EQU 1/0\r\nMOVD C,R0", "Error in line 5 : *C* Division by zero (prog.s)"},
        {"C .EQU 1/0\r\nMOVD C+1,R0", "Error in line 5 : *C+1* Division by zero (prog.s)"},  // a constant, no label
        // a token is never cut without a word
        {".DOUBLE X'000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001F",
         "Error in line 5 : *X'000000000000000000000000000000000000000000000000000000000000000000000000000000* "
         "Token longer than 80 characters (prog.s)"},
        {"MOVD 8(R1)*4,R0", "Error in line 4 : **4* Syntax Error (prog.s)"},  // nothing of an operand is dropped
        // a group of SP or SB is an addressing mode, no part of an expression
        {"MOVD (SP)*2,R0", "Error in line 4 : **2* Syntax Error (prog.s)"},
        {"MOVD (SB)*2,R0", "Error in line 4 : **2* Syntax Error (prog.s)"},
        {"MOVD (FP)*2,R0", "Error in line 4 : **2* Syntax Error (prog.s)"},
        {"MOVD (PC)*2,R0", "Error in line 4 : **2* Syntax Error (prog.s)"},
        {"MOVD (TOS)*2,R0", "Error in line 4 : **2* Syntax Error (prog.s)"},
        {"MOVD (R0)*2,R0", "Error in line 4 : **2* Syntax Error (prog.s)"},
        {"MOVD (F0)*2,R0", "Error in line 4 : **2* Syntax Error (prog.s)"},
    };
    for (const ErrorCase& c : cases) {
        const Assembly a = assemble_bin(kHeader + c.source + "\r\n");
        EXPECT_EQ(a.status, 1) << c.source;
        EXPECT_FALSE(a.has_image) << c.source;
        EXPECT_EQ(a.console, kBanner + kProgress + "\r" + c.line + "\n" + kSorry) << c.source;
    }
}

// A constant may be defined by constants sixteen deep: C15 is C14+1 and so
// on down to C0, 1. One more is an error where the value is used, as a
// constant defined by itself is.
TEST(Expressions, ConstantsDefinedByConstantsSixteenDeep) {
    for (const int chain : {16, 17}) {
        std::string source = "C0 .EQU 1\r\n";
        for (int i = 1; i < chain; ++i)
            source.append("C").append(std::to_string(i)).append(" .EQU C").append(std::to_string(i - 1)).append("+1\r\n");
        source.append(" .DOUBLE C").append(std::to_string(chain - 1)).append("\r\n");
        const Assembly a = assemble_bin(source);
        if (chain == 16) {
            EXPECT_EQ(a.status, 0) << a.console;
            EXPECT_EQ(a.image, "10 00 00 00");
        } else {
            EXPECT_EQ(a.status, 1);
            EXPECT_NE(a.console.find("*C16* Syntax Error"), std::string::npos) << a.console;
        }
    }
}

// A data item whose expression names a label that is never defined is
// reported by the closing phase, as a label term of a sum is.
TEST(Expressions, UndefinedLabelInADataExpression) {
    for (const char* source : {".WORD 2*NOPE", ".WORD NOPE+2", ".QUAD NOPE+1", "MOVD NOPE*2,R0"}) {
        const Assembly a = assemble_bin(kHeader + source + "\r\n");
        EXPECT_EQ(a.status, 1) << source;
        EXPECT_EQ(a.console, closing_console({.lines = 4}) + "Error in calculation :     0   -1    0\n" +
                                 pad12("NOPE") + " not defined !\n" + kSorry)
            << source;
    }
}

// A data expression with a label divided by zero is reported by the closing
// phase, which evaluates it, on the console and for editors.
TEST(Expressions, DivisionByZeroInALabelExpression) {
    for (const char* source : {"L: .DOUBLE L/0", "L: .DOUBLE (L-L)%0"}) {
        const Assembly a = assemble_bin(std::string(source) + "\r\n");
        EXPECT_EQ(a.status, 1) << source;
        EXPECT_FALSE(a.has_image) << source;
        const std::string text = std::string(source).substr(11);
        EXPECT_NE(a.console.find("Error in calculation : division by zero in " + text + "\n"), std::string::npos)
            << a.console;
    }
}

// Without expressions nothing changes: a sign before a name still drops the
// sign, and a label that is not defined is reported after the reading pass.
TEST(Expressions, PlainTokensReadAsBefore) {
    const Assembly a = assemble_bin("L: ADDR -L,R0\r\n");
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "27 D8 00");  // ADDR L(PC),R0: gen1 27 in bits 11-15
    const Assembly b = assemble_bin("MOVD TAB+4,R0\r\n");
    EXPECT_EQ(b.status, 1);
    EXPECT_NE(b.console.find("Error : Destination of TAB" + std::string(9, ' ') + " not defined !\n"),
              std::string::npos)
        << b.console;
}

}  // namespace
}  // namespace velmot::e2e
