// Statements indented by tabs, by blanks and tabs mixed, or by tabs after a
// label: a tab is a blank wherever a line's first token or the next token
// is looked for, after a plain token, a parenthesis, a quoted item or a
// token holding a quote at the end of the line before, and on lines of
// blanks, tabs and a comment between.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(IndentationWithTabs, TabsAreBlanksBeforeAToken) {
    // NOP is A2; MOVD R1,8(R0) is 17 0A 08.
    expect_images({
        {" NOP\r\n\tNOP\r\n", "A2 A2"},
        {" NOP\r\n \t NOP\r\n", "A2 A2"},
        {" NOP\r\n\t\t  \tNOP\r\n", "A2 A2"},
        {" NOP\r\n\tL:\tNOP\r\n\t.BYTE\tL\r\n", "A2 A2 01"},
        {" MOVD R1,8(R0)\r\n \tNOP\r\n", "17 0A 08 A2"},
        {" NOP\r\n\t\r\n \t ; note\r\n\tNOP\r\n", "A2 A2"},
        {" .BYTE 'x'\r\n\t NOP\r\n", "78 A2"},
        {" .DOUBLE X'1F\r\n \tNOP\r\n", "1F 00 00 00 A2"},
    });
}

}  // namespace
}  // namespace velmot::e2e
