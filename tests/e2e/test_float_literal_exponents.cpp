// Decimal floating-point literals with an exponent: E, an optional sign and
// at least one digit, and nothing after them. .FLOAT stores the nearest
// float, least significant byte first; any other text is error 4
// " Constant expected".
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(FloatLiteralExponents, WellFormedValues) {
    const Assembly a = assemble_bin(".FLOAT 1.5E+3, -2.5E-1, 4E2\r\n");
    EXPECT_EQ(a.status, 0) << a.console;
    // 1500 is 44BB8000, -0.25 BE800000, 400 43C80000
    EXPECT_EQ(a.image, "00 80 BB 44 00 00 80 BE 00 00 C8 43");
}

TEST(FloatLiteralExponents, MalformedExponentIsNoConstant) {
    for (const std::string literal : {"1.5E3X", "2.0E", "1.5E+", "1.5EX3"}) {
        const Assembly a = assemble_bin(".FLOAT " + literal + "\r\nNOP\r\n");
        EXPECT_EQ(a.status, 1) << literal;
        EXPECT_EQ(a.console, error_console(error_line(2, literal, " Constant expected"))) << literal;
    }
}

}  // namespace
}  // namespace velmot::e2e
