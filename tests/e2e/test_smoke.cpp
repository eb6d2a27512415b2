/*
 * Runs the assembler with no arguments and checks status 1 and the output's start.
 */
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmot::e2e {

TEST(Smoke, NoArgumentsPrintsBannerAndUsage) {
    Workspace ws;
    const Result r = ws.run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console.substr(0, 36), " NS32K Assembler V1.2 27.5.2016 QX\nU");
}

}  // namespace velmot::e2e
