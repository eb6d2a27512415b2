// Letters are folded to capitals outside quotes, the first and last letters
// of the alphabet too, and wherever a token begins: after blanks, after a
// tab, after a comma.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(SmallLettersFolded, NamesMatchTheirCapitals) {
    // MOVQD 0,Rn: 5F plus the register in bits 11-15; ADDQD 1,Rn: 8F plus
    // the register.
    const Assembly a = assemble_bin(
        "ZERO .EQU 0\r\n"
        "AONE .EQU 1\r\n"
        " movd zero,r0\r\n"
        " addd aone,r1\r\n"
        " movd\tzero,r2\r\n"
        " addd aone, r3\r\n"
        " movd ZERO,r4\r\n");
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "5F 00 8F 08 5F 10 8F 18 5F 20");
}

// CINV's options are single letters; a label operand beginning with one of
// them (A, D or I) is the operand: 271E with A (bit 17), the label (mode 27)
// in bits 19-23, then its displacement.
TEST(SmallLettersFolded, CinvOperandBeginningWithAnOptionLetter) {
    expect_images({
        {" CINV A,DATA\r\nDATA: NOP\r\n", "1E 27 DA 04 A2"},
        {" CINV A,INBUF\r\nINBUF: NOP\r\n", "1E 27 DA 04 A2"},
        {" cinv a,abc\r\nabc: NOP\r\n", "1E 27 DA 04 A2"},
    });
}

// A label at the start of a line is the lookahead the previous statement's
// last token leaves: after a quoted item, after a token holding a quote,
// after a closing parenthesis with a tab before the label. The first
// letter is folded there too (a and z, the ends of the range), and so is a
// letter within a name.
TEST(SmallLettersFolded, LabelsAfterEveryKindOfLastToken) {
    expect_images({
        {" .BYTE 'x'\r\nzed: .BYTE 'y'\r\nabc: .BYTE ZED,ABC\r\n", "78 79 01 02"},
        {" .DOUBLE X'1F\r\nzed: .DOUBLE X'2F\r\nabc: .BYTE ZED,ABC\r\n",
         "1F 00 00 00 2F 00 00 00 04 08"},
        // MOVD R1,8(R0): 17 0A 08.
        {" MOVD R1,8(R0)\r\n\tzed: MOVD R1,8(R0)\r\n\tabc: .BYTE ZED,ABC\r\n", "17 0A 08 17 0A 08 03 06"},
        {" NOP\r\nfiz: NOP\r\nfa: .BYTE FIZ,FA\r\n", "A2 A2 01 02"},
    });
}

}  // namespace
}  // namespace velmot::e2e
