// Outputs larger than the buffer the writers format into (a quarter of a
// megabyte, handed to the file whenever it is full) and listing texts longer
// than the pieces the listing writer copies at once: every byte must still
// be where the formats put it. Also the last bytes of the code image, which
// the writers cannot read eight at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// The byte at position i of the large image: no two neighbours alike, every
// value and every digit pair in every column of a line.
int byte_at(std::size_t i) { return static_cast<int>((i * 7919 + (i >> 8) * 31 + (i >> 16)) & 0xFF); }

// .BYTE lines of 16 items for the bytes [from, to) of the pattern.
std::string byte_lines(std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to; i += 16) {
        s += "  .BYTE ";
        for (std::size_t j = i; j < to && j < i + 16; ++j) {
            if (j > i) s += ",";
            s += "X'" + hex2(static_cast<unsigned>(byte_at(j)));
        }
        s += "\r\n";
    }
    return s;
}

// 70,001 bytes, an alignment gap up to the address 73,728, then 80,002
// bytes more: the last word and the last record are incomplete.
struct LargeImage {
    std::string source;
    std::vector<int> image;  // bytes, kGap in the gap
    LargeImage() {
        constexpr std::size_t first = 70001, aligned = 73728, second = 80002;
        source = byte_lines(0, first) + "  .ALIGN 4096\r\n" + byte_lines(first, first + second);
        for (std::size_t i = 0; i < first; ++i) image.push_back(byte_at(i));
        image.resize(aligned, kGap);
        for (std::size_t i = first; i < first + second; ++i) image.push_back(byte_at(i));
    }
};

TEST(LargeOutputs, ImagesLargerThanTheOutputBufferInEveryFormat) {
    const LargeImage large;
    const struct {
        const char* option;
        const char* name;
        Format format;
    } formats[] = {{"-32", "boot_rom.txt", Format::Hex},
                   {"-mif", "bootcode.mif", Format::Mif},
                   {"-bin", "code.bin", Format::Bin},
                   {"-ihex", "image.hex", Format::Ihex}};
    for (const auto& f : formats) {
        for (const char* size : {"-0", "-32"}) {
            Workspace ws;
            ws.write("prog.s", large.source);
            const Result r = ws.run({"prog.s", f.option, size});
            const std::size_t rom = std::string(size) == "-0" ? 0 : 32768;
            // Larger than the ROM of 32 kbytes; size 0 sets no size to exceed.
            const bool message = rom > 0;
            ASSERT_EQ(r.status, message ? 202 : 0) << f.option << " " << size << "\n" << r.console;
            EXPECT_EQ(r.console.find(kRomError) != std::string::npos, message) << f.option << " " << size;
            const std::string got = ws.read(f.name);
            const std::string want = image_file(f.format, large.image, rom);
            EXPECT_EQ(got.size(), want.size()) << f.option << " " << size;
            EXPECT_TRUE(got == want) << f.option << " " << size << ": the file differs";
        }
    }
}

// ---------------------------------------------------------------------------
// Listing

const std::string P10(10, ' ');
const std::string P28(28, ' ');

TEST(LargeOutputs, ListingOfLongTextsAndLongLines) {
    // 2,000 comment lines of 150 characters before the first record: the
    // text before the first record alone is larger than the output buffer.
    const std::string comment = "; " + std::string(146, 'c') + "\r\n";
    // A record line of 300 characters, a comment line of 5,000 in its text.
    const std::string nop = "NOP ; " + std::string(294, 'n') + "\r\n";
    const std::string huge = ";" + std::string(4999, 'h') + "\r\n";
    const std::string twenty = ".BYTE 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\r\n";
    std::string source;
    for (int i = 0; i < 2000; ++i) source += comment;
    source += nop + huge + twenty + "; a\r\n" + huge + "NOP";
    for (const bool with_code : {false, true}) {
        const std::string& prefix = with_code ? P28 : P10;
        std::string want;
        for (int i = 0; i < 2000; ++i) want += prefix + comment;
        want += list_adr(0) + (with_code ? list_code("A2") : "") + nop + prefix + huge;
        want += list_adr(1) + (with_code ? list_code("0102030405060708") : "") + twenty;
        if (with_code) want += P10 + "090A0B0C0D0E0F10\r\n" + P10 + "11121314\r\n";
        want += prefix + "; a\r\n" + prefix + huge;
        want += list_adr(0x15) + (with_code ? list_code("A2") : "") + "NOP";

        Workspace ws;
        ws.write("prog.s", source);
        std::vector<std::string> args = {"prog.s", "-list"};
        if (with_code) args.push_back("-code");
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_EQ(r.console, ok_console({.lines = 2005,
                                         .bytes = 22,
                                         .opcodes = 2,
                                         .listed = static_cast<long>(source.size())}));
        const std::string got = ws.read("prog.s.LST");
        EXPECT_EQ(got.size(), want.size()) << (with_code ? "-code" : "no code");
        EXPECT_TRUE(got == want) << (with_code ? "-code" : "no code") << ": the listing differs";
    }
}

// Records whose bytes are the last of the code image (its index 2,097,151 is
// the last): NOP, the alignment up to the record's address, the record.
TEST(LargeOutputs, ListingShowsTheLastBytesOfTheCodeImage) {
    const struct {
        unsigned address;
        std::size_t bytes;
        std::string items;
        std::string first_line;  // the code column's digits
        std::string more;        // the lines of further bytes
    } cases[] = {
        {2097148, 3, "1,2,3", "010203", ""},
        {2097145, 6, "1,2,3,4,5,6", "010203040506", ""},
        {2097144, 8, "1,2,3,4,5,6,7,8", "0102030405060708", ""},
        {2097139, 12, "1,2,3,4,5,6,7,8,9,10,11,12", "0102030405060708", P10 + "090A0B0C\r\n"},
        {2097135, 16, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", "0102030405060708", P10 + "090A0B0C0D0E0F10\r\n"},
    };
    for (const auto& c : cases) {
        const std::string align = ".ALIGN " + std::to_string(c.address) + "\r\n";
        const std::string data = ".BYTE " + c.items + "\r\n";
        Workspace ws;
        ws.write("prog.s", "NOP\r\n" + align + data);
        const Result r = ws.run({"prog.s", "-list", "-code", "-bin", "-0"});
        EXPECT_EQ(r.status, 0) << c.address << "\n" << r.console;
        EXPECT_EQ(ws.read("prog.s.LST"),
                  list_adr(0) + list_code("A2") + "NOP\r\n" + P28 + align + list_adr(c.address) +
                      list_code(c.first_line) + data + c.more)
            << c.address;
        const std::string bin = ws.read("code.bin");
        ASSERT_EQ(bin.size(), c.address + c.bytes) << c.address;
        EXPECT_EQ(bin.substr(c.address, 3), "\x01\x02\x03") << c.address;
    }
}

// A label's address written in the closing phase into the last four bytes
// of the code image (2,097,152 bytes, index 2,097,151 the last) fits; one
// byte more does not.
TEST(LargeOutputs, ClosingPhaseValueInTheLastBytesOfTheCodeImage) {
    Workspace ws;
    ws.write("prog.s", " .BLKB 2097148\r\nL: .DOUBLE L\r\n");
    const Result r = ws.run({"prog.s", "-bin", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    const std::string bin = ws.read("code.bin");
    ASSERT_EQ(bin.size(), 2097152u);
    EXPECT_EQ(bin.substr(2097148), std::string("\xFC\xFF\x1F\x00", 4));  // 2097148, least significant byte first
    ws.write("prog.s", " .BLKB 2097149\r\nL: .DOUBLE L\r\n");
    EXPECT_EQ(ws.run({"prog.s", "-bin", "-0"}).status, 201);
}

}  // namespace
}  // namespace velmot::e2e
