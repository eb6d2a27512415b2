// With -k, a label defined twice leaves the label table in its slow form for
// the rest of the run; the undefined labels are then still reported after the
// reading pass, every one of them, the first reference's too.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(KeepGoingAfterDuplicateLabel, EveryUndefinedReferenceIsReported) {
    Workspace ws;
    ws.write("prog.s",
             "A: NOP\r\n"
             "A: NOP\r\n"
             " BR X\r\n"  // the first reference: never defined
             " BR A\r\n"  // defined (twice): no message
             " BR Y\r\n");
    const Result r = ws.run({"prog.s", "-k"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + kProgress + "\r" + error_line(2, pad12("A"), " Label already defined") + "\n" +
                             "\r     5\n"
                             "     2 Destination-Labels\n"
                             "Error : Destination of " + pad12("X") + " not defined !\n"
                             "Error : Destination of " + pad12("Y") + " not defined !\n" + kSorry);
    EXPECT_EQ(r.errors,
              "prog.s:2:1: error: Label already defined at 'A'\n"
              "prog.s:3:5: error: Destination of X not defined\n"
              "prog.s:5:5: error: Destination of Y not defined\n");
    EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"});
}

// A numeric local label may be defined again after the table has taken its
// slow form, also when it is the first label of the table.
TEST(KeepGoingAfterDuplicateLabel, LocalLabelsMayStillBeDefinedAgain) {
    Workspace ws;
    ws.write("prog.s",
             "1: NOP\r\n"
             "A: NOP\r\n"
             "A: NOP\r\n"
             "1: NOP\r\n"
             " BR 1B\r\n"
             " BR 1F\r\n"
             "1: NOP\r\n");
    const Result r = ws.run({"prog.s", "-k"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "prog.s:3:1: error: Label already defined at 'A'\n");
}

}  // namespace
}  // namespace velmot::e2e
