// A label with an offset that is no constant expression (a name that is
// neither a constant nor anything else known), or a label followed by an
// operator other than + and -, is not split into label and offset: as a
// label operand or a branch target the whole text is the label's name,
// which is then not defined.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(LabelOffsetNotAConstant, IsNoLabelWithOffset) {
    // L~1: the name is not followed by + or -, so it carries no offset.
    for (const char* operand : {"L+NOPE", "L~1"}) {
        Workspace ws;
        ws.write("prog.s", std::string("L: NOP\r\n MOVD R0,") + operand + "\r\n");
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1) << operand;
        EXPECT_EQ(r.console, kBanner + kProgress + "\r     2\n     1 Destination-Labels\n" + "Error : Destination of " +
                                 pad12(operand) + " not defined !\n" + kSorry)
            << operand;
        EXPECT_FALSE(ws.exists("code.bin")) << operand;
    }
    {
        Workspace ws;
        ws.write("prog.s", "L: NOP\r\n BR L+NOPE\r\n");
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.console, kBanner + kProgress + "\r     2\n     1 Destination-Labels\n" +
                                 "Error : Destination of " + pad12("L+NOPE") + " not defined !\n" + kSorry);
        EXPECT_EQ(r.errors, "prog.s:2:5: error: Destination of L+NOPE not defined\n");
        EXPECT_FALSE(ws.exists("code.bin"));
    }
}

}  // namespace
}  // namespace velmot::e2e
