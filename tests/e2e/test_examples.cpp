// The shipped example programs, assembled by the real binary in every image
// format. The expected image bytes are worked out instruction by instruction
// (comments give address and source); the image files are rebuilt here from
// those bytes, so a wrong encoding, a wrong displacement length, a wrong
// alignment fill or a wrong file layout all show up as a mismatch.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// checksum.s
const std::vector<int> kChecksumImage = {
    0x5F, 0x00,                          // 0000 start: movd 0,r0       (MOVQD)
    0x5F, 0x08,                          // 0002 movd 0,r1               (MOVQD)
    0x01, 0xE8, 0xD9, 0x2C,              // 0004 loop: addw table[r1:w],r0  index 27*8+1, disp 48-4
    0x8F, 0x08,                          // 0008 addqd 1,r1
    0x47, 0xA0, 0x00, 0x00, 0x00, 0x08,  // 000A cmpd COUNT,r1          (8 is no quick value)
    0x6A, 0x74,                          // 0010 bgt loop               -12
    0x02, 0x13,                          // 0012 bsr double             +19
    0x1F, 0x00,                          // 0014 cmpqd 0,r0
    0x0A, 0x08,                          // 0016 beq empty              +8
    0x57, 0x05, 0x84, 0x00,              // 0018 movd r0,@RESULT        @1024
    0xEA, 0x06,                          // 001C br done                +6
    0xDF, 0xAF, 0x84, 0x00,              // 001E empty: movqd -1,@RESULT
    0xB2,                                // 0022 done: wait
    0xEA, 0x7F,                          // 0023 br done                -1
    0x82, 0x04, 0x00,                    // 0025 double: enter [r2],0
    0x97, 0x00,                          // 0028 movd r0,r2
    0x03, 0x10,                          // 002A addd r2,r0
    0x92, 0x20,                          // 002C exit [r2]
    0x12, 0x00,                          // 002E ret 0
    // 0030 .ALIGN 4 (already aligned)
    0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,  // 0030 table: .WORD 1..7, X'100
    0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x00, 0x01,
    'c', 'h', 'e', 'c', 'k', 's', 'u', 'm', ' ', 'd', 'o', 'n', 'e', 0x0D, 0x0A,  // 0040 message
};

// memtest.s
const std::vector<int> kMemtestImage = {
    0xEF, 0xA4, 0x00, 0x00, 0x1F, 0x00,  // 0000 reset: lprd sp,STACK   SP = 9, immediate X'1F00
    0x5F, 0x28,                          // 0006 movqd 0,r5
    0x74, 0xA5, 0x00, 0xC0, 0x00, 0xF0, 0x01,  // 0008 tbitb 0,@JUMPERS  one-byte immediate, @X'F001
    0x8A, 0x22,                          // 000F bfs skip               folded to PASS: +34
    0x5F, 0x18,                          // 0011 movqd 0,r3
    0x97, 0xF0, 0xDB, 0x80, 0x85,        // 0013 patloop: movd patterns[r3:d],r2  index 27*8+3, +133
    0x02, 0x80, 0x43,                    // 0018 bsr fill               +67
    0x02, 0x80, 0x5A,                    // 001B bsr check              +90
    0x8F, 0x18,                          // 001E addqd 1,r3
    0x1F, 0x1A,                          // 0020 cmpqd NPATS,r3
    0x6A, 0x71,                          // 0022 bgt patloop            -15
    0x57, 0x2D, 0x9F, 0xFC,              // 0024 movd r5,@ERRCNT        @8188
    0x1F, 0x28,                          // 0028 cmpqd 0,r5
    0xBF, 0x30,                          // 002A sned r6
    0x7C, 0xE7, 0xDE, 0x80, 0x69,        // 002C sel: caseb seltab[r6:b]  index 27*8+6, +105
    0xDC, 0xA8, 0xC0, 0x00, 0xF0, 0x00,  // 0031 pass: movqb 1,@LEDS
    0x67, 0xD8, 0x80, 0x71,              // 0037 addr passmsg,r1        +113
    0xEA, 0x0C,                          // 003B br report              +12
    0x5C, 0xA9, 0xC0, 0x00, 0xF0, 0x00,  // 003D fail: movqb 2,@LEDS
    0x67, 0xD8, 0x80, 0x77,              // 0043 addr failmsg,r1        +119
    0x5F, 0x20,                          // 0047 report: movqd 0,r4
    0x17, 0xA0, 0x00, 0x00, 0x00, 0x20,  // 0049 movd MAXMSG,r0
    0xA7, 0xA8, 0x90, 0x00,              // 004F addr @CONBUF,r2        @4096
    0x0E, 0x00, 0x06,                    // 0053 movsb [u]
    0xB2,                                // 0056 halt: wait
    0xEA, 0x7F,                          // 0057 br halt                -1
    0xEA, 0x58,                          // 0059 skip: br pass          -40
    0x62, 0x03,                          // 005B fill: save [r0,r1]
    0x27, 0xA8, 0xC0, 0x00, 0x20, 0x00,  // 005D addr @RAMBASE,r0       @8192
    0x57, 0xA0, 0x00, 0x00, 0x04, 0x00,  // 0063 movd RAMSIZE,r1
    0x17, 0x12, 0x00,                    // 0069 floop: movd r2,0(r0)
    0x0F, 0x02,                          // 006C addqd 4,r0
    0xCF, 0x0F, 0x7B,                    // 006E acbd -1,r1,floop       -5
    0x72, 0xC0,                          // 0071 restore [r0,r1]
    0x12, 0x00,                          // 0073 ret 0
    0x62, 0x13,                          // 0075 check: save [r0,r1,r4]
    0x27, 0xA8, 0xC0, 0x00, 0x20, 0x00,  // 0077 addr @RAMBASE,r0
    0x57, 0xA0, 0x00, 0x00, 0x04, 0x00,  // 007D movd RAMSIZE,r1
    0x17, 0x41, 0x00,                    // 0083 cloop: movd 0(r0),r4
    0x07, 0x11,                          // 0086 cmpd r2,r4
    0x0A, 0x04,                          // 0088 beq cnext              +4
    0x8F, 0x28,                          // 008A addqd 1,r5
    0x0F, 0x02,                          // 008C cnext: addqd 4,r0
    0xCF, 0x0F, 0x75,                    // 008E acbd -1,r1,cloop       -11
    0x72, 0xC8,                          // 0091 restore [r0,r1,r4]
    0x12, 0x00,                          // 0093 ret 0
    0x05, 0x11,                          // 0095 seltab: .BYTE pass-sel, fail-sel
    kGap,                                // 0097 .ALIGN 4
    0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA,  // 0098 patterns: .DOUBLE
    0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
    'R', 'A', 'M', ' ', 't', 'e', 's', 't', ' ', 'p', 'a', 's', 's', 'e', 'd', 0x0D, 0x0A, 0x00,  // 00A8
    'R', 'A', 'M', ' ', 't', 'e', 's', 't', ' ', 'F', 'A', 'I', 'L', 'E', 'D', 0x0D, 0x0A, 0x00,  // 00BA
};

// bootrom.s: macros, conditional assembly, local labels, a fill of NOPs
const std::vector<int> kBootromImage = {
    0xEF, 0xA4, 0x00, 0x00, 0x20, 0x00,        // 0000 reset: lprd sp,STACK   SP = 9, immediate X'2000
    0x54, 0xA5, 0x0C, 0xC0, 0x00, 0xF8, 0x02,  // 0006 movb 12,@UDIV         (BAUD 9600) one-byte immediate, @X'F802
    0x67, 0xD8, 0x23,                          // 000D addr message,r1       +35 to 0030
    0x94, 0x48, 0x00,                          // 0010 1: movb 0(r1),r2
    0x1C, 0x10,                                // 0013 cmpqb 0,r2
    0x0A, 0x15,                                // 0015 beq 2F                +21 to 002A
    0x74, 0xA5, 0x00, 0xC0, 0x00, 0xF8, 0x01,  // 0017 W1: tbitb 0,@USTAT   (PUTC R2 expanded)
    0x9A, 0x79,                                // 001E bfc W1                -7
    0x54, 0x15, 0xC0, 0x00, 0xF8, 0x00,        // 0020 movb r2,@UART
    0x8F, 0x08,                                // 0026 addqd 1,r1
    0xEA, 0x68,                                // 0028 br 1B                 -24 to 0010
    0xB2,                                      // 002A 2: wait
    0xEA, 0x7F,                                // 002B br 2B                 -1
    0xA2, 0xA2, 0xA2,                          // 002D .ALIGN 4,X'A2: three NOPs
    'v', 'e', 'l', 'm', 'o', 't', ' ', 'b', 'o', 'o', 't', 0x0D, 0x0A, 0x00,  // 0030 message
};

struct Example {
    const char* file;
    const std::vector<int>* image;
    int lines;                // source lines read
    int labels;               // label definitions
    int folds;                // labels folded into a BR
    int references;           // label operands
    std::vector<int> passes;  // fields shrunk per displacement pass
    int opcodes;
    int consts;
};

const Example kExamples[] = {
    {"checksum.s", &kChecksumImage, 35, 7, 0, 6, {6, 1}, 19, 2},
    {"memtest.s", &kMemtestImage, 78, 17, 1, 14, {14}, 46, 9},
    {"bootrom.s", &kBootromImage, 47, 5, 0, 5, {5}, 13, 5},
};

struct ImageRun {
    std::vector<std::string> options;  // after the source file name
    Format format;
    const char* image_file;
    int rom_size;  // bytes
};

const ImageRun kRuns[] = {
    {{}, Format::Hex, "boot_rom.txt", 1024},
    {{"img.txt", "-2"}, Format::Hex, "img.txt", 2048},
    {{"-0", "rom.txt"}, Format::Hex, "rom.txt", 0},
    {{"-mif"}, Format::Mif, "bootcode.mif", 1024},
    {{"-mif", "-4", "board.mif"}, Format::Mif, "board.mif", 4096},
    {{"-0", "-mif"}, Format::Mif, "bootcode.mif", 0},
    {{"-bin"}, Format::Bin, "code.bin", 1024},
    {{"-bin", "-0", "out.bin"}, Format::Bin, "out.bin", 0},
    {{"boot.img", "-1", "-bin"}, Format::Bin, "boot.img", 1024},
    {{"-ihex"}, Format::Ihex, "image.hex", 1024},
    {{"-ihex", "-0", "short.hex"}, Format::Ihex, "short.hex", 0},
    {{"rom.hex", "-ihex", "-2"}, Format::Ihex, "rom.hex", 2048},
};

std::string read_example(const std::string& name) {
    std::ifstream in(std::string(VELMOT_EXAMPLES) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string expected_file(const Example& ex, const ImageRun& run) {
    return image_file(run.format, *ex.image, static_cast<std::size_t>(run.rom_size), ex.file);
}

// Byte-for-byte comparison that names the first difference instead of
// printing two whole images.
::testing::AssertionResult same_file(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    auto around = [i](const std::string& s) {
        std::string out;
        for (std::size_t k = i; k < s.size() && k < i + 8; ++k) out += hex2(static_cast<unsigned char>(s[k])) + " ";
        return out.empty() ? std::string("(end)") : out;
    };
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " / " << expected.size()
                                         << ", first difference at offset " << i << ": got " << around(actual)
                                         << "expected " << around(expected);
}

std::string expected_console(const Example& ex) {
    // Both examples fit every ROM size given, and size 0 sets no size at all.
    return ok_console({.lines = ex.lines,
                       .labels = ex.labels,
                       .folds = ex.folds,
                       .refs = ex.references,
                       .passes = ex.passes,
                       .bytes = static_cast<long>(ex.image->size()),
                       .opcodes = ex.opcodes,
                       .consts = ex.consts});
}

void assemble_in_every_format(const Example& ex, const std::string& source_text) {
    for (const ImageRun& run : kRuns) {
        std::string cmd = ex.file;
        for (const auto& o : run.options) cmd += " " + o;
        SCOPED_TRACE(cmd);
        Workspace ws;
        ws.write(ex.file, source_text);
        std::vector<std::string> args{ex.file};
        args.insert(args.end(), run.options.begin(), run.options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, expected_console(ex));
        EXPECT_TRUE(same_file(ws.read(run.image_file), expected_file(ex, run)));
        const std::vector<std::string> want =
            std::string(ex.file) < run.image_file ? std::vector<std::string>{ex.file, run.image_file}
                                                  : std::vector<std::string>{run.image_file, ex.file};
        EXPECT_EQ(ws.files(), want);  // the image and nothing else (no listing)
    }
}

TEST(Examples, ChecksumInEveryImageFormat) {
    const std::string text = read_example("checksum.s");
    ASSERT_FALSE(text.empty());
    assemble_in_every_format(kExamples[0], text);
}

TEST(Examples, MemtestInEveryImageFormat) {
    const std::string text = read_example("memtest.s");
    ASSERT_FALSE(text.empty());
    assemble_in_every_format(kExamples[1], text);
}

TEST(Examples, BootromInEveryImageFormat) {
    const std::string text = read_example("bootrom.s");
    ASSERT_FALSE(text.empty());
    assemble_in_every_format(kExamples[2], text);
}

// The boot ROM built for another board: -D picks the other branches. Beside
// the bytes of the default build: a BPT first, MOVQB 6 for the divider.
TEST(Examples, BootromWithDefinesFromTheCommandLine) {
    Workspace ws;
    ws.write("bootrom.s", read_example("bootrom.s"));
    const Assembly a = assemble_in(ws, {"bootrom.s", "-bin", "-0", "-DBAUD=19200", "-DDEBUG"});
    EXPECT_EQ(a.status, 0) << a.console;
    std::vector<int> image = kBootromImage;
    image.erase(image.begin() + 6, image.begin() + 13);  // movb 12,@UDIV
    const std::vector<int> debug_and_fast = {0xF2, 0x5C, 0xAB, 0xC0, 0x00, 0xF8, 0x02};  // bpt; movqb 6,@UDIV
    image.insert(image.begin() + 6, debug_and_fast.begin(), debug_and_fast.end());
    std::string expected;
    for (const int b : image) expected += static_cast<char>(b);
    EXPECT_EQ(a.image, hex_bytes(expected));
}

// The same programs saved with CR LF line ends read and assemble exactly alike.
TEST(Examples, CrLfCopiesGiveTheSameImages) {
    for (const Example& ex : kExamples) {
        SCOPED_TRACE(ex.file);
        std::string text;
        for (char c : read_example(ex.file)) {
            if (c == '\n') text += '\r';
            text += c;
        }
        ASSERT_FALSE(text.empty());
        Workspace ws;
        ws.write(ex.file, text);
        const ImageRun& run = kRuns[7];  // -bin -0 out.bin: the bare image
        const Result r = ws.run({ex.file, "-bin", "-0", "out.bin"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.console, expected_console(ex));
        EXPECT_TRUE(same_file(ws.read("out.bin"), expected_file(ex, run)));
    }
}

}  // namespace
}  // namespace velmot::e2e
