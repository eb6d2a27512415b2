// A label displacement beyond the four-byte form (2^29 or more, here through
// a constant offset) is error 20 " Constant out of range": it is found when
// the field is written, in the first pass, so its line stands before that
// pass's count line; the run writes no image.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(DisplacementBeyondFourBytes, ReportedInThePassThatWritesIt) {
    Workspace ws;
    ws.write("prog.s",
             "L: NOP\r\n"
             " BR L\r\n"                // shrinks to one byte in the first pass
             " BR L+600000000\r\n");    // 600000000 - 3 does not fit 30 bits
    const Result r = ws.run({"prog.s", "-bin"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + kProgress + "\r     3\n     1 Destination-Labels\n"
                             "     0 times Branch-folding.\n     2 Source-Labels.\n"
                             "\r" + error_line(4, "L+600000000", " Constant out of range") + "\n" +
                             "     1 DISPs were optimized\n" + kSorry);
    EXPECT_EQ(r.errors, "prog.s:3:5: error: Constant out of range at 'L+600000000'\n");
    EXPECT_FALSE(ws.exists("code.bin"));
}

}  // namespace
}  // namespace velmot::e2e
