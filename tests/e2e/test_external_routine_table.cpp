// .EXTERNAL: every name is compared with every routine declared before it,
// the first one (routine 0) included; CXP names a routine by its number.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(ExternalRoutineTable, ANameDeclaredAgainIsADuplicate) {
    const struct {
        const char* source;
        std::string line;
    } cases[] = {
        {".EXTERNAL PUTC,PUTC\r\nNOP\r\n", error_line(2, "PUTC", " Duplicate EXT-Routine")},
        {".EXTERNAL PUTC, GETC, PUTC\r\nNOP\r\n", error_line(2, "PUTC", " Duplicate EXT-Routine")},
        {".EXTERNAL PUTC\r\n.EXTERNAL GETC\r\n.EXTERNAL PUTC\r\nNOP\r\n",
         error_line(4, "PUTC", " Duplicate EXT-Routine")},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1) << c.source;
        EXPECT_EQ(r.console, error_console(c.line, 0)) << c.source;
        EXPECT_FALSE(ws.exists("code.bin")) << c.source;
    }
}

// CXP is 22 and the routine's number as a one-byte displacement.
TEST(ExternalRoutineTable, RoutinesAreNumberedFromZero) {
    const Assembly a = assemble_bin(".EXTERNAL PUTC\r\n.EXTERNAL GETC, PUTS\r\nCXP PUTS\r\nCXP PUTC\r\nCXP GETC\r\n");
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "22 02 22 00 22 01");
}

}  // namespace
}  // namespace velmot::e2e
