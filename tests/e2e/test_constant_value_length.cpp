// An .EQU value may be 40 characters long; one more is error 13 " Constant
// to long". Here a decimal floating-point value of 40 characters (pi to 38
// places) used by .LONG and .FLOAT: its nearest double 400921FB54442D18 and
// float 40490FDB, least significant byte first.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(ConstantValueLength, FortyCharactersAreAValue) {
    const std::string pi40 = "3.14159265358979323846264338327950288419";
    ASSERT_EQ(pi40.size(), 40u);
    const Assembly a = assemble_bin("PI .EQU " + pi40 + "\r\n.LONG PI\r\n.FLOAT PI\r\n");
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "18 2D 44 54 FB 21 09 40 DB 0F 49 40");
    const Assembly b = assemble_bin("PI .EQU " + pi40 + "1\r\n.LONG PI\r\n");
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(b.console, error_console(error_line(2, pi40 + "1", " Constant to long")));
}

}  // namespace
}  // namespace velmot::e2e
