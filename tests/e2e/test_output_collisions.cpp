// The check that an output of a run is neither an input nor another output,
// made on the files themselves: a hard link is the file it links to, while
// distinct files are distinct even on one device or under one base name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kSource = ".INCLUDE 'lib.s'\r\n";
const std::string kLib = "NOP\r\n";

struct LinkCase {
    const char* what;
    const char* existing;              // linked to: the file that exists before the run
    std::vector<std::string> links;    // names made hard links to it
    std::vector<std::string> args;
    const char* line;
};

TEST(OutputCollisions, HardLinkToAnotherFileOfTheRunIsRefused) {
    const LinkCase cases[] = {
        {"image linked to the source", "prog.s", {"rom.txt"}, {"prog.s", "rom.txt"},
         "Error : image file \"rom.txt\" is also the source file \"prog.s\""},
        {"image linked to the include file", "lib.s", {"rom.bin"}, {"prog.s", "rom.bin", "-bin"},
         "Error : image file \"rom.bin\" is also the include file \"lib.s\""},
        {"listing linked to the image", "rom.txt", {"prog.s.LST"}, {"prog.s", "rom.txt", "-list"},
         "Error : listing file \"prog.s.LST\" is also the image file \"rom.txt\""},
        {"symbol file linked to the listing", "prog.s.LST", {"prog.s.SYM"}, {"prog.s", "-list", "-sym"},
         "Error : symbol file \"prog.s.SYM\" is also the listing file \"prog.s.LST\""},
    };
    for (const LinkCase& c : cases) {
        Workspace ws;
        ws.write("prog.s", kSource);
        ws.write("lib.s", kLib);
        if (!ws.exists(c.existing)) ws.write(c.existing, "old\r\n");
        const std::string before = ws.read(c.existing);
        for (const std::string& link : c.links) ASSERT_EQ(::link(ws.path(c.existing).c_str(), ws.path(link).c_str()), 0);
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.console, closing_console({.lines = 2}) + c.line + "\n" + kSorry) << c.what;
        EXPECT_EQ(ws.read(c.existing), before) << c.what;
        EXPECT_EQ(ws.read("prog.s"), kSource) << c.what;
        EXPECT_EQ(ws.read("lib.s"), kLib) << c.what;
    }
}

// Outputs that exist already, each a file of its own on the device of the
// source, or a file of the source's name in another folder: every output is
// written.
TEST(OutputCollisions, DistinctExistingFilesAreWritten) {
    struct Case {
        const char* what;
        std::vector<std::string> existing;
        std::vector<std::string> args;
        std::string image_name;
    };
    const Case cases[] = {
        {"image, listing and symbol file all present", {"rom.bin", "prog.s.LST", "prog.s.SYM"},
         {"prog.s", "rom.bin", "-bin", "-list", "-sym"}, "rom.bin"},
        {"only the image present", {"rom.bin"}, {"prog.s", "rom.bin", "-bin", "-list", "-sym"}, "rom.bin"},
        {"only the listing present", {"prog.s.LST"}, {"prog.s", "rom.bin", "-bin", "-list", "-sym"}, "rom.bin"},
        {"image of the source's name in another folder", {"sub/prog.s"},
         {"prog.s", "sub/prog.s", "-bin", "-list", "-sym"}, "sub/prog.s"},
        {"new image of the source's name in another folder", {},
         {"prog.s", "sub/prog.s", "-bin", "-list", "-sym"}, "sub/prog.s"},
    };
    const std::string source = "START: NOP\r\n";
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", source);
        fs::create_directory(ws.path("sub"));
        for (const std::string& name : c.existing) ws.write(name, "old\r\n");
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.console;
        EXPECT_EQ(r.console, ok_console({.lines = 1, .labels = 1, .bytes = 1, .opcodes = 1,
                                         .listed = static_cast<long>(source.size())}))
            << c.what;
        EXPECT_EQ(ws.read(c.image_name), image_file(Format::Bin, "\xA2", 1024)) << c.what;
        EXPECT_EQ(ws.read("prog.s.LST"), list_adr(0) + source) << c.what;
        EXPECT_EQ(ws.read("prog.s.SYM"), "00000000 L START\r\n") << c.what;
        EXPECT_EQ(ws.read("prog.s"), source) << c.what;
    }
}

}  // namespace
}  // namespace velmot::e2e
