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

}  // namespace
}  // namespace velmot::e2e
