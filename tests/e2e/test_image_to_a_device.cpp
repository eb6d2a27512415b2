// An image written to a device (/dev/null) is written directly, beside a
// listing and a symbol file that are new files: the run succeeds and every
// other output is complete, whatever a system call before it has left
// behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(ImageToADevice, WrittenBesideNewOutputs) {
    const std::string source = "START: NOP\r\n";
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-bin", "-list"}, std::vector<std::string>{"-list", "-sym"}}) {
        Workspace ws;
        ws.write("prog.s", source);
        std::vector<std::string> args = {"prog.s", "/dev/null"};
        args.insert(args.end(), options.begin(), options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_EQ(r.console, ok_console({.lines = 1, .labels = 1, .bytes = 1, .opcodes = 1,
                                         .listed = static_cast<long>(source.size())}));
        EXPECT_EQ(ws.read("prog.s.LST"), list_adr(0) + source);
        if (options.back() == "-sym") {
            EXPECT_EQ(ws.read("prog.s.SYM"), "00000000 L START\r\n");
        }
    }
}

// An image to standard error, a pipe as standard output is: the console
// text stays on standard output, and the pipe of standard error gets the
// image alone.
TEST(ImageToADevice, ImageToStandardErrorLeavesTheConsoleOnStandardOutput) {
    Workspace ws;
    ws.write("prog.s", "        NOP\r\n        .BYTE 1,2\r\n");
    const Result r = ws.shell("{ " + velmot_command() + " prog.s /dev/stderr -bin -0 2>&1 1>&3 | cat > image.bin; } 3>&1");
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console, ok_console({.lines = 2, .bytes = 3, .opcodes = 1}));
    EXPECT_EQ(ws.read("image.bin"), "\xA2\x01\x02");
}

}  // namespace
}  // namespace velmot::e2e
