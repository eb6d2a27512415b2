// A branch target written with a constant offset and the long suffix, L+1:D:
// the displacement to the label plus the offset, kept in the four-byte form
// (top bits 11, then the low 30 bits of the value, most significant first).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(LongLabelWithOffset, KeepsFourBytes) {
    Workspace ws;
    ws.write("prog.s",
             "L: NOP\r\n"
             " BR L-1:D\r\n"   // at 1: 0 - 1 - 1 = -2
             " BR M+1:D\r\n"   // at 6: 11 - 6 + 1 = 6
             "M: NOP\r\n"
             " NOP\r\n");
    const Result r = ws.run({"prog.s", "-bin"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("code.bin"),
              image_file(Format::Bin, std::vector<int>{0xA2, 0xEA, 0xFF, 0xFF, 0xFF, 0xFE, 0xEA, 0xC0, 0x00, 0x00, 0x06, 0xA2, 0xA2}, 1024));
    EXPECT_EQ(r.console, ok_console({.lines = 5, .labels = 2, .refs = 2, .bytes = 13, .opcodes = 5}));
}

}  // namespace
}  // namespace velmot::e2e
