// A name can be a constant and a label at once; with the same value too, the
// symbol file lists the constant (C) before the label (L), whichever was
// defined first: the lines are sorted by value, then name, then kind.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(SymbolFileKinds, ConstantBeforeLabelOfTheSameNameAndValue) {
    const struct {
        const char* what;
        const char* source;
    } cases[] = {
        {"constant first", "X .EQU 0\r\nX: NOP\r\nY .EQU 1\r\nY: NOP\r\n"},
        {"label first", "X: NOP\r\nX .EQU 0\r\nY: NOP\r\nY .EQU 1\r\n"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-sym"});
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.console;
        EXPECT_EQ(ws.read("prog.s.SYM"), crlf({"00000000 C X", "00000000 L X", "00000001 C Y", "00000001 L Y"}))
            << c.what;
    }
}

}  // namespace
}  // namespace velmot::e2e
