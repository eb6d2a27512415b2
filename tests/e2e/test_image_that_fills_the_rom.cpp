// An image of exactly the ROM's size fits it: in every format the file holds
// the image and no more, the run succeeds and the console has no line about
// the ROM. Here a NOP and an alignment to 1024, the default ROM size.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(ImageThatFillsTheRom, NoRomMessageInAnyFormat) {
    const struct {
        const char* option;
        const char* file;
    } formats[] = {
        {"-mif", "bootcode.mif"}, {"-bin", "code.bin"},     {"-ihex", "image.hex"},
        {"-srec", "image.srec"},  {"-coe", "bootcode.coe"}, {"-list", "boot_rom.txt"},
    };
    for (const auto& f : formats) {
        Workspace ws;
        const std::string source = "NOP\r\n.ALIGN 1024\r\n";
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s", f.option});
        EXPECT_EQ(r.status, 0) << f.option << "\n" << r.console;
        const bool listing = std::string(f.option) == "-list";
        EXPECT_EQ(r.console, ok_console({.lines = 2, .bytes = 1024, .opcodes = 1,
                                         .listed = listing ? static_cast<long>(source.size()) : -1}))
            << f.option;
        EXPECT_EQ(r.errors, "") << f.option;
        EXPECT_TRUE(ws.exists(f.file)) << f.option;
    }
    // The formats that the shared helpers know, byte for byte.
    std::vector<int> image(1024, kGap);
    image[0] = 0xA2;
    for (const auto& [option, format, file] : {std::tuple{"-mif", Format::Mif, "bootcode.mif"},
                                               std::tuple{"-bin", Format::Bin, "code.bin"},
                                               std::tuple{"-ihex", Format::Ihex, "image.hex"},
                                               std::tuple{"-list", Format::Hex, "boot_rom.txt"}}) {
        Workspace ws;
        ws.write("prog.s", "NOP\r\n.ALIGN 1024\r\n");
        ws.run({"prog.s", option});
        EXPECT_EQ(ws.read(file), image_file(format, image, 1024)) << option;
    }
}

}  // namespace
}  // namespace velmot::e2e
