// MULi and DIVi with an immediate that is a power of two, from 2 on, become
// LSHi and ASHi of the same size: LSH is 4E with size bits 8-9 and pattern
// 14 in bits 10-13 (144E), ASH 044E; the source (immediate, mode 20) in bits
// 19-23, the destination in bits 14-18, then the one-byte shift count k for
// MUL and 256 - k for DIV.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(MulDivPowersOfTwo, BecomeShiftsFromTwoOn) {
    expect_images({
        {"MULD 2,R0\r\n", "4E 17 A0 01"},            // LSHD 1,R0
        {"DIVD 2,R1\r\n", "4E 47 A0 FF"},            // ASHD -1,R1
        {"MULW 2,R2\r\n", "4E 95 A0 01"},            // LSHW 1,R2
        {"DIVB 2,R0\r\n", "4E 04 A0 FF"},            // ASHB -1,R0
        {"MULD 536870912,R0\r\n", "4E 17 A0 1D"},    // 2^29: LSHD 29,R0
        {"MULD 1,R0\r\n", "CE 23 A0 00 00 00 01"},   // 1 is no shift
        {"MULD 3,R0\r\n", "CE 23 A0 00 00 00 03"},
    });
}

}  // namespace
}  // namespace velmot::e2e
