// A run started with its standard input closed: the first file the program
// opens then gets descriptor 0, which is a file like any other. The outputs
// are written as in any run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(StandardInputClosed, OutputsAreWritten) {
    const struct {
        const char* what;
        std::vector<std::string> options;
    } cases[] = {
        {"the image alone", {"-bin"}},
        {"image, listing and symbol file", {"-bin", "-list", "-sym"}},
    };
    const std::string source = "START: NOP\r\n";
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", source);
        std::string cmd = velmot_command() + " prog.s";
        for (const std::string& o : c.options) cmd += " " + o;
        const Result r = ws.shell(cmd + " 0<&-");
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.console;
        EXPECT_EQ(r.errors, "") << c.what;
        EXPECT_EQ(ws.read("code.bin"), image_file(Format::Bin, "\xA2", 1024)) << c.what;
        if (c.options.size() > 1) {
            EXPECT_EQ(ws.read("prog.s.LST"), list_adr(0) + source) << c.what;
            EXPECT_EQ(ws.read("prog.s.SYM"), "00000000 L START\r\n") << c.what;
        }
    }
}

}  // namespace
}  // namespace velmot::e2e
