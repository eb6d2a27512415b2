// The listing's code column for records whose bytes are the last ones of
// the code image array: the listing writer reads a record's first eight
// bytes at once only where eight are left.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string P10(10, ' ');

// A line .ASCII "cc...c" of n characters c.
std::string ascii_line(char c, std::size_t n) {
    std::string s = ".ASCII \"";
    s.append(n, c);
    s += "\"\r\n";
    return s;
}

// 199 strings of 1000 bytes and one shorter before the record: fewer than
// eight bytes are left to read from the record's first byte on.
TEST(ListingCodeColumn, LastBytesOfTheCodeImageArray) {
    std::string strings;
    for (int i = 0; i < 199; ++i) strings += ascii_line('x', 1000);
    const struct {
        std::size_t last_string;  // bytes of the last string: the record's first byte is 199,000 + this
        std::string last_line;    // that string's last code line, its digits
        std::string items;
        std::string first_line;   // the record's code column, its digits
        std::string more;         // the lines of further bytes
    } cases[] = {
        {990, "797979797979", "1,2,3", "010203", ""},
        {990, "797979797979", "1,2,3,4,5,6,7,8,9,10", "0102030405060708", P10 + "090A\r\n"},
        {995, "797979", "1,2,3", "010203", ""},
        {995, "797979", "1,2,3,4,5", "0102030405", ""},
        {999, "79797979797979", "1", "01", ""},
    };
    for (const auto& c : cases) {
        const std::string last = ascii_line('y', c.last_string);
        const std::string data = ".BYTE " + c.items + "\r\n";
        Workspace ws;
        ws.write("prog.s", strings + last + data);
        const Result r = ws.run({"prog.s", "-list", "-code", "-bin", "-0"});
        EXPECT_EQ(r.status, 0) << c.items << "\n" << r.console.substr(0, 300);
        const std::string listing = ws.read("prog.s.LST");
        const unsigned address = 199000 + static_cast<unsigned>(c.last_string);
        std::string want = P10;
        want += c.last_line;
        want += "\r\n";
        want += list_adr(address);
        want += list_code(c.first_line);
        want += data;
        want += c.more;
        ASSERT_GE(listing.size(), want.size()) << c.items;
        EXPECT_EQ(listing.substr(listing.size() - want.size()), want) << c.last_string << ": " << c.items;
    }
}

}  // namespace
}  // namespace velmot::e2e
