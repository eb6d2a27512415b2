// The number forms as terms of a constant expression: a hexadecimal or
// binary literal of one digit, and a hexadecimal literal right before an
// operator whose character follows the digits in the character set (< and >
// of the shifts): the literal ends at the first character that is no digit
// of its base.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(ExpressionNumberForms, LiteralsEndAtTheirLastDigit) {
    const struct {
        const char* source;
        const char* bytes;
    } cases[] = {
        // .DOUBLE items, least significant byte first
        {".DOUBLE X'F*2", "1E 00 00 00"},
        {".DOUBLE B'1*3", "03 00 00 00"},
        {".DOUBLE 3*X'F", "2D 00 00 00"},
        {".DOUBLE X'F0>>4", "0F 00 00 00"},
        {".DOUBLE X'1<<4", "10 00 00 00"},
        {".DOUBLE X'A>>1<<2", "14 00 00 00"},
        {".QUAD X'F+1", "10 00 00 00 00 00 00 00"},
        // 64 bits for .QUAD: the quote of B' and X' opens no text
        {".QUAD B'1<<40", "00 00 00 00 00 01 00 00"},
        {".QUAD X'1<<40", "00 00 00 00 00 01 00 00"},
        // MOVD: 17, the immediate source (mode 20) in bits 11-15, the
        // immediate most significant byte first
        {"MOVD X'F*2,R0", "17 A0 00 00 00 1E"},
        {"MOVD X'C0>>2,R0", "17 A0 00 00 00 30"},
    };
    for (const auto& c : cases) {
        const Assembly a = assemble_bin(std::string(c.source) + "\r\n");
        EXPECT_EQ(a.status, 0) << c.source << "\n" << a.console;
        EXPECT_EQ(a.image, c.bytes) << c.source;
    }
}

}  // namespace
}  // namespace velmot::e2e
