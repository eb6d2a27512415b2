// End-to-end tests of constant expressions: wherever a number stands, a
// blank-free expression of number forms and .EQU constants with the operators
// of C (no parentheses); a label operand with a constant offset.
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
        {"MOVD NOPE*2,R0", "Error in line 4 : *NOPE*2* Unknown name in expression (prog.s)"},
        {".WORD 2*NOPE", "Error in line 5 : *2*NOPE* Unknown name in expression (prog.s)"},
        {".WORD 1<<COUNT/0", "Error in line 5 : *1<<COUNT/0* Division by zero (prog.s)"},
    };
    for (const ErrorCase& c : cases) {
        const Assembly a = assemble_bin(kHeader + c.source + "\r\n");
        EXPECT_EQ(a.status, 1) << c.source;
        EXPECT_FALSE(a.has_image) << c.source;
        EXPECT_EQ(a.console, kBanner + kProgress + "\r" + c.line + "\n" + kSorry) << c.source;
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
