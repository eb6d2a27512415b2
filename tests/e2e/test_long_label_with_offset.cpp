// A branch target written with a constant offset and the long suffix, L+1:D:
// the displacement to the label plus the offset, kept in the four-byte form
// (top bits 11, then the low 30 bits of the value, most significant first).
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(LongLabelWithOffset, KeepsFourBytes) {
    const Assembly a = assemble_bin(
        "L: NOP\r\n"
        " BR L-1:D\r\n"   // at 1: 0 - 1 - 1 = -2
        " BR M+1:D\r\n"   // at 6: 11 - 6 + 1 = 6
        "M: NOP\r\n"
        " NOP\r\n");
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "A2 EA FF FF FF FE EA C0 00 00 06 A2 A2");
    EXPECT_EQ(a.console, ok_console({.lines = 5, .labels = 2, .refs = 2, .bytes = 13, .opcodes = 5,
                                     .writer = kRomError}));
}

}  // namespace
}  // namespace velmot::e2e
