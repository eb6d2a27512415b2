// Every file that cannot be read or written says why, on standard error:
// the source, an include file and an output, beside the console's lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// Runs the assembler on paths it cannot read or write and compares the whole of standard error
// with one exact line, so an extra or missing message fails too. Source and output faults carry
// the program name and the path as given, while an include fault carries the position of the
// directive's operand.
TEST(FileErrors, TheSourceSaysWhyItIsNotRead) {
    Workspace ws;
    ws.write("prog.s", "  NOP\n");
    std::filesystem::create_directory(ws.path("dir.s"));
    ::mkfifo(ws.path("fifo.s").c_str(), 0600);
    {
        // A sparse file of 16 MB and one byte.
        ws.write("big.s", "");
        std::filesystem::resize_file(ws.path("big.s"), 16 * 1024 * 1024 + 1);
    }
    // Two reasons are the assembler's own wording, for the FIFO and the oversized file; the others
    // are system error texts. The last path uses the regular file prog.s as a folder, hence "Not a
    // directory".
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"nothere.s", "No such file or directory"},
        {"dir.s", "Is a directory"},
        {"fifo.s", "not a regular file"},
        {"big.s", "larger than 16 MB"},
        {"prog.s/x.s", "Not a directory"},
    };
    for (const auto& c : cases) {
        const Result r = ws.run({c.name});
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.console, kBanner + "%-I- Anything wrong with input-file !: " + c.name + "\n" + kSorry) << c.name;
        EXPECT_EQ(r.errors, std::string("velmot: error: ") + c.name + ": " + c.why + "\n") << c.name;
    }
    if (::geteuid() != 0) {  // the superuser reads any file
        // Written before the mode drops to 0, which would refuse a later open for writing as well.
        ws.write("locked.s", "  NOP\n");
        ::chmod(ws.path("locked.s").c_str(), 0);
        const Result r = ws.run({"locked.s"});
        EXPECT_EQ(r.errors, "velmot: error: locked.s: Permission denied\n");
    }
}

TEST(FileErrors, AnIncludeFileSaysWhyItIsNotRead) {
    Workspace ws;
    std::filesystem::create_directory(ws.path("lib"));
    ws.write("prog.s", "  NOP\n  .INCLUDE 'lib'\n");
    const Result r = ws.run({"prog.s"});
    EXPECT_EQ(r.status, 1);
    // Column 12 is the opening quote, counted from 1: two spaces, eight characters of .INCLUDE,
    // one space.
    EXPECT_EQ(r.errors, "prog.s:2:12: error: cannot read include file 'lib': Is a directory\n");
}

TEST(FileErrors, AnOutputSaysWhyItIsNotWritten) {
    Workspace ws;
    ws.write("prog.s", "  NOP\n");
    std::filesystem::create_directory(ws.path("out"));
    // Only out exists; the missing folder none makes creating code.bin fail.
    const Result r = ws.run({"prog.s", "out/none/code.bin", "-bin"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.errors, "velmot: error: out/none/code.bin: No such file or directory\n");
}

}  // namespace
}  // namespace velmot::e2e
