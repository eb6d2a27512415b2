// End-to-end tests of the image files: hex text, MIF, binary and Intel HEX,
// the file names and the size options, run through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

using Bytes = std::string;  // image bytes, one char each

int lines_of(const std::string& source) {
    return static_cast<int>(std::count(source.begin(), source.end(), '\n'));
}

// One row ties an option to the file that is written when no name is given and to the format that
// image_file needs to build the expected contents.
struct ImageFormat {
    const char* option;  // empty for the default hex text
    const char* default_name;
    Format format;
};
// The tests loop over these rows. S-records and COE are not among them; ImageLargerThanTheRom
// checks those two against literal file ends instead of image_file.
const ImageFormat kFormats[] = {{"", "boot_rom.txt", Format::Hex},
                                {"-mif", "bootcode.mif", Format::Mif},
                                {"-bin", "code.bin", Format::Bin},
                                {"-ihex", "image.hex", Format::Ihex}};

// Whether the writer of `option` reports a ROM too small for `size` bytes;
// size 0 sets no ROM size in any format.
bool too_large(const std::string& option, std::size_t size, std::size_t rom) {
    // The zero has to be caught first: the comparisons below would call an image of two bytes too
    // large for a ROM of 0 bytes.
    if (rom == 0) return false;
    // The binary file is compared byte for byte: 1024 bytes fit a ROM of 1024, 1025 do not.
    if (option == "-bin") return size > rom;
    // Intel HEX data goes out in records of 32 bytes, so the size is rounded up to whole records:
    // 1025 bytes become (1025 + 31) / 32 * 32 = 1056, more than 1024.
    if (option == "-ihex") return rom > 0 && (size + 31) / 32 * 32 > rom;
    // Hex text and MIF count words of four bytes, a started word as a whole one: 1021 to 1024
    // bytes give 256 words and fit 1024 / 4 = 256, while 1025 bytes give 257. For ROM sizes in
    // whole kbytes all three comparisons give the same answer.
    return (size + 3) / 4 > rom / 4;
}

// Runs prog.s, which the caller must have written into the workspace before. The extra arguments
// come after the format option, so a size or a file name given there is read last.
Result run_format(const Workspace& ws, const std::string& option, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"prog.s"};
    // The default format must add no argument at all. An empty argument ends the reading of the
    // options, as the cases of NamesAndFormats show, and the extra ones after it would be lost.
    if (!option.empty()) args.push_back(option);
    args.insert(args.end(), extra.begin(), extra.end());
    return ws.run(args);
}

// Five bytes leave the second word one quarter full, so each format has to show its byte order and
// how it fills up the rest. The last byte is above 7F, which also catches a sign extension.
const Bytes kFive = "\x12\x34\x56\x78\x9A";

// ---------------------------------------------------------------------------

TEST(ImageFormats, FiveBytesInEveryFormat) {
    const std::string source = byte_source(kFive);
    for (const auto& f : kFormats) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = run_format(ws, f.option);
        EXPECT_EQ(r.console, ok_console({.lines = lines_of(source), .bytes = 5})) << f.option;
        EXPECT_EQ(r.status, 0);
        // Compares the whole directory, so a stray extra file fails the test too. The expected
        // names stand in alphabetical order.
        EXPECT_EQ(ws.files(), (std::vector<std::string>{f.default_name, "prog.s"})) << f.option;
        EXPECT_EQ(ws.read(f.default_name), image_file(f.format, kFive, 1024)) << f.option;
    }
}

// Spells out the file contents by hand, so that a mistake in image_file that matches one in the
// program cannot go unnoticed. All runs share one workspace, and each writes its own default file.
TEST(ImageFormats, FiveBytesLiteralLines) {
    Workspace ws;
    ws.write("prog.s", byte_source(kFive));
    ws.run({"prog.s"});
    // The first byte is the lowest of its word: 12 34 56 78 becomes 78563412, and the lone 9A is
    // filled up with zeros to 0000009A. With 254 zero words that makes the 256 words of 1024
    // bytes.
    EXPECT_EQ(ws.read("boot_rom.txt"), "78563412\r\n0000009A\r\n" + zero_words(254));
    ws.run({"prog.s", "-mif"});
    const std::string mif = ws.read("bootcode.mif");
    // DEPTH counts words, not bytes: 1024 / 4 = 256. The head reaches to the third content line,
    // the first one that holds only filler.
    const std::string head =
        "-- Program Source : prog.s\r\n\r\nWIDTH=32;\r\nDEPTH=256;\r\n\r\nADDRESS_RADIX=UNS;\r\n"
        "DATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n     0 : 78563412 ;\r\n     1 : 0000009A ;\r\n"
        "     2 : 00000000 ;\r\n";
    const std::string tail = "   255 : 00000000 ;\r\nEND;\r\n";
    EXPECT_EQ(mif.substr(0, head.size()), head);
    // Must stop the test if it fails: the subtraction in the next line is unsigned and would wrap
    // around for a shorter file, and substr would throw.
    ASSERT_GT(mif.size(), tail.size());
    EXPECT_EQ(mif.substr(mif.size() - tail.size()), tail);
    // A content line has 21 characters: 6 for the address, 3 for the colon and its blanks, 8
    // digits, 2 for the blank and semicolon, 2 for the line end. The head already holds three of
    // them, which are taken off before all 256 are added; the 6 are END; with its line end.
    EXPECT_EQ(mif.size(), head.size() - 3 * 21 + 256 * 21 + 6);
    ws.run({"prog.s", "-bin"});
    // The binary file is filled up with FF, unlike the zeros of hex text and MIF: 5 + 1019 = 1024
    // bytes.
    EXPECT_EQ(ws.read("code.bin"), kFive + std::string(1019, '\xFF'));
    ws.write("prog.s", byte_source("\x12\x34\x56"));
    ws.run({"prog.s", "-ihex", "-0"});
    // Even without a ROM size the record is filled to 32 bytes: three of data and 29 of FF, hence
    // 58 digits F. The checksum makes the sum zero: 20 + 12 + 34 + 56 = BC, plus 29 times FF gives
    // 9F in the low byte, and 100 - 9F = 61.
    EXPECT_EQ(ws.read("image.hex"), ":20000000123456" + std::string(58, 'F') + "61\r\n:00000001FF\r\n");
}

TEST(ImageFormats, MifHeaderNamesSourceAsTyped) {
    Workspace ws;
    ws.write("prog.s", byte_source(kFive));
    ws.run({"./prog.s", "-mif", "-2"});
    EXPECT_EQ(ws.read("bootcode.mif"), image_file(Format::Mif, kFive, 2048, "./prog.s"));
}

TEST(ImageFormats, SizeZero) {
    for (const auto& f : kFormats) {
        // The empty image matters here, because with no ROM size there is nothing to fill up and
        // the file holds only what the format itself demands.
        for (const Bytes& bytes : {Bytes(), kFive}) {
            const std::string source = byte_source(bytes);
            Workspace ws;
            ws.write("prog.s", source);
            const Result r = run_format(ws, f.option, {"-0"});
            // No ROM size: the image alone, never too large.
            const long size = static_cast<long>(bytes.size());
            EXPECT_EQ(r.console, ok_console({.lines = lines_of(source), .bytes = size}))
                << f.option << " " << bytes.size();
            EXPECT_EQ(r.errors, "") << f.option << " " << bytes.size();
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(ws.read(f.default_name), image_file(f.format, bytes, 0)) << f.option << " " << bytes.size();
        }
    }
}

TEST(ImageFormats, ExactRomSizeAndOneByteMore) {
    std::string text;
    // 256 times four characters are exactly 1024 bytes, the default ROM size, so that one further
    // .BYTE is the first to go beyond it.
    for (int i = 0; i < 256; ++i) text += "ABCD";
    const std::string exact = "        .ASCII \"" + text + "\"\r\n";
    const std::string over = exact + "        .BYTE X'7F\r\n";
    for (const auto& f : kFormats) {
        for (const bool one_more : {false, true}) {
            const Bytes bytes = one_more ? text + "\x7F" : text;
            const std::string source = one_more ? over : exact;
            Workspace ws;
            ws.write("prog.s", source);
            const Result r = run_format(ws, f.option);
            const std::string writer = one_more ? kRomError : "";
            const long size = static_cast<long>(bytes.size());
            EXPECT_EQ(r.console, ok_console({.lines = lines_of(source), .bytes = size, .writer = writer}))
                << f.option << " " << bytes.size();
            EXPECT_EQ(r.status, one_more ? 202 : 0);
            EXPECT_EQ(ws.read(f.default_name), image_file(f.format, bytes, 1024)) << f.option << " " << bytes.size();
        }
    }
    Workspace ws;
    ws.write("prog.s", over);
    ws.run({"prog.s"});
    // The excess is not cut off: after the 256 lines that fill the ROM comes a 257th, with 7F as
    // the lowest byte of a word filled up with zeros.
    EXPECT_EQ(ws.read("boot_rom.txt"), image_file(Format::Hex, text, 1024) + "0000007F\r\n");
}

// An image one byte larger than the ROM of 1 kbyte: every format writes it
// whole, the console keeps its line, standard error says error, and the run
// ends with status 202 so that make and CI stop.
TEST(ImageFormats, ImageLargerThanTheRomEndsWithStatus202) {
    const std::string source = "        NOP\r\n        .ALIGN 1024\r\n        .BYTE 7\r\n";
    // The vector holds int instead of char so that a gap can be marked with kGap rather than a
    // fixed byte. The filler differs by format: the gap is FF in the Intel HEX of
    // IntelHexBeyond64k and 00 in the COE case below.
    std::vector<int> image(1024, kGap);
    image[0] = 0xA2;
    // NOP takes one byte, the alignment adds 1023 gaps, and this last byte lands at address 1024,
    // the first one outside the ROM.
    image.push_back(0x07);
    const std::string error_line =
        "prog.s:1:1: error: ROM File not large enough: the image has 1025 bytes, the ROM 1024 bytes\n";
    struct Case {
        const char* option;
        const char* file;
        std::string expected;  // the whole file, or its end for S-records and COE
        bool whole;
    };
    const Case cases[] = {
        {"", "boot_rom.txt", image_file(Format::Hex, image, 1024), true},
        {"-mif", "bootcode.mif", image_file(Format::Mif, image, 1024), true},
        {"-bin", "code.bin", image_file(Format::Bin, image, 1024), true},
        {"-ihex", "image.hex", image_file(Format::Ihex, image, 1024), true},
        // the record of address 0400 holds the last byte: count 04, sum 0F, checksum F0
        {"-srec", "image.srec", "S104040007F0\r\nS9030000FC\r\n", false},
        // word 256 of 257
        {"-coe", "bootcode.coe", ",\r\n00000000,\r\n00000007;\r\n", false},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = run_format(ws, c.option);
        EXPECT_EQ(r.status, 202) << c.option;
        EXPECT_EQ(r.console, ok_console({.lines = 3, .bytes = 1025, .opcodes = 1, .writer = kRomError})) << c.option;
        EXPECT_EQ(r.errors, error_line) << c.option;
        const std::string got = ws.read(c.file);
        if (c.whole) {
            // Compares inside EXPECT_TRUE, since EXPECT_EQ would print both files in full when
            // they differ.
            EXPECT_TRUE(got == c.expected) << c.option << ": the file differs";
        } else {
            // Guards the subtraction below, which would wrap around for a file shorter than the
            // expected end.
            ASSERT_GE(got.size(), c.expected.size()) << c.option;
            EXPECT_EQ(got.substr(got.size() - c.expected.size()), c.expected) << c.option;
        }
    }
    // The listing, the symbol file and the summary are written as always.
    Workspace ws;
    const std::string labelled = "START:  NOP\r\n        .ALIGN 1024\r\nLAST:   .BYTE 7\r\n";
    ws.write("prog.s", labelled);
    const Result r = ws.run({"prog.s", "-bin", "-list", "-sym"});
    EXPECT_EQ(r.status, 202);
    // The summary counts the gap bytes as well, so it says 1025 bytes for two statements that
    // produce two. The listed size is that of the source text.
    EXPECT_EQ(r.console, ok_console({.lines = 3, .labels = 2, .bytes = 1025, .opcodes = 1, .writer = kRomError,
                                     .listed = static_cast<long>(labelled.size())}));
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"code.bin", "prog.s", "prog.s.LST", "prog.s.SYM"}));
    // Addresses are hexadecimal: LAST stands at 1024, which is 400.
    EXPECT_EQ(ws.read("prog.s.SYM"), "00000000 L START\r\n00000400 L LAST\r\n");
    EXPECT_EQ(ws.read("code.bin"), image_file(Format::Bin, image, 1024));
}

TEST(ImageFormats, AlignmentGapsAreFilled) {
    struct Case {
        std::string source;
        std::vector<int> image;
    };
    // Short name that keeps the rows of expected bytes readable.
    const int G = kGap;
    // An alignment need not be a power of two: after one byte, .ALIGN 6 adds five gaps and the
    // next byte lands at address 6. The second case ends in an alignment, whose gaps still belong
    // to the image and to the byte count.
    const Case cases[] = {
        {crlf({"  .BYTE 1", "  .ALIGN 6", "  .BYTE 2"}), {1, G, G, G, G, G, 2}},
        {crlf({"  .BYTE 1", "  .ALIGN 4"}), {1, G, G, G}},
        {crlf({"  .ASCII \"ab\"", "  .align 32", "  .ascii \"c\"", "  .ALIGN 2", "  .ascii \"d\""}),
         [] {
             std::vector<int> image = {'a', 'b'};
             // The two letters need 30 gaps to reach address 32. There the c goes, and .ALIGN 2 at
             // address 33 adds one gap, which puts the d at 34.
             image.insert(image.end(), 30, kGap);
             image.insert(image.end(), {'c', kGap, 'd'});
             return image;
         }()},
    };
    for (const auto& c : cases) {
        for (const auto& f : kFormats) {
            Workspace ws;
            ws.write("prog.s", c.source);
            const Result r = run_format(ws, f.option);
            const long size = static_cast<long>(c.image.size());
            EXPECT_EQ(r.console, ok_console({.lines = lines_of(c.source), .bytes = size})) << f.option << c.source;
            EXPECT_EQ(ws.read(f.default_name), image_file(f.format, c.image, 1024)) << f.option << c.source;
        }
    }
}

TEST(ImageFormats, EmptyProgram) {
    const std::string source = "; nothing but a comment\r\n\r\n";
    for (const auto& f : kFormats) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = run_format(ws, f.option);
        EXPECT_EQ(r.console, ok_console({.lines = lines_of(source)})) << f.option;
        EXPECT_EQ(ws.read(f.default_name), image_file(f.format, "", 1024)) << f.option;
    }
    Workspace ws;
    ws.write("prog.s", source);
    ws.run({"prog.s", "-ihex"});
    const std::string hex = ws.read("image.hex");
    const std::string ff(64, 'F');
    // A record of 32 bytes has 77 characters: colon, 8 digits of count, address and type, 64 of
    // data, 2 of checksum, 2 for the line end. Its checksum is 00 because 32 times FF is -20 in
    // the low byte and cancels the count 20.
    EXPECT_EQ(hex.substr(0, 77), ":20000000" + ff + "00\r\n");
    EXPECT_EQ(hex.substr(77, 77), ":20002000" + ff + "E0\r\n");
    // 90 characters are the last data record of 77 and the end record of 13. The data record
    // starts at 03E0, which is 992 = 1024 - 32.
    EXPECT_EQ(hex.substr(hex.size() - 90), ":2003E000" + ff + "1D\r\n:00000001FF\r\n");
    EXPECT_EQ(hex.size(), 32u * 77 + 13);
    ws.run({"prog.s", "-ihex", "-0"});
    // Without a ROM size an empty image has no data record, only the end record.
    EXPECT_EQ(ws.read("image.hex"), ":00000001FF\r\n");
}

TEST(ImageFormats, IntelHexBeyond64k) {
    const std::string source = crlf({"  .BYTE X'11", "  .ALIGN 65536", "  .BYTE X'22,X'33"});
    Bytes bytes(1, '\x11');
    // 65535 filler bytes after the first one bring the next to address 65536, the first that the
    // 16-bit address of a record cannot hold.
    bytes.append(65535, '\xFF').append("\x22\x33");
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-ihex", "-0"});
    EXPECT_EQ(r.console, ok_console({.lines = lines_of(source), .bytes = 65538}));
    const std::string hex = ws.read("image.hex");
    EXPECT_EQ(hex, image_file(Format::Ihex, bytes, 0));
    // A record of type 04 sets the upper half of the address to 0001, with checksum 100 - (02 + 04
    // + 01) = F9, and the address of the next data record starts again at 0000. That record holds
    // 22 33 and 30 bytes of FF, hence 60 digits F.
    const std::string tail = ":020000040001F9\r\n:200000002233" + std::string(60, 'F') + "A9\r\n:00000001FF\r\n";
    ASSERT_GT(hex.size(), tail.size());
    EXPECT_EQ(hex.substr(hex.size() - tail.size()), tail);
}

TEST(ImageFormats, AsciiStringBytes) {
    struct Case {
        std::string line;
        Bytes bytes;
        int lines;  // a line end inside a string is not counted
    };
    // A backslash with digits is a decimal byte value, and the character that ends the number is
    // dropped, be it a blank or another backslash. So \13 \10 Y gives 0D 0A Y, but \13\10Y gives
    // 0D and then the text 10Y. Some expected strings are split in two because a C++ hex escape
    // would otherwise swallow the digits after it.
    const Case cases[] = {
        {".ASCII \"AB\"", "AB", 1},
        {".ascii \"a;b\" ; comment", "a;b", 1},
        {".ASCII \"AB\" ; C:\\DIR", "AB", 1},          // a backslash after the string is no escape
        {".ASCII \"\"", "", 1},
        {".ASCII \"X\\13\\10Y\"", "X\x0d" "10Y", 1},
        {".ASCII \"X\\13 \\10 Y\"", "X\x0d\x0aY", 1},
        {".ASCII \"TEXT\\\"", Bytes("TEXT\0", 5), 1},
        {".ASCII \"\\255\\0\\65\"", "\xFF" "0A", 1},
        {".ASCII \"\\0 \\7\"", Bytes("\0\x07", 2), 1},
        {".ASCII \"t\tab  'q' [x]\"", "t\tab  'q' [x]", 1},
        {".ASCII \"two\r\nlines\"", "two\r\nlines", 1},
        {".ASCII  \t\"lead\"", "lead", 1},
        {".ASCII \"A\"\r\n.ASCII \"B\"", "AB", 2},
        // a backslash and one of n r t a b f v \ ' is that character of C
        {".ASCII \"Hi\\r\\n\"", "Hi\r\n", 1},
        {".ASCII \"\\t\\a\\b\\f\\v\\\\\\'\"", "\t\a\b\f\v\\'", 1},
        {".ASCII \"\\\\13\"", "\\13", 1},          // an escaped backslash begins no escape
        {".ASCII \"\\n\\13\\10Y\"", "\n\x0d" "10Y", 1},
    };
    for (const auto& c : cases) {
        const std::string source = c.line + "\r\n";
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.console, ok_console({.lines = c.lines, .bytes = static_cast<long>(c.bytes.size())})) << c.line;
        EXPECT_EQ(ws.read("code.bin"), image_file(Format::Bin, c.bytes, 1024)) << c.line;
    }
}

// ---------------------------------------------------------------------------
// File names and options

TEST(ImageOptions, NamesAndFormats) {
    struct Case {
        std::vector<std::string> args;
        const char* file;
        Format format;
    };
    // The last format and the last name win, in whatever order the two kinds are mixed. Options
    // are case-sensitive, and an unknown word with a leading minus is skipped, not taken as a file
    // name. An empty argument ends the reading, so the words after it have no effect.
    const Case cases[] = {
        {{"prog.s"}, "boot_rom.txt", Format::Hex},
        {{"prog.s", "-mif", "-bin", "out.img"}, "out.img", Format::Bin},
        {{"prog.s", "out.img", "-bin", "-mif"}, "out.img", Format::Mif},
        {{"prog.s", "a.txt", "b.txt"}, "b.txt", Format::Hex},
        {{"prog.s", "-ihex", "-bin", "-ihex"}, "image.hex", Format::Ihex},
        {{"prog.s", "-BIN", "-Mif", "-list2"}, "boot_rom.txt", Format::Hex},
        {{"prog.s", "", "-bin", "x.img"}, "boot_rom.txt", Format::Hex},
        {{"prog.s", "-mif", "", "x.img"}, "bootcode.mif", Format::Mif},
        {{"prog.s", "-bin", "+x"}, "+x", Format::Bin},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", byte_source(kFive));
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(r.console, ok_console({.lines = lines_of(byte_source(kFive)), .bytes = 5})) << c.file;
        std::vector<std::string> expected = {c.file, "prog.s"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ws.files(), expected) << c.file;
        EXPECT_EQ(ws.read(c.file), image_file(c.format, kFive, 1024)) << c.file;
    }
}

TEST(ImageOptions, SizeOptions) {
    struct Case {
        std::vector<std::string> options;
        std::size_t rom;
    };
    // The number is the size in kbytes: -16 gives 16 * 1024 = 16384. The last valid size wins, and
    // an unknown one leaves the size as it was: -4 with -3 stays at 4096, -3 alone at the default
    // of 1024.
    const Case cases[] = {
        {{"-0"}, 0},        {{"-1"}, 1024},         {{"-2"}, 2048},        {{"-4"}, 4096},
        {{"-8"}, 8192},     {{"-16"}, 16384},       {{"-32"}, 32768},      {{"-3"}, 1024},
        {{"-64"}, 65536},   {{"-16k"}, 1024},       {{"-9"}, 1024},        {{"-8", "-2"}, 2048},
        {{"-512"}, 524288}, {{"-1024"}, 1024},      {{"-64k"}, 1024},      {{"-63"}, 1024},
        {{"-5120"}, 1024},
        {{"-32", "-5"}, 32768}, {{"-4", "", "-8"}, 4096}, {{"-x8"}, 1024},
        // only the exact words count: a size option with more after it is no size option
        {{"-2k"}, 1024},    {{"-4", "-2k"}, 4096},  {{"-8", "-16k"}, 8192}, {{"-4", "-3"}, 4096},
        {{"-2", "-64"}, 65536}, {{"-02"}, 1024},     {{"-160"}, 1024},      {{"-32k"}, 1024},
    };
    const Bytes bytes = "\x01\x02";
    for (const auto& c : cases) {
        std::string what;
        // The quotes make an empty option visible in a failure message.
        for (const auto& o : c.options) what += "'" + o + "' ";
        for (const auto& f : kFormats) {
            Workspace ws;
            ws.write("prog.s", byte_source(bytes));
            std::vector<std::string> args = {"prog.s"};
            // Leaves out the empty option of the default format, which as an argument would hide
            // the size options after it.
            if (*f.option) args.push_back(f.option);
            args.insert(args.end(), c.options.begin(), c.options.end());
            const Result r = ws.run(args);
            const std::string writer = too_large(f.option, 2, c.rom) ? kRomError : "";
            EXPECT_EQ(r.console, ok_console({.lines = lines_of(byte_source(bytes)), .bytes = 2, .writer = writer}))
                << what << f.option;
            EXPECT_EQ(r.status, writer.empty() ? 0 : 202) << what << f.option;
            const std::string image = ws.read(f.default_name);
            EXPECT_EQ(image, image_file(f.format, bytes, c.rom)) << what << f.option;
            if (f.format == Format::Bin) {
                // Checks the length without the help of image_file. For -0 the ROM size is 0 and
                // the file is just the two bytes of the image.
                EXPECT_EQ(image.size(), std::max<std::size_t>(c.rom, 2)) << what;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Failed runs and failed files

TEST(ImageFailures, NoFileAfterAnErrorAndOldImageKept) {
    // One error shows up while the source is read, the other only when the names are resolved at
    // the end; neither may leave an image behind.
    const std::string sources[] = {
        crlf({"  .BYTE 1", "  FOO 2"}),             // reading pass
        crlf({"  .BYTE 1", "  .DOUBLE NOWHERE+1"}),  // closing phase
    };
    for (const auto& source : sources) {
        for (const auto& f : kFormats) {
            Workspace ws;
            ws.write("prog.s", source);
            // The first run must find no earlier output, since only then does the file list prove
            // that none was created. The old files are put there afterwards for the second half.
            const Result fresh = run_format(ws, f.option);
            EXPECT_EQ(fresh.status, 1) << f.option;
            EXPECT_EQ(fresh.console.substr(fresh.console.size() - kSorry.size()), kSorry);
            EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << f.option << source;

            ws.write(f.default_name, "old image\r\n");
            ws.write("named.out", "old named\r\n");
            // Only the files count in these two runs: one aims at the default name, the other at a
            // given name, and both targets already exist.
            run_format(ws, f.option);
            run_format(ws, f.option, {"named.out"});
            EXPECT_EQ(ws.read(f.default_name), "old image\r\n") << f.option;
            EXPECT_EQ(ws.read("named.out"), "old named\r\n") << f.option;
            std::vector<std::string> expected = {f.default_name, "named.out", "prog.s"};
            std::sort(expected.begin(), expected.end());
            // Also shows that the failed runs left no additional file beside the old ones.
            EXPECT_EQ(ws.files(), expected) << f.option;
        }
    }
}

// A file that cannot be created stops the run with the system's error number
// as its exit status; the message names the file, the system's text and the
// number, and the summary is not written.
TEST(ImageFailures, UnwritableImageStopsWithTheSystemsErrorNumber) {
    struct Case {
        const char* out;
        int error;
    };
    // The first path lies in a directory that does not exist, the second is itself a directory.
    // The two give different error numbers, so a fixed exit status could not pass.
    const Case cases[] = {{"nodir/out.img", ENOENT}, {"adir", EISDIR}};
    const std::string source = byte_source(kFive);
    for (const auto& f : kFormats) {
        for (const Case& c : cases) {
            Workspace ws;
            ws.write("prog.s", source);
            std::filesystem::create_directory(ws.path("adir"));
            const Result r = run_format(ws, f.option, {c.out});
            EXPECT_EQ(r.status, c.error) << f.option << " " << c.out;
            // The expected text has the console up to the closing phase and then the error line,
            // with no summary between them. The system's text comes from strerror, so the test
            // does not depend on its wording.
            EXPECT_EQ(r.console, closing_console({.lines = lines_of(source)}) + "Error : cannot create file \"" +
                                     c.out + "\" : " + std::strerror(c.error) + " (error " +
                                     std::to_string(c.error) + ")\n")
                << f.option << " " << c.out;
        }
    }
}

}  // namespace
}  // namespace velmot::e2e
