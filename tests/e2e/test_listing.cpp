// The listing file through the real binary: the source text as it was read,
// include files inline, each record's address (and with -code its bytes)
// in front of the line where its statement begins; the console line of the
// listing writer; the file's name and when it is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string P10(10, ' ');  // text lines without code
const std::string P28(28, ' ');  // text lines with code

using Files = std::vector<std::pair<std::string, std::string>>;  // name, text; the first is the main file

struct ListCase {
    const char* what;
    Files files;
    bool with_code;
    std::string listing;
    Counts counts;
};

void expect_listing(const ListCase& c) {
    Workspace ws;
    long chars = 0;
    for (const auto& f : c.files) {
        ws.write(f.first, f.second);
        chars += static_cast<long>(f.second.size());
    }
    std::vector<std::string> args = {c.files[0].first, "-list"};
    if (c.with_code) args.push_back("-code");
    const Result r = ws.run(args);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.console;
    Counts counts = c.counts;
    counts.listed = chars;
    EXPECT_EQ(r.console, ok_console(counts)) << c.what;
    ASSERT_TRUE(ws.exists(c.files[0].first + ".LST")) << c.what;
    EXPECT_EQ(ws.read(c.files[0].first + ".LST"), c.listing) << c.what;
}

const std::string kTwenty = ".BYTE 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\r\n";
const std::string kNine = ".BYTE 1,2,3,4,5,6,7,8,9\r\n";

// ---------------------------------------------------------------------------

TEST(Listing, LinesAddressesAndCodeColumn) {
    const std::string head = "; hello\r\nLOOP:\r\nNOP\r\n\t.BYTE 1,2 ; c\r\n";
    const ListCase cases[] = {
        {"comment and label before the first record, without code",
         {{"prog.s", head}},
         false,
         P10 + "; hello\r\n" + P10 + "LOOP:\r\n" + list_adr(0) + "NOP\r\n" + list_adr(1) + "\t.BYTE 1,2 ; c\r\n",
         {.lines = 4, .labels = 1, .bytes = 3, .opcodes = 1}},
        {"the same with code",
         {{"prog.s", head}},
         true,
         P28 + "; hello\r\n" + P28 + "LOOP:\r\n" + list_adr(0) + list_code("A2") + "NOP\r\n" +
             list_adr(1) + list_code("0102") + "\t.BYTE 1,2 ; c\r\n",
         {.lines = 4, .labels = 1, .bytes = 3, .opcodes = 1}},
        {"records longer than eight bytes continue on lines of their own",
         {{"prog.s", kTwenty + "; after\r\nNOP\r\n.DOUBLE 1,2\r\n" + kNine}},
         true,
         list_adr(0) + list_code("0102030405060708") + kTwenty + P10 + "090A0B0C0D0E0F10\r\n" + P10 +
             "11121314\r\n" + P28 + "; after\r\n" + list_adr(0x14) + list_code("A2") + "NOP\r\n" +
             list_adr(0x15) + list_code("0100000002000000") + ".DOUBLE 1,2\r\n" + list_adr(0x1D) +
             list_code("0102030405060708") + kNine + P10 + "09\r\n",
         {.lines = 5, .bytes = 38, .opcodes = 1}},
        {"an operand-less statement followed by comment and blank lines keeps its own line",
         {{"prog.s", "NOP\r\n; c\r\n\r\nNOP\r\n"}},
         false,
         list_adr(0) + "NOP\r\n" + P10 + "; c\r\n" + P10 + "\r\n" + list_adr(1) + "NOP\r\n",
         {.lines = 4, .bytes = 2, .opcodes = 2}},
        {"a record without bytes has an empty code column",
         {{"prog.s", ".BYTE ''\r\nNOP\r\n"}},
         true,
         list_adr(0) + list_code("") + ".BYTE ''\r\n" + list_adr(0) + list_code("A2") + "NOP\r\n",
         {.lines = 2, .bytes = 1, .opcodes = 1}},
        {"two records on one line, without code",
         {{"prog.s", "NOP NOP\r\n.BYTE 5\r\n"}},
         false,
         list_adr(0) + list_adr(1) + "NOP NOP\r\n" + list_adr(2) + ".BYTE 5\r\n",
         {.lines = 2, .bytes = 3, .opcodes = 2}},
        {"two records on one line, with code",
         {{"prog.s", "NOP NOP\r\n.BYTE 5\r\n"}},
         true,
         list_adr(0) + list_code("A2") + list_adr(1) + list_code("A2") + "NOP NOP\r\n" + list_adr(2) +
             list_code("05") + ".BYTE 5\r\n",
         {.lines = 2, .bytes = 3, .opcodes = 2}},
        {"a source without records is all text",
         {{"prog.s", "; only\r\nX .EQU 5\r\n\r\n"}},
         false,
         P10 + "; only\r\n" + P10 + "X .EQU 5\r\n" + P10 + "\r\n",
         {.lines = 3, .consts = 1}},
        {"final bytes: shrunk displacement, alignment, deferred value",
         {{"prog.s", "BR L\r\nNOP\r\n.ALIGN 4\r\nL: .DOUBLE L+5\r\n"}},
         true,
         list_adr(0) + list_code("EA04") + "BR L\r\n" + list_adr(2) + list_code("A2") + "NOP\r\n" + P28 +
             ".ALIGN 4\r\n" + list_adr(4) + list_code("09000000") + "L: .DOUBLE L+5\r\n",
         {.lines = 4, .labels = 1, .refs = 1, .passes = {1}, .bytes = 8, .opcodes = 2}},
    };
    for (const ListCase& c : cases) expect_listing(c);
}

// An include file's lines stand right after the line of its .INCLUDE, and
// the main file's next lines stand whole after them: the blank and comment
// lines and the first character of the next token, which the reader has read
// before it changes files, are not listed in front of the include file.
// Addresses and code bytes are those of the records; the count of source
// text is the characters of every file. Where a file's text begins or ends
// in the middle of a line (the .INCLUDE's line goes on, or the include file
// ends without a line end and the main file goes on), the listing ends that
// line there.
TEST(Listing, IncludeFilesInline) {
    const ListCase cases[] = {
        {"include file at the end of the main file",
         {{"prog.s", "NOP\r\n.INCLUDE 'lib.s'\r\n"}, {"lib.s", "; lib\r\n.BYTE 7\r\n"}},
         false,
         list_adr(0) + "NOP\r\n" + P10 + ".INCLUDE 'lib.s'\r\n" + P10 + "; lib\r\n" + list_adr(1) + ".BYTE 7\r\n",
         {.lines = 4, .bytes = 2, .opcodes = 1}},
        {"main file goes on after the include file",
         {{"prog.s", ".INCLUDE 'lib.s'\r\nNOP\r\n"}, {"lib.s", "; lib\r\nNOP\r\n"}},
         true,
         P28 + ".INCLUDE 'lib.s'\r\n" + P28 + "; lib\r\n" + list_adr(0) + list_code("A2") + "NOP\r\n" +
             list_adr(1) + list_code("A2") + "NOP\r\n",
         {.lines = 4, .bytes = 2, .opcodes = 2}},
        {"a blank line and a label after the .INCLUDE",
         {{"prog.s", ".INCLUDE 'uart.inc'\r\n\r\nBANNER: .ASCII \"X\"\r\n"},
          {"uart.inc", "; uart.inc\r\nUART .EQU 5\r\n.BYTE UART\r\n"}},
         true,
         P28 + ".INCLUDE 'uart.inc'\r\n" + P28 + "; uart.inc\r\n" + P28 + "UART .EQU 5\r\n" + list_adr(0) +
             list_code("05") + ".BYTE UART\r\n" + P28 + "\r\n" + list_adr(1) + list_code("58") +
             "BANNER: .ASCII \"X\"\r\n",
         {.lines = 6, .labels = 1, .bytes = 2, .consts = 1}},
        {"a comment after the operand, comment, blank and indented lines after the .INCLUDE",
         {{"prog.s", "NOP\r\n.INCLUDE 'lib.s' ; get it\r\n; after\r\n\r\n\t  .BYTE 2\r\n"}, {"lib.s", ".BYTE 1\r\n"}},
         false,
         list_adr(0) + "NOP\r\n" + P10 + ".INCLUDE 'lib.s' ; get it\r\n" + list_adr(1) + ".BYTE 1\r\n" + P10 +
             "; after\r\n" + P10 + "\r\n" + list_adr(2) + "\t  .BYTE 2\r\n",
         {.lines = 6, .bytes = 3, .opcodes = 1}},
        {"the code lines of an include file's last record before the main file's next line",
         {{"prog.s", ".INCLUDE 'lib.s'\r\nNOP\r\n"}, {"lib.s", kNine}},
         true,
         P28 + ".INCLUDE 'lib.s'\r\n" + list_adr(0) + list_code("0102030405060708") + kNine + P10 + "09\r\n" +
             list_adr(9) + list_code("A2") + "NOP\r\n",
         {.lines = 3, .bytes = 10, .opcodes = 1}},
        {"two include files one after the other",
         {{"prog.s", ".INCLUDE 'a.s'\r\n.INCLUDE 'b.s'\r\nNOP\r\n"}, {"a.s", "; a\r\n"}, {"b.s", ".BYTE 2\r\n"}},
         false,
         P10 + ".INCLUDE 'a.s'\r\n" + P10 + "; a\r\n" + P10 + ".INCLUDE 'b.s'\r\n" + list_adr(0) + ".BYTE 2\r\n" +
             list_adr(1) + "NOP\r\n",
         {.lines = 5, .bytes = 2, .opcodes = 1}},
        {"an include file without a final line end, the main file goes on",
         {{"prog.s", ".INCLUDE 'lib.s'\r\n.BYTE 6\r\n"}, {"lib.s", "NOP\r\n.BYTE 5"}},
         false,
         P10 + ".INCLUDE 'lib.s'\r\n" + list_adr(0) + "NOP\r\n" + list_adr(1) + ".BYTE 5\r\n" + list_adr(2) +
             ".BYTE 6\r\n",
         {.lines = 3, .bytes = 3, .opcodes = 1}},
        {"an include file without a final line end at the end of the main file",
         {{"prog.s", ".INCLUDE 'lib.s'\r\n"}, {"lib.s", "NOP"}},
         false,
         P10 + ".INCLUDE 'lib.s'\r\n" + list_adr(0) + "NOP",
         {.lines = 1, .bytes = 1, .opcodes = 1}},
        {"a statement after the operand on the .INCLUDE's line",
         {{"prog.s", ".INCLUDE 'lib.s' .BYTE 9\r\n.BYTE 8\r\n"}, {"lib.s", ".BYTE 1\r\n"}},
         true,
         P28 + ".INCLUDE 'lib.s' \r\n" + list_adr(0) + list_code("01") + ".BYTE 1\r\n" + list_adr(1) +
             list_code("09") + ".BYTE 9\r\n" + list_adr(2) + list_code("08") + ".BYTE 8\r\n",
         {.lines = 3, .bytes = 3}},
        {"the same with an empty include file: one line",
         {{"prog.s", ".INCLUDE 'lib.s' .BYTE 9\r\n.BYTE 8\r\n"}, {"lib.s", ""}},
         false,
         list_adr(0) + ".INCLUDE 'lib.s' .BYTE 9\r\n" + list_adr(1) + ".BYTE 8\r\n",
         {.lines = 2, .bytes = 2}},
        {"the .INCLUDE on the main file's last line, without a line end",
         {{"prog.s", "NOP\r\n.INCLUDE 'lib.s'"}, {"lib.s", ".BYTE 1\r\n"}},
         false,
         list_adr(0) + "NOP\r\n" + P10 + ".INCLUDE 'lib.s'\r\n" + list_adr(1) + ".BYTE 1\r\n",
         {.lines = 3, .bytes = 2, .opcodes = 1}},
    };
    for (const ListCase& c : cases) expect_listing(c);
}

// Include files three deep: at every depth a file's lines follow the line of
// the .INCLUDE that names it, and the including file's next lines follow
// whole. The line ends where a text begins or ends in the middle of a line
// are added as for one level, and are not counted as source text.
TEST(Listing, NestedIncludeFilesInline) {
    const ListCase cases[] = {
        {"a statement behind an operand, a comment, blank lines, a last line without a line end",
         {{"prog.s", "; main\r\n.INCLUDE 'a.inc' ; first\r\n\r\nNOP\r\n"},
          {"a.inc", ".BYTE 1\r\n.INCLUDE 'b.inc' .BYTE 9\r\n.BYTE 8\r\n"},
          {"b.inc", ".BYTE 2\r\n .INCLUDE 'c.inc'\r\n.WORD 3\r\n"},
          {"c.inc", kNine + "NOP"}},
         true,
         P28 + "; main\r\n" + P28 + ".INCLUDE 'a.inc' ; first\r\n" +   // prog.s
             list_adr(0) + list_code("01") + ".BYTE 1\r\n" +          // a.inc
             P28 + ".INCLUDE 'b.inc' \r\n" +                          //
             list_adr(1) + list_code("02") + ".BYTE 2\r\n" +          // b.inc
             P28 + " .INCLUDE 'c.inc'\r\n" +                          //
             list_adr(2) + list_code("0102030405060708") + kNine +    // c.inc
             P10 + "09\r\n" +                                         //
             list_adr(0xB) + list_code("A2") + "NOP\r\n" +            //
             list_adr(0xC) + list_code("0300") + ".WORD 3\r\n" +      // b.inc
             list_adr(0xE) + list_code("09") + ".BYTE 9\r\n" +        // a.inc
             list_adr(0xF) + list_code("08") + ".BYTE 8\r\n" +        //
             P28 + "\r\n" + list_adr(0x10) + list_code("A2") + "NOP\r\n",  // prog.s
         {.lines = 11, .bytes = 0x11, .opcodes = 2}},
        {"include files that end with their .INCLUDE's line, one without a line end",
         {{"prog.s", ".INCLUDE 'a.inc'\r\n; back\r\n.BYTE 4\r\n"},
          {"a.inc", ".BYTE 1\r\n.INCLUDE 'b.inc'\r\n"},
          {"b.inc", ".INCLUDE 'c.inc'"},
          {"c.inc", ".BYTE 3\r\n"}},
         false,
         P10 + ".INCLUDE 'a.inc'\r\n" +                   // prog.s
             list_adr(0) + ".BYTE 1\r\n" +               // a.inc
             P10 + ".INCLUDE 'b.inc'\r\n" +              //
             P10 + ".INCLUDE 'c.inc'\r\n" +              // b.inc
             list_adr(1) + ".BYTE 3\r\n" +               // c.inc
             P10 + "; back\r\n" + list_adr(2) + ".BYTE 4\r\n",  // prog.s
         // (b.inc's quoted operand, which ends the file, counts a line)
         {.lines = 7, .bytes = 3}},
        {"an empty include file on the last line of an include file, without a line end",
         {{"prog.s", ".INCLUDE 'a.inc'\r\nNOP\r\n"}, {"a.inc", "NOP\r\n.INCLUDE 'e.inc'"}, {"e.inc", ""}},
         false,
         P10 + ".INCLUDE 'a.inc'\r\n" + list_adr(0) + "NOP\r\n" + P10 + ".INCLUDE 'e.inc'\r\n" + list_adr(1) +
             "NOP\r\n",
         {.lines = 4, .bytes = 2, .opcodes = 2}},
    };
    for (const ListCase& c : cases) expect_listing(c);
}

// The text of a last line without a line end follows the last record's
// address.
TEST(Listing, LastLineWithoutLineEnd) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\nNOP");
    const Result r = ws.run({"prog.s", "-list"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console, ok_console({.lines = 1, .bytes = 2, .opcodes = 2, .listed = 8}));
    // The writer copies the text as it was read and adds no line end of its own.
    EXPECT_EQ(ws.read("prog.s.LST"), list_adr(0) + "NOP\r\n" + list_adr(1) + "NOP");
}

// An empty source has an empty listing: no line, not even a line end.
TEST(Listing, EmptySourceGivesAnEmptyListing) {
    Workspace ws;
    ws.write("prog.s", "");
    const Result r = ws.run({"prog.s", "-list"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("prog.s.LST"), "");
}

// A last line of one character, without a line end, stands under the text
// of the record it belongs to, after the blanks of the address column: for
// a record of one line of a few characters, and for one of many.
TEST(Listing, LastLineOfOneCharacterUnderItsRecord) {
    for (const std::size_t comment : {1, 300}) {
        Workspace ws;
        const std::string first = "  NOP ;" + std::string(comment, 'x') + "\r\n";
        ws.write("prog.s", first + ";");
        const Result r = ws.run({"prog.s", "-list"});
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_EQ(ws.read("prog.s.LST"), list_adr(0) + first + std::string(10, ' ') + ";") << comment;
    }
}

// ---------------------------------------------------------------------------
// Which file is written, and when

TEST(ListingFile, NamedAfterTheFirstArgument) {
    Workspace ws;
    std::filesystem::create_directories(ws.path("sub"));
    ws.write("sub/prog.s", ".BYTE 1\r\n");
    const Result r = ws.run({"sub/prog.s", "-list"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("sub/prog.s.LST"), list_adr(0) + ".BYTE 1\r\n");
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"boot_rom.txt", "sub"}));
}

TEST(ListingFile, ReplacesAnOldListing) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    ws.write("prog.s.LST", "an old listing that is longer than the new one\r\n");
    const Result r = ws.run({"prog.s", "-code", "-list"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("prog.s.LST"), list_adr(0) + list_code("A2") + "NOP\r\n");
}

TEST(ListingFile, NotWrittenWithoutListOrAfterAnError) {
    {
        Workspace ws;
        ws.write("prog.s", "NOP\r\n");
        const Result r = ws.run({"prog.s", "-code"});
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_EQ(r.console.find("LIST-File"), std::string::npos) << r.console;
        EXPECT_EQ(ws.files(), (std::vector<std::string>{"boot_rom.txt", "prog.s"}));
    }
    struct Case {
        const char* source;
        std::string console;
    };
    const Case cases[] = {
        {"NOP\r\nFOO R0\r\n", error_console(error_line(2, key("FOO"), " Syntax Error"))},
        {".DOUBLE L\r\n",
         closing_console({.lines = 1}) + "Error in calculation :     0   -1    0\nL            not defined !\n" +
             kSorry},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        ws.write("prog.s.LST", "old");
        const Result r = ws.run({"prog.s", "-list", "-code"});
        EXPECT_EQ(r.status, 1) << c.source;
        EXPECT_EQ(r.console, c.console) << c.source;
        EXPECT_EQ(ws.read("prog.s.LST"), "old") << c.source;
        EXPECT_EQ(ws.files(), (std::vector<std::string>{"prog.s", "prog.s.LST"})) << c.source;
    }
}

}  // namespace
}  // namespace velmot::e2e
