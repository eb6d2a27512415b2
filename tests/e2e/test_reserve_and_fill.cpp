// End-to-end tests of the fill byte of .ALIGN and of the directives that
// reserve space (.SPACE, .BLKB, .BLKW, .BLKD): each source is assembled beside
// the source a user would otherwise write by hand, and both must give the same
// files byte for byte; the bytes themselves are checked against the formats'
// own definitions, and so are the listing, the symbol file and the errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string P10(10, ' ');  // listing text lines without code
const std::string P28(28, ' ');  // listing text lines with code

struct Output {
    const char* option;  // empty for the default hex text
    const char* file;
};
const Output kOutputs[] = {{"", "boot_rom.txt"},     {"-mif", "bootcode.mif"}, {"-bin", "code.bin"},
                           {"-ihex", "image.hex"},   {"-srec", "image.srec"},  {"-coe", "bootcode.coe"}};

struct Outcome {
    Result result;
    std::string image;
    std::vector<std::string> files;
};

Outcome assemble(const std::string& source, const std::vector<std::string>& options, const std::string& image) {
    Workspace ws;
    ws.write("prog.s", source);
    std::vector<std::string> args = {"prog.s"};
    for (const std::string& o : options)
        if (!o.empty()) args.push_back(o);
    Outcome run;
    run.result = ws.run(args);
    run.files = ws.files();
    if (ws.exists(image)) run.image = ws.read(image);
    return run;
}

// ---------------------------------------------------------------------------
// .ALIGN n,fill

struct FillCase {
    const char* what;
    std::string source;
    std::string by_hand;      // the same image written out
    std::vector<int> image;   // its bytes; kGap: the format's filler
    Counts counts;            // of the source with the fill
};

const int G = kGap;

const FillCase kFillCases[] = {
    {"NOP pads so that execution falls through", crlf({"NOP", ".ALIGN 4,X'A2", "NOP"}),
     crlf({"NOP", "NOP NOP NOP", "NOP"}), {0xA2, 0xA2, 0xA2, 0xA2, 0xA2}, {.lines = 3, .bytes = 5, .opcodes = 2}},
    {"FF where the text formats fill with 00", crlf({".BYTE 1", ".ALIGN 4,-1", ".BYTE 2"}),
     crlf({".BYTE 1", ".BYTE -1,-1,-1", ".BYTE 2"}), {1, 0xFF, 0xFF, 0xFF, 2}, {.lines = 3, .bytes = 5}},
    {"00 where the binary formats fill with FF", crlf({".BYTE 1", ".ALIGN 4,0", ".BYTE 2"}),
     crlf({".BYTE 1", ".BYTE 0,0,0", ".BYTE 2"}), {1, 0, 0, 0, 2}, {.lines = 3, .bytes = 5}},
    {"the limits of the fill byte", crlf({".BYTE 1", ".ALIGN 2,255", ".ALIGN 4,-128", ".BYTE 2"}),
     crlf({".BYTE 1", ".BYTE 255", ".BYTE X'80,X'80", ".BYTE 2"}), {1, 0xFF, 0x80, 0x80, 2},
     {.lines = 4, .bytes = 5}},
    {"a gap of one byte gets the request's byte", crlf({".BYTE 1,2,3", ".ALIGN 4,X'EE", ".BYTE 4"}),
     crlf({".BYTE 1,2,3", ".BYTE X'EE", ".BYTE 4"}), {1, 2, 3, 0xEE, 4}, {.lines = 3, .bytes = 5}},
    {"two requests on one record, each its own piece",
     crlf({".BYTE 1", ".ALIGN 2,X'11", ".ALIGN 8,X'22", ".BYTE 2"}),
     crlf({".BYTE 1", ".BYTE X'11", ".BYTE X'22,X'22,X'22,X'22,X'22,X'22", ".BYTE 2"}),
     {1, 0x11, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 2}, {.lines = 4, .bytes = 9}},
    {"a request without a byte after one with a byte", crlf({".BYTE 1", ".ALIGN 4,X'AA", ".ALIGN 8", ".BYTE 2"}),
     crlf({".BYTE 1", ".BYTE X'AA,X'AA,X'AA", ".ALIGN 8", ".BYTE 2"}), {1, 0xAA, 0xAA, 0xAA, G, G, G, G, 2},
     {.lines = 4, .bytes = 9}},
    {"gaps with and without a byte in turn", crlf({"NOP", ".ALIGN 4,X'A2", "NOP", ".ALIGN 4", "NOP", ".ALIGN 6,7", "NOP"}),
     crlf({"NOP", ".BYTE X'A2,X'A2,X'A2", "NOP", ".ALIGN 4", "NOP", ".BYTE 7,7,7", "NOP"}),
     {0xA2, 0xA2, 0xA2, 0xA2, 0xA2, G, G, G, 0xA2, 7, 7, 7, 0xA2}, {.lines = 7, .bytes = 13, .opcodes = 4}},
    {"after the last statement", crlf({"NOP", ".ALIGN 8,X'A2"}), crlf({"NOP", ".BYTE X'A2,X'A2,X'A2,X'A2,X'A2,X'A2,X'A2"}),
     {0xA2, 0xA2, 0xA2, 0xA2, 0xA2, 0xA2, 0xA2, 0xA2}, {.lines = 2, .bytes = 8, .opcodes = 1}},
    {"a record already aligned gets no fill", crlf({"NOP", "NOP", ".ALIGN 2,X'55", "NOP"}),
     crlf({"NOP", "NOP", "", "NOP"}), {0xA2, 0xA2, 0xA2}, {.lines = 4, .bytes = 3, .opcodes = 3}},
    {"the code before it shrinks", crlf({"BR L", "NOP", ".ALIGN 8,X'A2", "L: NOP"}),
     crlf({"BR L", "NOP", ".BYTE X'A2,X'A2,X'A2,X'A2,X'A2", "L: NOP"}),
     {0xEA, 0x08, 0xA2, 0xA2, 0xA2, 0xA2, 0xA2, 0xA2, 0xA2},
     {.lines = 4, .labels = 1, .refs = 1, .passes = {1}, .bytes = 9, .opcodes = 3}},
    {"expressions and a constant", crlf({"PAD .EQU X'A0", "NOP", ".ALIGN 2*2,PAD|('C'-'A')", "NOP"}),
     crlf({"PAD .EQU X'A0", "NOP", ".BYTE X'A2,X'A2,X'A2", "NOP"}), {0xA2, 0xA2, 0xA2, 0xA2, 0xA2},
     {.lines = 4, .bytes = 5, .opcodes = 2, .consts = 1}},
    {"blanks, tabs and a comment around the operands", crlf({"NOP", "  .align 4 ,\tx'a2 ; pad", "NOP"}),
     crlf({"NOP", ".BYTE X'A2,X'A2,X'A2", "NOP"}), {0xA2, 0xA2, 0xA2, 0xA2, 0xA2}, {.lines = 3, .bytes = 5, .opcodes = 2}},
    // A comma that ends the line names no fill byte: .ALIGN stays as it was.
    {"a comma at the end of the line", crlf({"NOP", ".ALIGN 4, ; c", "NOP", ".ALIGN 4,", "NOP"}),
     crlf({"NOP", ".ALIGN 4 ; c", "NOP", ".ALIGN 4", "NOP"}), {0xA2, G, G, G, 0xA2, G, G, G, 0xA2},
     {.lines = 5, .bytes = 9, .opcodes = 3}},
    {"a comma on the next line", crlf({"NOP", ".ALIGN 4", ",NOP"}), crlf({"NOP", ".ALIGN 4", "NOP"}),
     {0xA2, G, G, G, 0xA2}, {.lines = 3, .bytes = 5, .opcodes = 2}},
};

TEST(AlignFill, EveryFormatHoldsTheBytesWrittenOut) {
    const Format formats[] = {Format::Hex, Format::Mif, Format::Bin, Format::Ihex};
    for (const FillCase& c : kFillCases) {
        for (const char* size : {"-0", "-8"}) {
            for (std::size_t f = 0; f < std::size(kOutputs); ++f) {
                const Output& out = kOutputs[f];
                SCOPED_TRACE(std::string(c.what) + " " + out.option + " " + size);
                const Outcome filled = assemble(c.source, {out.option, size}, out.file);
                const Outcome by_hand = assemble(c.by_hand, {out.option, size}, out.file);
                EXPECT_EQ(filled.result.status, 0);
                EXPECT_EQ(filled.result.console, ok_console(c.counts));
                EXPECT_EQ(filled.result.errors, "");
                EXPECT_EQ(by_hand.result.status, 0) << by_hand.result.console;
                EXPECT_TRUE(filled.image == by_hand.image) << "the file differs from the one written out";
                if (f < std::size(formats)) {
                    EXPECT_TRUE(filled.image == image_file(formats[f], c.image, size[1] == '0' ? 0 : 8192))
                        << "the file differs from the format's bytes";
                }
            }
        }
    }
}

// The S-record and COE files of the first case, record by record as the
// formats define them: the S0 header holds the name prog.s, the S1 record
// the five bytes at address 0, count 08 and checksum CD (the ones'
// complement of the low byte of 08 + 5 * A2); the COE file its two words.
TEST(AlignFill, SRecordsAndCoeOfAPaddedImage) {
    const std::string source = crlf({"NOP", ".ALIGN 4,X'A2", "NOP"});
    EXPECT_EQ(assemble(source, {"-srec", "-0"}, "image.srec").image,
              "S009000070726F672E739D\r\nS1080000A2A2A2A2A2CD\r\nS9030000FC\r\n");
    EXPECT_EQ(assemble(source, {"-coe", "-0"}, "bootcode.coe").image,
              "memory_initialization_radix=16;\r\nmemory_initialization_vector=\r\nA2A2A2A2,\r\n000000A2;\r\n");
}

// A gap and a record longer than the buffers the writers format into: the
// same image either way.
TEST(AlignFill, LongGapAndLongRecord) {
    std::vector<int> image(20001, 0x5A);
    image.front() = 1;
    image.back() = 2;
    const Format formats[] = {Format::Hex, Format::Mif, Format::Bin, Format::Ihex};
    for (std::size_t f = 0; f < std::size(kOutputs); ++f) {
        SCOPED_TRACE(kOutputs[f].option);
        const Outcome gap = assemble(crlf({".BYTE 1", ".ALIGN 20000,X'5A", ".BYTE 2"}), {kOutputs[f].option, "-32"},
                                     kOutputs[f].file);
        const Outcome record = assemble(crlf({".BYTE 1", ".SPACE 19999,X'5A", ".BYTE 2"}), {kOutputs[f].option, "-32"},
                                        kOutputs[f].file);
        EXPECT_EQ(gap.result.console, ok_console({.lines = 3, .bytes = 20001}));
        EXPECT_EQ(record.result.console, ok_console({.lines = 3, .bytes = 20001}));
        EXPECT_TRUE(gap.image == record.image) << "the files differ";
        if (f < std::size(formats)) {
            EXPECT_TRUE(gap.image == image_file(formats[f], image, 32768)) << "the file differs from the format's bytes";
        }
    }
}

// A label before the directive stands for the aligned record: in the code,
// in a data item, in the symbol file and in the listing.
TEST(AlignFill, LabelOnTheAlignedRecord) {
    const std::string source =
        crlf({"START:  NOP", "HERE:   .ALIGN 4,X'A2", "THERE:  NOP", "        BR HERE", "        .DOUBLE THERE"});
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-bin", "-0", "-sym", "-list", "-code"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, ok_console({.lines = 5, .labels = 3, .refs = 1, .passes = {1}, .bytes = 11, .opcodes = 3,
                                     .listed = static_cast<long>(source.size())}));
    // BR HERE at 5 branches one byte back: EA 7F.
    EXPECT_EQ(hex_bytes(ws.read("code.bin")), "A2 A2 A2 A2 A2 EA 7F 04 00 00 00");
    EXPECT_EQ(ws.read("prog.s.SYM"), "00000000 L START\r\n00000004 L HERE\r\n00000004 L THERE\r\n");
    EXPECT_EQ(ws.read("prog.s.LST"), list_adr(0) + list_code("A2") + "START:  NOP\r\n" + P28 +
                                         "HERE:   .ALIGN 4,X'A2\r\n" + list_adr(4) + list_code("A2") +
                                         "THERE:  NOP\r\n" + list_adr(5) + list_code("EA7F") + "        BR HERE\r\n" +
                                         list_adr(7) + list_code("04000000") + "        .DOUBLE THERE\r\n");
}

// ---------------------------------------------------------------------------
// .SPACE, .BLKB, .BLKW, .BLKD

struct SpaceCase {
    const char* what;
    std::string source;
    std::string by_hand;  // the same bytes with the data directives
    std::string bytes;    // as hex_bytes
    Counts counts;
};

TEST(ReservedSpace, BytesMatchTheDataDirectivesWrittenOut) {
    const SpaceCase cases[] = {
        {".SPACE with a fill byte", ".SPACE 3,X'FF\r\n", ".BYTE X'FF,X'FF,X'FF\r\n", "FF FF FF", {.lines = 1, .bytes = 3}},
        {".SPACE without one stores zeros", ".SPACE 4\r\n", ".BYTE 0,0,0,0\r\n", "00 00 00 00", {.lines = 1, .bytes = 4}},
        {"a negative fill byte", ".SPACE 2,-1\r\n", ".BYTE -1,-1\r\n", "FF FF", {.lines = 1, .bytes = 2}},
        {"a character as the fill", ".space 3,'a'\r\n", ".BYTE 'aaa'\r\n", "61 61 61", {.lines = 1, .bytes = 3}},
        {".BLKB", ".BLKB 3\r\n", ".BYTE 0,0,0\r\n", "00 00 00", {.lines = 1, .bytes = 3}},
        {".BLKW", ".BLKW 2\r\n", ".WORD 0,0\r\n", "00 00 00 00", {.lines = 1, .bytes = 4}},
        {".BLKD", ".blkd 2\r\n", ".DOUBLE 0,0\r\n", repeat_bytes("00", 8), {.lines = 1, .bytes = 8}},
        {"between instructions", crlf({"NOP", ".BLKD 1", "NOP"}), crlf({"NOP", ".DOUBLE 0", "NOP"}),
         "A2 00 00 00 00 A2", {.lines = 3, .bytes = 6, .opcodes = 2}},
        {"expressions and constants", crlf({"N .EQU 3", ".SPACE N*2-1,N+X'10"}),
         crlf({"N .EQU 3", ".BYTE X'13,X'13,X'13,X'13,X'13"}), "13 13 13 13 13", {.lines = 2, .bytes = 5, .consts = 1}},
        {"a count of 0 is an empty record", crlf({".SPACE 0", ".BLKW 0", ".BYTE 7"}), crlf({".BYTE ''", ".BYTE ''", ".BYTE 7"}),
         "07", {.lines = 3, .bytes = 1}},
        {"a comma at the end of the line names no fill byte", crlf({".SPACE 2,", ".BYTE 5"}),
         crlf({".BYTE 0,0", ".BYTE 5"}), "00 00 05", {.lines = 2, .bytes = 3}},
        {"after an aligned record", crlf({"NOP", ".ALIGN 4", ".BLKW 1", "NOP"}), crlf({"NOP", ".ALIGN 4", ".WORD 0", "NOP"}),
         "A2 FF FF FF 00 00 A2", {.lines = 4, .bytes = 7, .opcodes = 2}},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome reserved = assemble(c.source, {"-bin", "-0"}, "code.bin");
        const Outcome by_hand = assemble(c.by_hand, {"-bin", "-0"}, "code.bin");
        EXPECT_EQ(reserved.result.status, 0);
        EXPECT_EQ(reserved.result.console, ok_console(c.counts));
        EXPECT_EQ(hex_bytes(reserved.image), c.bytes);
        EXPECT_EQ(hex_bytes(by_hand.image), c.bytes);
        EXPECT_EQ(reserved.result.console, by_hand.result.console);
    }
}

// A label before .SPACE stands for its first byte, the one after it for
// the byte behind the space.
TEST(ReservedSpace, LabelStandsForTheFirstReservedByte) {
    const std::string source = crlf({"        NOP", "BUF:    .SPACE 4,X'EE", "END:    .DOUBLE BUF,END", "        BR BUF"});
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-bin", "-0", "-sym"});
    EXPECT_EQ(r.console, ok_console({.lines = 4, .labels = 2, .refs = 1, .passes = {1}, .bytes = 15, .opcodes = 2}));
    // BR BUF at 13 branches 12 bytes back: the one-byte displacement 74.
    EXPECT_EQ(hex_bytes(ws.read("code.bin")), "A2 EE EE EE EE 01 00 00 00 05 00 00 00 EA 74");
    EXPECT_EQ(ws.read("prog.s.SYM"), "00000001 L BUF\r\n00000005 L END\r\n");
}

// The code column shows a record's bytes, eight to a line; a gap is no
// record and shows nothing.
TEST(ReservedSpace, Listing) {
    const std::string source =
        crlf({"        NOP", "        .ALIGN 4,X'A2", "BUF:    .SPACE 10,X'EE", "        .BLKW 1", "        NOP"});
    const Counts counts = {.lines = 5, .labels = 1, .bytes = 17, .opcodes = 2, .listed = static_cast<long>(source.size())};
    const std::string with_code = list_adr(0) + list_code("A2") + "        NOP\r\n" + P28 + "        .ALIGN 4,X'A2\r\n" +
                                  list_adr(4) + list_code("EEEEEEEEEEEEEEEE") + "BUF:    .SPACE 10,X'EE\r\n" + P10 +
                                  "EEEE\r\n" + list_adr(0xE) + list_code("0000") + "        .BLKW 1\r\n" +
                                  list_adr(0x10) + list_code("A2") + "        NOP\r\n";
    const std::string without_code = list_adr(0) + "        NOP\r\n" + P10 + "        .ALIGN 4,X'A2\r\n" + list_adr(4) +
                                     "BUF:    .SPACE 10,X'EE\r\n" + list_adr(0xE) + "        .BLKW 1\r\n" +
                                     list_adr(0x10) + "        NOP\r\n";
    for (const bool code : {true, false}) {
        Workspace ws;
        ws.write("prog.s", source);
        std::vector<std::string> args = {"prog.s", "-list"};
        if (code) args.push_back("-code");
        const Result r = ws.run(args);
        EXPECT_EQ(r.console, ok_console(counts)) << code;
        EXPECT_EQ(ws.read("prog.s.LST"), code ? with_code : without_code);
    }
}

// ---------------------------------------------------------------------------
// Faults

TEST(ReserveAndFillErrors, ConsoleAndEditorLines) {
    struct Case {
        std::string source;
        std::string console;  // the error line
        std::string editor;   // the line on standard error
    };
    const Case cases[] = {
        {crlf({"NOP", ".ALIGN 4,256", "NOP"}), error_line(3, "256", " Constant out of range"),
         "prog.s:2:10: error: Constant out of range at '256'\n"},
        {crlf({"NOP", ".ALIGN 4,-129", "NOP"}), error_line(3, "129", " Constant out of range"),
         "prog.s:2:10: error: Constant out of range at '129'\n"},
        {crlf({"NOP", ".ALIGN 4,FILL", "NOP"}), error_line(3, "FILL", " Constant expected"),
         "prog.s:2:10: error: Constant expected at 'FILL'\n"},
        // A statement after the comma on the same line is read as the fill.
        {crlf({"NOP", ".ALIGN 4,NOP"}), error_line(3, "NOP", " Constant expected"),
         "prog.s:2:10: error: Constant expected at 'NOP'\n"},
        {crlf({".SPACE -1", "NOP"}), error_line(2, "1", " Constant out of range"),
         "prog.s:1:8: error: Constant out of range at '1'\n"},
        {crlf({".SPACE 2,300", "NOP"}), error_line(2, "300", " Constant out of range"),
         "prog.s:1:10: error: Constant out of range at '300'\n"},
        {crlf({".SPACE SIZE", "NOP"}), error_line(2, "SIZE", " Constant expected"),
         "prog.s:1:8: error: Constant expected at 'SIZE'\n"},
        {crlf({".BLKB -5", "NOP"}), error_line(2, "5", " Constant out of range"),
         "prog.s:1:7: error: Constant out of range at '5'\n"},
        {crlf({".BLKW -1", "NOP"}), error_line(2, "1", " Constant out of range"),
         "prog.s:1:7: error: Constant out of range at '1'\n"},
        {crlf({".BLKD X", "NOP"}), error_line(2, "X", " Constant expected"),
         "prog.s:1:7: error: Constant expected at 'X'\n"},
        // .BLKB has no fill byte: what follows the comma is the next statement.
        {crlf({".BLKB 2,5"}), error_line(2, key("5"), " Syntax Error"), "prog.s:1:9: error: Syntax Error at '5'\n"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s"});
        EXPECT_EQ(r.console, error_console(c.console)) << c.source;
        EXPECT_EQ(r.errors, c.editor) << c.source;
        EXPECT_EQ(r.status, 1) << c.source;
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << c.source;
    }
}

// Space beyond the code image's capacity stops the run at the first byte
// beyond it, however large the count: a count of words or double words that
// is larger than 32 bits in bytes too. Space that ends exactly at the end
// fits.
TEST(ReserveAndFillErrors, SpaceBeyondTheCodeImageIsAFullCodeImage) {
    const std::string full = image_full();
    const std::string n = std::to_string(kImageBytes);
    for (const std::string& source :
         {"NOP\r\n.SPACE " + n + "\r\n", ".SPACE " + std::to_string(kImageBytes + 1) + ",1\r\n",
          ".BLKW " + std::to_string(kImageBytes / 2 + 1) + "\r\n", ".BLKD " + std::to_string(kImageBytes / 4 + 1) + "\r\n",
          std::string(".SPACE 2147483647\r\n"), std::string(".BLKW 2147483647\r\n"), std::string(".BLKD 1073741824\r\n"),
          std::string(".BLKD 1073741825\r\n")}) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 201) << source;
        ASSERT_GE(r.console.size(), full.size()) << source;
        EXPECT_EQ(r.console.substr(r.console.size() - full.size()), full) << source;
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << source;
    }
    for (const std::string& source :
         {"NOP\r\n.SPACE " + std::to_string(kImageBytes - 1) + ",X'77\r\n", ".BLKD " + std::to_string(kImageBytes / 4) + "\r\n"}) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 0) << source;
        const std::string image = ws.read("code.bin");
        ASSERT_EQ(image.size(), static_cast<std::size_t>(kImageBytes)) << source;
        EXPECT_EQ(image.back(), source[0] == 'N' ? '\x77' : '\0') << source;
    }
}

}  // namespace
}  // namespace velmot::e2e
