// Labels as compilers write them, beginning with or holding a dot (.LC0,
// L.1), carry a constant offset like any other label: the displacement to
// the label plus the offset.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(DottedLabelOffsets, DisplacementPlusOffset) {
    const Assembly a = assemble_bin(
        ".LC0: .DOUBLE 1,2\r\n"
        " MOVD .LC0+4,R0\r\n"  // at 8: 0 - 8 + 4 = -4, the label (mode 27) in bits 11-15
        "L.1: NOP\r\n"
        " BR L.1-1\r\n");      // at 12: 11 - 12 - 1 = -2
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "01 00 00 00 02 00 00 00 17 D8 7C A2 EA 7E");
}

}  // namespace
}  // namespace velmot::e2e
