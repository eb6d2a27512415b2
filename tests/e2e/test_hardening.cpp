// End-to-end tests of what must never happen: an output lost or replaced by a
// failed run, an input that never ends, a crash on a huge alignment, a file
// name that opens another file, an operand the processor cannot execute.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

namespace fs = std::filesystem;

// Runs velmot in the workspace after the shell commands in `before` (limits,
// a reader on a FIFO).
Result run_after(const Workspace& ws, const std::string& before, const std::vector<std::string>& args) {
    std::string cmd = before + " " + velmot_command();
    for (const std::string& a : args) cmd.append(" ").append(shell_quote(a));
    return ws.shell(cmd);
}

// The console of a one-line source up to the end of the closing phase.
std::string closed(int lines = 1) { return closing_console({.lines = lines}); }
const std::string kOld = "old image\r\n";

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> names(std::initializer_list<std::string> n) { return n; }

// ---------------------------------------------------------------------------
// Outputs: committed together, or not at all

TEST(HardeningOutputs, FailedWriteKeepsThePreviousImage) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    ws.write("boot_rom.txt", kOld);
    // The 32 kbyte text image (80 kbytes) passes a file size limit of 1 block.
    const Result r = run_after(ws, "ulimit -f 1 && trap '' XFSZ &&", {"prog.s", "-32"});
    EXPECT_EQ(r.status, 27);
    EXPECT_EQ(r.console, closed() + "Error : cannot write file \"boot_rom.txt\" : File too large (error 27)\n");
    EXPECT_EQ(ws.read("boot_rom.txt"), kOld);
    EXPECT_EQ(ws.files(), names({"boot_rom.txt", "prog.s"}));  // no temporary left
}

TEST(HardeningOutputs, ListingFailureKeepsTheImageToo) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    ws.write("boot_rom.txt", kOld);
    fs::create_directory(ws.path("prog.s.LST"));
    const Result r = ws.run({"prog.s", "-list"});
    EXPECT_EQ(r.status, 21);
    EXPECT_EQ(r.console,
              closed() + " write LIST-File ... Error : cannot create file \"prog.s.LST\" : Is a directory (error 21)\n");
    EXPECT_EQ(ws.read("boot_rom.txt"), kOld);
    EXPECT_EQ(ws.files(), names({"boot_rom.txt", "prog.s", "prog.s.LST"}));
}

TEST(HardeningOutputs, ReplacedImageKeepsItsPermissionBits) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    ws.write("code.bin", kOld);
    fs::permissions(ws.path("code.bin"), fs::perms(0640));
    const Result r = ws.run({"prog.s", "-bin", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("code.bin"), "\xA2");
    EXPECT_EQ(fs::status(ws.path("code.bin")).permissions() & fs::perms::all, fs::perms(0640));
}

TEST(HardeningOutputs, SymbolicLinkIsWrittenThroughToItsTarget) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    fs::create_directory(ws.path("rom"));
    ws.write("rom/image.bin", kOld);
    fs::create_symlink("rom/image.bin", ws.path("link.bin"));
    const Result r = ws.run({"prog.s", "link.bin", "-bin", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(fs::is_symlink(ws.path("link.bin")));
    EXPECT_EQ(ws.read("rom/image.bin"), "\xA2");
    EXPECT_EQ(ws.files(), names({"link.bin", "prog.s", "rom"}));
    EXPECT_EQ(fs::directory_iterator(ws.path("rom"))->path().filename(), "image.bin");
}

// A link's text is read from the link's own folder, through a chain of
// links, to a target that may not exist yet.
TEST(HardeningOutputs, RelativeLinksAreReadFromTheirOwnFolder) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    fs::create_directory(ws.path("rom"));
    fs::create_directory(ws.path("out"));
    fs::create_symlink("../rom/new.bin", ws.path("out/next.bin"));  // no file there yet
    fs::create_symlink("next.bin", ws.path("out/link.bin"));
    const Result r = ws.run({"prog.s", "out/link.bin", "-bin", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(fs::is_symlink(ws.path("out/link.bin")));
    EXPECT_TRUE(fs::is_symlink(ws.path("out/next.bin")));
    EXPECT_EQ(ws.read("rom/new.bin"), "\xA2");
    EXPECT_EQ(ws.files(), names({"out", "prog.s", "rom"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(ws.path("rom")), fs::directory_iterator()), 1);
}

TEST(HardeningOutputs, DeviceIsWrittenDirectlyAndNeverRemoved) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    if (::mknod(ws.path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "mknod of a character device needs root";
    const Result r = ws.run({"prog.s", "full", "-bin"});
    EXPECT_EQ(r.status, 28);
    EXPECT_EQ(r.console, closed() + "Error : cannot write file \"full\" : No space left on device (error 28)\n");
    EXPECT_TRUE(fs::is_character_file(ws.path("full")));
    EXPECT_EQ(ws.files(), names({"full", "prog.s"}));
}

TEST(HardeningOutputs, FifoIsWrittenDirectly) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    ASSERT_EQ(::mkfifo(ws.path("rom.fifo").c_str(), 0666), 0);
    const Result r = run_after(ws, "(cat rom.fifo > got.bin &) &&", {"prog.s", "rom.fifo", "-bin", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_TRUE(fs::is_fifo(ws.path("rom.fifo")));
    for (int i = 0; i < 100 && ws.read("got.bin").empty(); ++i) ::usleep(10000);
    EXPECT_EQ(ws.read("got.bin"), "\xA2");
}

struct Collision {
    const char* what;
    std::vector<std::string> args;
    const char* line;
};

TEST(HardeningOutputs, OutputThatIsAnInputOrTheOtherOutputIsRefused) {
    const Collision cases[] = {
        {"image over the source", {"prog.s", "prog.s"},
         "Error : image file \"prog.s\" is also the source file \"prog.s\""},
        {"image through a link to the source", {"prog.s", "alias.s"},
         "Error : image file \"alias.s\" is also the source file \"prog.s\""},
        {"image over the include file", {"prog.s", "lib.s", "-bin"},
         "Error : image file \"lib.s\" is also the include file \"lib.s\""},
        {"listing over the image", {"prog.s", "prog.s.LST", "-list", "-bin"},
         "Error : listing file \"prog.s.LST\" is also the image file \"prog.s.LST\""},
        {"listing over the image by another path", {"prog.s", "sub/../prog.s.LST", "-list"},
         "Error : listing file \"prog.s.LST\" is also the image file \"sub/../prog.s.LST\""},
    };
    for (const Collision& c : cases) {
        Workspace ws;
        const std::string source = ".INCLUDE 'lib.s'\r\n";
        ws.write("prog.s", source);
        ws.write("lib.s", "NOP\r\n");
        fs::create_directory(ws.path("sub"));
        fs::create_symlink("prog.s", ws.path("alias.s"));
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.console, closed(2) + c.line + "\n" + kSorry)
            << c.what;
        EXPECT_EQ(ws.read("prog.s"), source) << c.what;
        EXPECT_EQ(ws.read("lib.s"), "NOP\r\n") << c.what;
        EXPECT_EQ(ws.files(), names({"alias.s", "lib.s", "prog.s", "sub"})) << c.what;
    }
}

TEST(HardeningOutputs, LongImageNameIsUsedWhole) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    const std::string name = std::string(96, 'i') + ".bin";
    const Result r = ws.run({"prog.s", name, "-bin", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read(name), "\xA2");
    EXPECT_EQ(ws.files(), names({name, "prog.s"}));
}

// ---------------------------------------------------------------------------
// Inputs that never end or run away

TEST(HardeningInputs, HugeAlignmentIsAFullCodeImage) {
    const struct {
        const char* source;
        const char* index;
    } cases[] = {
        {"NOP\r\n.ALIGN 2147483647\r\nNOP\r\n", "2147483647"},
        {"NOP\r\n.ALIGN 2147483647\r\n", "2147483647"},
        {"NOP\r\n.ALIGN 100000000\r\n", "100000000"},
        {"NOP\r\n.ALIGN 2097153\r\nNOP\r\n", "2097154"},  // one past the capacity, and a byte more
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 201) << c.source;
        EXPECT_TRUE(ends_with(r.console, image_full(std::stol(c.index))))
            << c.source << r.console;
        EXPECT_EQ(ws.files(), names({"prog.s"})) << c.source;
    }
}

// A string fills the code image to its last byte; one byte more stops the
// run at the first position outside it.
TEST(HardeningInputs, StringAtTheEndOfTheCodeImage) {
    const long before = kImageBytes - 2;
    for (const char* string : {"'ab'", "'abc'"}) {
        Workspace ws;
        ws.write("prog.s", "        .BLKB " + std::to_string(before) + "\r\n        .BYTE " + string + "\r\n");
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        if (std::string(string) == "'ab'") {
            EXPECT_EQ(r.status, 0) << r.console.substr(0, 300);
            const std::string image = ws.read("code.bin");
            EXPECT_EQ(image.size(), static_cast<std::size_t>(kImageBytes));
            EXPECT_EQ(image.substr(image.size() - 2), "ab");
        } else {
            EXPECT_EQ(r.status, 201);
            EXPECT_TRUE(ends_with(r.console, image_full(kImageBytes))) << r.console.substr(0, 300);
            EXPECT_EQ(ws.files(), names({"prog.s"}));
        }
    }
}

// An instruction's opcode bytes and its immediate go into the code image
// at once; one that crosses the end of the image stops at the first byte
// beyond it, and one that ends exactly at its end fits.
TEST(HardeningInputs, InstructionAcrossTheEndOfTheImageStopsAtTheFirstByteBeyond) {
    auto ascii = [](std::size_t n) { return ".ASCII \"" + std::string(n, 'x') + "\"\r\n"; };
    // The code image less 1,000 bytes.
    std::string image_less_1000;
    for (long i = 0; i < kImageBytes / 1000 - 1; ++i) image_less_1000 += ascii(1000);
    image_less_1000 += ascii(kImageBytes % 1000);
    const struct {
        std::size_t before;        // bytes of code after those, up to the last 1,000
        const char* instruction;
        bool fits;
    } cases[] = {
        {999, "NOP", true},             // one opcode byte at the last index
        {1000, "NOP", false},           // just beyond it
        {998, "MOVD R0,R1", true},      // two opcode bytes
        {999, "MOVD R0,R1", false},     // the second one beyond
        {997, "MOVXBD R0,R1", true},    // three opcode bytes
        {998, "MOVXBD R0,R1", false},   // the third one beyond
        {994, "ADDD 100,R0", true},     // two opcode bytes and four of the immediate
        {995, "ADDD 100,R0", false},    // the immediate's last byte beyond
        {996, "ADDD 100,R0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " " + c.instruction);
        Workspace ws;
        ws.write("prog.s", image_less_1000 + ascii(c.before) + c.instruction + "\r\n");
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        if (c.fits) {
            EXPECT_EQ(r.status, 0) << r.console.substr(0, 300);
            EXPECT_EQ(ws.read("code.bin").size(), static_cast<std::size_t>(kImageBytes));
        } else {
            EXPECT_EQ(r.status, 201);
            EXPECT_TRUE(ends_with(r.console, image_full())) << r.console.substr(0, 300);
            EXPECT_EQ(ws.files(), names({"prog.s"}));
        }
    }
}

// A string's characters go into the code image and the listing text in
// runs; a string that crosses the end of either still stops at the first
// byte beyond it, and one that ends exactly at the end of the image fits.
TEST(HardeningInputs, StringAcrossTheEndOfATableStopsAtTheFirstByteBeyond) {
    auto ascii = [](char c, std::size_t n) { return ".ASCII \"" + std::string(n, c) + "\"\r\n"; };
    // The code image less ten bytes.
    std::string image_less_10;
    for (long i = 0; i < kImageBytes / 1000 - 1; ++i) image_less_10 += ascii('x', 1000);
    image_less_10 += ascii('y', 1000 + kImageBytes % 1000 - 10);
    {
        Workspace ws;
        ws.write("prog.s", image_less_10 + ascii('z', 10));
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 0) << r.console.substr(0, 300);
        EXPECT_EQ(ws.read("code.bin").size(), static_cast<std::size_t>(kImageBytes));
    }
    {
        Workspace ws;
        ws.write("prog.s", image_less_10 + ascii('z', 20));
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 201);
        EXPECT_TRUE(ends_with(r.console, image_full())) << r.console.substr(0, 300);
        EXPECT_EQ(ws.files(), names({"prog.s"}));
    }
    {
        // 999,990 characters of comments and line ends, then a string: the
        // listing text is full after its first ten characters.
        auto comment = [](std::size_t n) {  // a comment line of n characters, its line end included
            std::string line(n, 'c');
            line[0] = ';';
            line[n - 2] = '\r';
            line[n - 1] = '\n';
            return line;
        };
        std::string text;
        for (int i = 0; i < 999; ++i) text += comment(1000);
        text += comment(990);
        ASSERT_EQ(text.size(), 999990u);
        Workspace ws;
        ws.write("prog.s", text + ".ASCII \"" + std::string(40, 'z') + "\"\r\n");
        const Result r = ws.run({"prog.s", "-bin", "-0", "-list"});
        EXPECT_EQ(r.status, 201);
        EXPECT_TRUE(ends_with(r.console,
                              "\nRange check error : index 1000001 outside table LIST_MEM (1..1000000, capacity 1000000)\n"))
            << r.console.substr(0, 300);
        EXPECT_EQ(ws.files(), names({"prog.s"}));
    }
}

TEST(HardeningInputs, AlignmentToTheEndOfTheCodeImageStillAssembles) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n.ALIGN " + std::to_string(kImageBytes) + "\r\n");
    const Result r = ws.run({"prog.s", "-bin", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("code.bin").size(), static_cast<std::size_t>(kImageBytes));
}

TEST(HardeningInputs, SourceThatIsNoRegularFileIsRefused) {
    Workspace ws;
    ASSERT_EQ(::mkfifo(ws.path("src.fifo").c_str(), 0666), 0);
    fs::create_directory(ws.path("dir.s"));
    for (const std::string name : {"/dev/zero", "src.fifo", "dir.s"}) {
        const Result r = ws.run({name});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.console, kBanner + "%-I- Anything wrong with input-file !: " + name + "\n" + kSorry) << name;
    }
}

TEST(HardeningInputs, SourceLargerThanSixteenMegabytesIsRefused) {
    Workspace ws;
    ws.write("big.s", "");
    fs::resize_file(ws.path("big.s"), 16 * 1024 * 1024 + 1);
    const Result r = ws.run({"big.s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + "%-I- Anything wrong with input-file !: big.s\n" + kSorry);
    EXPECT_EQ(ws.files(), names({"big.s"}));
}

TEST(HardeningInputs, IncludeThatIsNoRegularFileIsRefused) {
    Workspace ws;
    ws.write("prog.s", ".INCLUDE '/dev/zero'\r\nNOP\r\n");
    const Result r = ws.run({"prog.s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + kProgress + "\r%-I- Anything wrong with input-file !: /dev/zero\n" + kSorry);
    EXPECT_EQ(ws.files(), names({"prog.s"}));
}

TEST(HardeningInputs, LongIncludeNameIsUsedWhole) {
    Workspace ws;
    const std::string name = std::string(96, 'l') + ".s";
    ws.write(name, "RETT 0\r\n");
    ws.write(name.substr(0, 78), "NOP\r\n");
    ws.write("prog.s", ".INCLUDE '" + name + "'\r\n");
    const Result r = ws.run({"prog.s", "-bin", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("code.bin"), std::string("\x42\x00", 2));
}

TEST(HardeningInputs, UnclosedIncludeNameGivesOneErrorLine) {
    Workspace ws;
    ws.write("prog.s", ".INCLUDE 'x");
    const Result r = ws.run({"prog.s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + kProgress + "\rError in line 1 : *'x* Syntax Error (prog.s)\n" + kSorry);
}

}  // namespace
}  // namespace velmot::e2e
