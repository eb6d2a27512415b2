// Constant expressions at the limits of their operators and names: division
// and remainder by -1, shifts by the width of the value or more (every bit
// shifted out: 0, or -1 for a negative value shifted right), by a negative
// count or by 0, and names whose characters are the first and last letters,
// digits and, inside a name, the underscore.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string kHeader = "AZ .EQU 5\r\nZA .EQU 7\r\nZ .EQU 1\r\nK0 .EQU 10\r\nK9 .EQU 9\r\nK_X .EQU 2\r\n";

TEST(ExpressionOperatorLimits, ValuesAtTheEdges) {
    expect_images({
        {".DOUBLE 7/-1\r\n", "F9 FF FF FF"},
        {".DOUBLE 7%-1\r\n", "00 00 00 00"},
        {".DOUBLE X'80000000/-1\r\n", "00 00 00 80"},  // the one quotient that overflows wraps
        {".DOUBLE 5<<0\r\n", "05 00 00 00"},
        {".DOUBLE 1<<31\r\n", "00 00 00 80"},
        {".DOUBLE 1<<32\r\n", "00 00 00 00"},
        {".DOUBLE 1<<-1\r\n", "00 00 00 00"},
        {".DOUBLE 8>>33\r\n", "00 00 00 00"},
        {".DOUBLE 0>>40\r\n", "00 00 00 00"},
        {".DOUBLE -8>>32\r\n", "FF FF FF FF"},
        {".DOUBLE -8>>-1\r\n", "FF FF FF FF"},
        // 32 bits: every step wraps, a value with the top bit set is negative
        {".DOUBLE X'80000000>>4\r\n", "00 00 00 F8"},
        {".DOUBLE X'FFFFFFFF/2\r\n", "00 00 00 00"},
        {".DOUBLE X'40000000*4/4\r\n", "00 00 00 00"},
        {".QUAD 1<<63\r\n", "00 00 00 00 00 00 00 80"},
        {".QUAD 1<<64\r\n", "00 00 00 00 00 00 00 00"},
        {".QUAD -1>>64\r\n", "FF FF FF FF FF FF FF FF"},
        {".QUAD X'40000000*4\r\n", "00 00 00 00 01 00 00 00"},  // 64 bits: no wrap at 2^32
        {".DOUBLE AZ*ZA\r\n", "23 00 00 00"},
        {".DOUBLE Z<<3\r\n", "08 00 00 00"},
        {".DOUBLE K0+K9*2\r\n", "1C 00 00 00"},
        {".DOUBLE K_X*3\r\n", "06 00 00 00"},
        // MOVD with a label and a constant offset: the displacement to ZONE
        // (3) plus 4
        {"MOVD ZONE+4,R0\r\nZONE: .DOUBLE 1,2\r\n", "17 D8 07 01 00 00 00 02 00 00 00"},
    }, kHeader);
}

}  // namespace
}  // namespace velmot::e2e
