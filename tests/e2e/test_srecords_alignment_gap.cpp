// S-records of an image with an alignment gap of a single byte: the gap is
// FF like the filler, and the records hold exactly the ROM's bytes: 32 data
// bytes a record, S1 with two address bytes, the S9 end record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// "S", the type, the count of address, data and checksum bytes, the address
// most significant byte first, the data and the ones' complement of the low
// byte of the sum of the count, address and data bytes; CR LF.
std::string srecord(char type, uint32_t address, const std::string& data) {
    const unsigned count = static_cast<unsigned>(2 + data.size() + 1);
    unsigned sum = count + (address >> 8) + (address & 0xFF);
    std::string line = std::string("S") + type + hex2(count) + hex2(address >> 8) + hex2(address);
    for (unsigned char c : data) {
        line += hex2(c);
        sum += c;
    }
    return line + hex2(~sum) + "\r\n";
}

TEST(SRecordsAlignmentGap, OneByteGapCountsInTheImage) {
    Workspace ws;
    ws.write("prog.s", ".BYTE 1,2,3\r\n.ALIGN 4\r\n.BYTE 5\r\n");  // the gap at address 3
    const Result r = ws.run({"prog.s", "-srec"});
    EXPECT_EQ(r.status, 0) << r.console;
    std::string rom = std::string("\x01\x02\x03\xFF\x05", 5) + std::string(1024 - 5, '\xFF');
    std::string expected = srecord('0', 0, "prog.s");
    for (uint32_t at = 0; at < 1024; at += 32) expected += srecord('1', at, rom.substr(at, 32));
    expected += srecord('9', 0, "");
    EXPECT_EQ(ws.read("image.srec"), expected);
}

// With -0 the records hold the image alone: the last data record and the
// header record are shorter than 32 bytes, here 7 bytes each (a source name
// of seven characters).
TEST(SRecordsAlignmentGap, ShortRecordsWithoutFiller) {
    Workspace ws;
    ws.write("seven.s", ".BYTE 1,2,3\r\n.ALIGN 4\r\n.BYTE 5,6,7\r\n");
    const Result r = ws.run({"seven.s", "-srec", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("image.srec"), srecord('0', 0, "seven.s") +
                                         srecord('1', 0, std::string("\x01\x02\x03\xFF\x05\x06\x07", 7)) +
                                         srecord('9', 0, ""));
}

// An image of exactly 64 kbytes (an alignment of 65536 after the last
// statement) still has two-byte addresses: S1 records and the S9 end.
TEST(SRecordsAlignmentGap, SixtyFourKilobytesKeepTwoAddressBytes) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n.ALIGN 65536\r\n");
    const Result r = ws.run({"prog.s", "-srec", "-0"});
    EXPECT_EQ(r.status, 0) << r.console;
    const std::string image = "\xA2" + std::string(65535, '\xFF');
    std::string expected = srecord('0', 0, "prog.s");
    for (uint32_t at = 0; at < 65536; at += 32) expected += srecord('1', at, image.substr(at, 32));
    expected += srecord('9', 0, "");
    EXPECT_EQ(ws.read("image.srec"), expected);
}

}  // namespace
}  // namespace velmot::e2e
