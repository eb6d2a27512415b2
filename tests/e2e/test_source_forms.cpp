// Sources written in another form than CR LF lines without a mark: a UTF-8
// byte-order mark at the start of a file (editors on other systems write
// one), lines ended by a carriage return alone (old Mac files), mixed line
// ends. Each form reads exactly like its plain twin: the same image bytes,
// listing, console and lines for editors, given here as the NS32K formats and
// the listing layout make them. Images are raw binary files of one kbyte
// (-bin), listings with code (-list -code).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, text; the first is the main file

const std::string BOM = "\xEF\xBB\xBF";
const std::string P28(28, ' ');

struct Expected {
    int status;
    std::string console;
    std::string errors{};   // standard error
    std::string image{};    // the image's bytes as hex bytes (a successful run)
    std::string listing{};  // prog.s.LST (a successful run)
};

struct TwinCase {
    const char* what;
    Files plain;
    std::vector<Files> forms;  // the same source in other forms
    Expected expected;
};

void expect_reads_as(const char* what, const char* form, const Files& files, const Expected& e) {
    Workspace ws;
    for (const auto& f : files) ws.write(f.first, f.second);
    const Result r = ws.run({"prog.s", "-bin", "-list", "-code"});
    EXPECT_EQ(r.status, e.status) << what << ", " << form;
    EXPECT_EQ(r.console, e.console) << what << ", " << form;
    EXPECT_EQ(r.errors, e.errors) << what << ", " << form;
    if (e.status != 0) {
        EXPECT_FALSE(ws.exists("code.bin")) << what << ", " << form;
        return;
    }
    ASSERT_TRUE(ws.exists("code.bin")) << what << ", " << form;
    const std::string raw = ws.read("code.bin");
    const std::size_t n = (e.image.size() + 1) / 3;
    EXPECT_EQ(hex_bytes(raw.substr(0, n)), e.image) << what << ", " << form;
    EXPECT_EQ(raw.substr(n), std::string(1024 - n, '\xFF')) << what << ", " << form;
    EXPECT_EQ(ws.read("prog.s.LST"), e.listing) << what << ", " << form;
}

void expect_twins(const TwinCase& c) {
    expect_reads_as(c.what, "plain", c.plain, c.expected);
    for (std::size_t i = 0; i < c.forms.size(); ++i)
        expect_reads_as(c.what, ("form " + std::to_string(i + 1)).c_str(), c.forms[i], c.expected);
}

long chars(const Files& files) {
    long n = 0;
    for (const auto& f : files) n += static_cast<long>(f.second.size());
    return n;
}

// ---------------------------------------------------------------------------

// The mark is no character of the text: the first label is defined, the
// listing and its count of source text leave the mark out, and columns on the
// first line count from the character after it, in an include file too.
TEST(SourceForms, ByteOrderMarkIsNoCharacter) {
    const std::string first_label = "START: NOP\r\nBR START\r\n";
    const Files with_lib = {{"prog.s", "NOP\r\n.INCLUDE 'lib.s'\r\nBR SUB\r\n"}, {"lib.s", "SUB: .BYTE 5\r\n"}};
    const TwinCase cases[] = {
        {"a label on the first line",
         {{"prog.s", first_label}},
         {{{"prog.s", BOM + first_label}}, {{"prog.s", BOM + "START: NOP\nBR START\n"}}},
         {0,
          ok_console({.lines = 2, .labels = 1, .refs = 1, .passes = {1}, .bytes = 3, .opcodes = 2,
                      .listed = chars({{"prog.s", first_label}})}),
          "", "A2 EA 7F",
          list_adr(0) + list_code("A2") + "START: NOP\r\n" + list_adr(1) + list_code("EA7F") + "BR START\r\n"}},
        {"a label on an include file's first line",
         with_lib,
         {{with_lib[0], {"lib.s", BOM + with_lib[1].second}},
          {{"prog.s", BOM + with_lib[0].second}, {"lib.s", BOM + with_lib[1].second}}},
         {0,
          ok_console({.lines = 4, .labels = 1, .refs = 1, .passes = {1}, .bytes = 4, .opcodes = 2,
                      .listed = chars(with_lib)}),
          "", "A2 05 EA 7F",
          list_adr(0) + list_code("A2") + "NOP\r\n" + P28 + ".INCLUDE 'lib.s'\r\n" + list_adr(1) + list_code("05") +
              "SUB: .BYTE 5\r\n" + list_adr(2) + list_code("EA7F") + "BR SUB\r\n"}},
        {"an error on the first line: its column",
         {{"prog.s", "  FOO R0\r\n"}},
         {{{"prog.s", BOM + "  FOO R0\r\n"}}},
         {1, error_console(error_line(1, key("FOO"), " Syntax Error")), "prog.s:1:3: error: Syntax Error at 'FOO'\n"}},
        {"an error on an include file's first line: its column",
         {{"prog.s", "NOP\r\n.INCLUDE 'lib.s'\r\n"}, {"lib.s", " BAR R1\r\n"}},
         {{{"prog.s", "NOP\r\n.INCLUDE 'lib.s'\r\n"}, {"lib.s", BOM + " BAR R1\r\n"}}},
         {1, error_console(error_line(1, key("BAR"), " Syntax Error", "lib.s")),
          "lib.s:1:2: error: Syntax Error at 'BAR'\nprog.s:2:1: note: included from here\n"}},
    };
    for (const TwinCase& c : cases) expect_twins(c);
}

// A carriage return without a line feed after it ends its line, as carriage
// return and line feed do, anywhere a line end may stand, in the main file
// and in an include file; the listing shows CR LF line ends.
TEST(SourceForms, LoneCarriageReturnEndsALine) {
    const std::string three = "L: NOP\r\n.BYTE 1,2\r\nBR L\r\n";
    const std::string comments = "; head\r\n\r\nNOP ; c\r\n\r\n.BYTE 7\r\n";
    const Files with_lib = {{"prog.s", ".INCLUDE 'lib.s'\r\nNOP\r\n"}, {"lib.s", "; lib\r\n.BYTE 3\r\n"}};
    const TwinCase cases[] = {
        {"statements on lines of their own",
         {{"prog.s", three}},
         {{{"prog.s", "L: NOP\r.BYTE 1,2\rBR L\r"}}, {{"prog.s", "L: NOP\r.BYTE 1,2\nBR L\r\n"}}},
         {0,
          ok_console({.lines = 3, .labels = 1, .refs = 1, .passes = {1}, .bytes = 5, .opcodes = 2,
                      .listed = chars({{"prog.s", three}})}),
          "", "A2 01 02 EA 7D",
          list_adr(0) + list_code("A2") + "L: NOP\r\n" + list_adr(1) + list_code("0102") + ".BYTE 1,2\r\n" +
              list_adr(3) + list_code("EA7D") + "BR L\r\n"}},
        {"comment and blank lines",
         {{"prog.s", comments}},
         {{{"prog.s", "; head\r\rNOP ; c\r\r.BYTE 7\r"}}, {{"prog.s", "; head\n\rNOP ; c\r\n\r.BYTE 7\n"}}},
         {0, ok_console({.lines = 5, .bytes = 2, .opcodes = 1, .listed = chars({{"prog.s", comments}})}), "", "A2 07",
          P28 + "; head\r\n" + P28 + "\r\n" + list_adr(0) + list_code("A2") + "NOP ; c\r\n" + P28 + "\r\n" +
              list_adr(1) + list_code("07") + ".BYTE 7\r\n"}},
        {"an include file and its main file",
         with_lib,
         {{with_lib[0], {"lib.s", "; lib\r.BYTE 3\r"}},
          {{"prog.s", ".INCLUDE 'lib.s'\rNOP\r"}, with_lib[1]},
          {{"prog.s", ".INCLUDE 'lib.s'\rNOP\r"}, {"lib.s", "; lib\r.BYTE 3\r"}}},
         {0, ok_console({.lines = 4, .bytes = 2, .opcodes = 1, .listed = chars(with_lib)}), "", "03 A2",
          P28 + ".INCLUDE 'lib.s'\r\n" + P28 + "; lib\r\n" + list_adr(0) + list_code("03") + ".BYTE 3\r\n" +
              list_adr(1) + list_code("A2") + "NOP\r\n"}},
        {"an error on the third line: its line and column",
         {{"prog.s", "NOP\r\nNOP\r\n  FOO R0\r\n"}},
         {{{"prog.s", "NOP\rNOP\r  FOO R0\r"}}},
         {1, error_console(error_line(3, key("FOO"), " Syntax Error")), "prog.s:3:3: error: Syntax Error at 'FOO'\n"}},
    };
    for (const TwinCase& c : cases) expect_twins(c);
}

}  // namespace
}  // namespace velmot::e2e
