/*
 * Assembles one instruction in a scratch directory and checks the status and first line of code.
 */
#include <gtest/gtest.h>

#include "test_support.h"

namespace velmot::testing {

TEST(UnitSmoke, AssemblesAnInstruction) {
    ScratchDir dir;
    const RunResult r = assemble(dir, "ADDD 5,R1\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.read("boot_rom.txt").substr(0, 10), "00000A8F\r\n");
}

}  // namespace velmot::testing
