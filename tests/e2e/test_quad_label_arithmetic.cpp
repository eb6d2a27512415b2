// .QUAD items of label arithmetic, evaluated after the addresses are final:
// the 32-bit sum in the lower four bytes, and in the upper four its sign,
// FF bytes for a negative sum and 00 for every other, zero included.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(QuadLabelArithmetic, UpperHalfIsTheSignOfTheSum) {
    const Assembly a = assemble_bin(
        "L1: .QUAD L1-L1\r\n"  // 0
        "L2: .QUAD L1-L2\r\n"  // -8
        "    .QUAD L2-L1\r\n"  // 8
        "    .QUAD L1+0\r\n"   // 0
        "    .QUAD L2-8\r\n");  // 0
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, join({repeat_bytes("00", 8), "F8", repeat_bytes("FF", 7), "08", repeat_bytes("00", 7),
                             repeat_bytes("00", 8), repeat_bytes("00", 8)}));
}

}  // namespace
}  // namespace velmot::e2e
