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
    expect_images({
        // .DOUBLE items, least significant byte first
        {".DOUBLE X'F*2\r\n", "1E 00 00 00"},
        {".DOUBLE B'1*3\r\n", "03 00 00 00"},
        {".DOUBLE 3*X'F\r\n", "2D 00 00 00"},
        {".DOUBLE X'F0>>4\r\n", "0F 00 00 00"},
        {".DOUBLE X'1<<4\r\n", "10 00 00 00"},
        {".DOUBLE X'A>>1<<2\r\n", "14 00 00 00"},
        {".QUAD X'F+1\r\n", "10 00 00 00 00 00 00 00"},
        // 64 bits for .QUAD: the quote of B' and X' opens no text
        {".QUAD B'1<<40\r\n", "00 00 00 00 00 01 00 00"},
        {".QUAD X'1<<40\r\n", "00 00 00 00 00 01 00 00"},
        // MOVD: 17, the immediate source (mode 20) in bits 11-15, the
        // immediate most significant byte first
        {"MOVD X'F*2,R0\r\n", "17 A0 00 00 00 1E"},
        {"MOVD X'C0>>2,R0\r\n", "17 A0 00 00 00 30"},
    });
}

}  // namespace
}  // namespace velmot::e2e
