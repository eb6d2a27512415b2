// End-to-end tests of the images for real boards: one file per ROM chip
// (-lanes), the fill byte (-fill), 8- and 16-bit words (-w8, -w16), the C
// array (-carray), the large ROM sizes, and the options' errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

using Bytes = std::string;  // image bytes, one char each

// Counts line feeds, so CR LF counts as one line end; a last line without a line feed would not be
// counted.
int line_count(const std::string& source) { return static_cast<int>(std::count(source.begin(), source.end(), '\n')); }

// Every n-th byte from byte k on: what ROM chip k of n holds.
Bytes lane(const Bytes& bytes, std::size_t k, std::size_t n) {
    // With n = 4, eleven bytes give lanes of 3, 3, 3 and 2 bytes. A k past the last byte gives an
    // empty lane. n must not be 0, or the loop would never advance.
    Bytes out;
    for (std::size_t at = k; at < bytes.size(); at += n) out += bytes[at];
    return out;
}

// The image bytes, then `fill` up to `rom` bytes.
Bytes rom_of(Bytes bytes, std::size_t rom, char fill) {
    // The test keeps the unsigned difference from wrapping round: an image larger than `rom` comes
    // back whole, and with `rom` 0 nothing is added.
    if (bytes.size() < rom) bytes.append(rom - bytes.size(), fill);
    return bytes;
}

// The words of `unit` bytes of an image, the byte of the higher address
// first, the last word completed with `fill`; then fill words up to `depth`.
std::vector<std::string> words_of(Bytes bytes, std::size_t unit, std::size_t depth, char fill) {
    while (bytes.size() % unit) bytes += fill;
    std::vector<std::string> words;
    // The length is a multiple of `unit` by now, so bytes[i + j] below stays within the image.
    for (std::size_t i = 0; i < bytes.size(); i += unit) {
        std::string w;
        // Testing j before it is decremented lets an unsigned index run down to 0 and stop. 12 34
        // 56 with unit 2 and fill 00 gives the words 3412 and 0056.
        for (std::size_t j = unit; j-- > 0;) w += hex2(static_cast<unsigned char>(bytes[i + j]));
        words.push_back(w);
    }
    while (words.size() < depth) words.push_back(std::string(2 * unit, ' '));
    // The blanks are only placeholders for words beyond the image. Image words begin with a hex
    // digit, so the first character tells the two apart.
    for (auto& w : words)
        if (w[0] == ' ') {
            w.clear();
            for (std::size_t j = 0; j < unit; ++j) w += hex2(static_cast<unsigned char>(fill));
        }
    // `depth` is a minimum: an image with more words keeps them all, and an empty image with depth
    // 0 gives no words.
    return words;
}

// `bits` must be a multiple of 8. A `rom` of 0 leaves just the words of the image; 1024 bytes at
// 32 bits give at least 256 lines.
std::string hex_text_of(const Bytes& bytes, std::size_t rom, int bits, char fill) {
    std::string out;
    for (const auto& w : words_of(bytes, bits / 8, rom / (bits / 8), fill)) out += w + "\r\n";
    return out;
}

// `rom` is in bytes, DEPTH in words: 1024 bytes at 16 bits make a depth of 512. The depth is at
// least 1, so an empty image with `rom` 0 still gets one fill word. An image above the ROM size
// raises DEPTH, as it is taken from the words really listed.
std::string mif_of(const Bytes& bytes, std::size_t rom, int bits, char fill) {
    const std::size_t unit = bits / 8;
    const std::vector<std::string> words = words_of(bytes, unit, std::max<std::size_t>(rom / unit, 1), fill);
    std::string out = "-- Program Source : prog.s\r\n\r\nWIDTH=" + std::to_string(bits) +
                      ";\r\nDEPTH=" + std::to_string(words.size()) +
                      ";\r\n\r\nADDRESS_RADIX=UNS;\r\nDATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n";
    // The address column counts words, not bytes, whatever the width.
    long n = 0;
    for (const auto& w : words) out += col6(n++) + " : " + w + " ;\r\n";
    return out + "END;\r\n";
}

// Intel HEX of 32-byte records, the last completed with `fill` (the image
// here stays below 64 kbytes).
std::string ihex_of(Bytes bytes, char fill) {
    while (bytes.size() % 32) bytes += fill;
    std::string out;
    // The loop writes whole records only, so the completion to a multiple of 32 has to come first:
    // 13 bytes become one record, 1024 bytes become 32.
    for (std::size_t a = 0; a < bytes.size(); a += 32) {
        // The checksum covers the length 20 and both address bytes too. The record type 00 adds
        // nothing, so it is left out of the sum.
        unsigned sum = 0x20 + static_cast<unsigned>(a >> 8) + static_cast<unsigned>(a & 0xFF);
        // The second hex2 gets the whole address and must write its low byte alone: at a = 0x120
        // the address field is 0120.
        out += ":20" + hex2(static_cast<unsigned>(a >> 8)) + hex2(static_cast<unsigned>(a)) + "00";
        for (std::size_t i = a; i < a + 32; ++i) {
            out += hex2(static_cast<unsigned char>(bytes[i]));
            sum += static_cast<unsigned char>(bytes[i]);
        }
        // The two's complement makes all bytes of the record add up to 0 modulo 256. When the low
        // byte of the sum is 0 the argument is 0x100, which must come out as 00.
        out += hex2(0x100 - (sum & 0xFF)) + "\r\n";
    }
    return out + ":00000001FF\r\n";
}

// Takes 32-bit words only. The depth of at least 1 also guarantees a last word to carry the
// semicolon that closes the vector; the others end with a comma.
std::string coe_of(const Bytes& bytes, std::size_t rom, char fill) {
    std::string out = "memory_initialization_radix=16;\r\nmemory_initialization_vector=\r\n";
    const std::vector<std::string> words = words_of(bytes, 4, std::max<std::size_t>(rom / 4, 1), fill);
    for (std::size_t i = 0; i < words.size(); ++i) out += words[i] + (i + 1 < words.size() ? ",\r\n" : ";\r\n");
    return out;
}

// Needs at least one byte: an empty image has a form of its own, which the CArray test spells out.
// The last byte has a comma after it as well, and the size is written in decimal.
std::string c_array_of(const Bytes& bytes, const std::string& name) {
    std::string guard;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF. Only the guard is in capitals; the array keeps the name as given.
    for (char c : name) guard += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string out = "#ifndef " + guard + "_H\r\n#define " + guard + "_H\r\nconst unsigned char " + name + "[] = {\r\n";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out += (i % 16 == 0 ? "    0x" : " 0x") + hex2(static_cast<unsigned char>(bytes[i])) + ",";
        // A row ends after 16 bytes or after the last byte. One condition for both keeps a length
        // that is a multiple of 16 from getting an empty line.
        if (i % 16 == 15 || i + 1 == bytes.size()) out += "\r\n";
    }
    return out + "};\r\nconst unsigned int " + name + "_size = " + std::to_string(bytes.size()) + ";\r\n#endif\r\n";
}

// Works on its own copy, so callers can list expected files in any convenient order and still
// compare them with ws.files(), which the tests expect in sorted order.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Eleven bytes: lanes of unequal length for two and for four chips.
const Bytes kEleven = "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A";

// One output format together with its default file name, split so that the lane number fits before
// the extension: "code", 1 and ".bin" give code_1.bin.
struct FormatRow {
    const char* option;  // empty for the default hex text
    const char* base;    // the default name before its extension
    const char* ext;
    Format format;
    // The default name of lane k.
    std::string lane_name(std::size_t k) const { return std::string(base).append("_").append(std::to_string(k)).append(ext); }
};
// The first row has no option. Loops over this table must test for the empty string before they
// add an argument, or the program would be given an empty one.
const FormatRow kFormats[] = {{"", "boot_rom", ".txt", Format::Hex},
                              {"-mif", "bootcode", ".mif", Format::Mif},
                              {"-bin", "code", ".bin", Format::Bin},
                              {"-ihex", "image", ".hex", Format::Ihex}};

// ---------------------------------------------------------------------------
// Byte lanes

TEST(ByteLanes, LaneKHoldsTheBytesAtAddressesKModN) {
    const std::string source = byte_source(kEleven);
    for (const std::size_t n : {2u, 4u}) {
        // 1024 is the ROM size when no size option is given; 0 stands for a run with -0, where the
        // files end with the image.
        for (const std::size_t rom : {1024u, 0u}) {
            for (const FormatRow& f : kFormats) {
                Workspace ws;
                ws.write("prog.s", source);
                std::vector<std::string> args = {"prog.s", "-lanes", std::to_string(n)};
                if (*f.option) args.push_back(f.option);
                if (rom == 0) args.push_back("-0");
                const Result r = ws.run(args);
                const std::string what = std::string(f.option) + " -lanes " + std::to_string(n) + " rom " +
                                         std::to_string(rom);
                EXPECT_EQ(r.status, 0) << what << r.errors;
                // The console counts the whole image, 11 bytes, however many lanes it is split
                // into.
                EXPECT_EQ(r.console, ok_console({.lines = line_count(source), .bytes = 11})) << what;
                std::vector<std::string> files = {"prog.s"};
                for (std::size_t k = 0; k < n; ++k) {
                    const std::string name = f.lane_name(k);
                    files.push_back(name);
                    // Each chip has its share of the ROM: 1024 bytes on four chips are 256 each,
                    // so lane 3 with its two bytes needs more filling than the others. With -0 the
                    // share is 0 and each lane keeps its own length.
                    EXPECT_EQ(ws.read(name), image_file(f.format, lane(kEleven, k, n), rom / n)) << what << " " << name;
                }
                // Comparing the complete directory also shows that no unsplit image, such as
                // boot_rom.txt, is written beside the lanes.
                EXPECT_EQ(ws.files(), sorted(files)) << what;
            }
        }
    }
}

TEST(ByteLanes, LaneNames) {
    struct Case {
        std::vector<std::string> args;  // after prog.s
        std::vector<std::string> lanes;
    };
    // The number goes before the last extension, so a.b.hex gives a.b_0.hex, and at the end of a
    // name without one. These runs check names only; the test above checks contents for four
    // formats.
    const Case cases[] = {
        {{"-bin", "-lanes", "4"}, {"code_0.bin", "code_1.bin", "code_2.bin", "code_3.bin"}},
        {{"rom", "-bin", "-lanes", "2"}, {"rom_0", "rom_1"}},
        {{"a.b.hex", "-ihex", "-lanes", "2"}, {"a.b_0.hex", "a.b_1.hex"}},
        {{".rom", "-lanes", "2"}, {".rom_0", ".rom_1"}},  // a leading dot starts no extension
        {{"-lanes", "4", "-mif", "-lanes", "2"}, {"bootcode_0.mif", "bootcode_1.mif"}},  // the last counts
        {{"-srec", "-lanes", "2"}, {"image_0.srec", "image_1.srec"}},
        {{"-coe", "-lanes", "2"}, {"bootcode_0.coe", "bootcode_1.coe"}},
        {{"-carray", "-lanes", "2"}, {"image_0.h", "image_1.h"}},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", byte_source(kEleven));
        std::vector<std::string> args = {"prog.s"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 0) << c.lanes[0] << r.errors;
        std::vector<std::string> files = c.lanes;
        files.push_back("prog.s");
        EXPECT_EQ(ws.files(), sorted(files)) << c.lanes[0];
    }
}

// The lanes take part in the collision check and are written together with
// the other outputs: nothing is written when one of them cannot be.
TEST(ByteLanes, WrittenTogetherWithTheOtherOutputsOrNotAtAll) {
    const std::string source = byte_source(kEleven);
    {
        Workspace ws;
        ws.write("prog_1.s", source);
        // The image name prog.s stands for the lanes prog_0.s and prog_1.s, and the second of them
        // is the source. Comparing the unsplit name alone would miss this.
        const Result r = ws.run({"prog_1.s", "prog.s", "-lanes", "2", "-list"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.console, closing_console({.lines = line_count(source)}) +
                                 "Error : image file \"prog_1.s\" is also the source file \"prog_1.s\"\n" + kSorry);
        // Neither the harmless lane prog_0.s nor the listing may be left behind, and the source
        // must keep its text.
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog_1.s"});
        EXPECT_EQ(ws.read("prog_1.s"), source);
    }
    {
        Workspace ws;
        ws.write("prog.s", source);
        ws.write("code_0.bin", "old\r\n");
        // A directory with the name of lane 1 makes creating that file fail, while lane 0 could be
        // written without trouble.
        std::filesystem::create_directory(ws.path("code_1.bin"));
        const Result r = ws.run({"prog.s", "-bin", "-lanes", "2", "-list", "-sym"});
        // The exit status of a failed file operation is the system's error number itself.
        EXPECT_EQ(r.status, EISDIR);
        EXPECT_EQ(r.console, closing_console({.lines = line_count(source)}) +
                                 "Error : cannot create file \"code_1.bin\" : " + std::strerror(EISDIR) + " (error " +
                                 std::to_string(EISDIR) + ")\n");
        // Lane 0 comes before the failing one, so its old text shows that no output replaces a
        // file before all of them can be created.
        EXPECT_EQ(ws.read("code_0.bin"), "old\r\n");
        EXPECT_EQ(ws.files(), (std::vector<std::string>{"code_0.bin", "code_1.bin", "prog.s"}));
    }
}

// The most outputs a run writes, all at once: four lane files, the
// listing, the symbol file and the make rule.
TEST(ByteLanes, EveryOutputAtOnce) {
    const std::string source = crlf({"        .BYTE 1,2,3,4,5,6,7,8"});
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-bin", "-0", "-lanes", "4", "-list", "-sym", "-MD"});
    EXPECT_EQ(r.status, 0) << r.console;
    // The make rule is named after the unsplit image, code.bin, although no file of that name is
    // written.
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"code.bin.d", "code_0.bin", "code_1.bin", "code_2.bin",
                                                    "code_3.bin", "prog.s", "prog.s.LST", "prog.s.SYM"}));
    // Eight bytes on four chips give two each: chip 0 holds 1 and 5, chip 3 holds 4 and 8. The
    // braces make a string of two characters, not a repeated one.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ws.read("code_" + std::to_string(k) + ".bin"), (std::string{char(1 + k), char(5 + k)})) << k;
}

// An image larger than the ROM: the message once, every lane file with all
// of its bytes, status 202.
TEST(ByteLanes, ImageLargerThanTheRomIsReportedOnce) {
    Bytes bytes;
    // 1025 bytes are one more than the default ROM. Steps of 7 give 256 different values before
    // they repeat, so a shifted or swapped byte shows up.
    for (int i = 0; i < 1025; ++i) bytes += static_cast<char>(i * 7);
    const std::string source = byte_source(bytes);
    for (const FormatRow& f : kFormats) {
        Workspace ws;
        ws.write("prog.s", source);
        std::vector<std::string> args = {"prog.s", "-lanes", "2"};
        if (*f.option) args.push_back(f.option);
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 202) << f.option;
        EXPECT_EQ(r.console, ok_console({.lines = line_count(source), .bytes = 1025, .writer = kRomError})) << f.option;
        // The lanes have 513 and 512 bytes for chips of 512: lane 0 is one byte too long and must
        // not be cut, lane 1 fits exactly.
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_EQ(ws.read(f.lane_name(k)),
                      image_file(f.format, lane(bytes, k, 2), 512))
                << f.option << " lane " << k;
    }
}

// ---------------------------------------------------------------------------
// The fill byte

// 12 34 56, a gap to 8, 78, a gap to 12 with a fill byte of its own (EE), 9A.
const std::string kGapSource = crlf({"        .BYTE X'12,X'34,X'56", "        .ALIGN 8", "        .BYTE X'78",
                                     "        .ALIGN 4,X'EE", "        .BYTE X'9A"});

// `fill` stands at addresses 3 to 7 only. The gap at 9 to 11 keeps EE whatever -fill says, and 9A
// at address 12 makes 13 bytes in all.
Bytes gap_image(char fill) { return Bytes("\x12\x34\x56") + Bytes(5, fill) + "\x78\xEE\xEE\xEE\x9A"; }

TEST(FillByte, UnusedRomAndGapsInEveryFormat) {
    struct Case {
        std::vector<std::string> options;
        const char* file;
        std::string expected;
    };
    const char f = '\xA5';
    const Bytes image = gap_image(f);
    // The expected texts come from the helpers above, with `rom` 0 where -0 is given. Intel HEX
    // needs the fill byte twice: up to the ROM size, and to complete the last record, which
    // matters with -0, where 13 bytes grow to 32.
    const Case cases[] = {
        {{"-fill", "A5"}, "boot_rom.txt", hex_text_of(image, 1024, 32, f)},
        {{"-fill", "a5", "-mif"}, "bootcode.mif", mif_of(image, 1024, 32, f)},
        {{"-fill", "A5", "-bin"}, "code.bin", rom_of(image, 1024, f)},
        {{"-fill", "A5", "-bin", "-0"}, "code.bin", image},
        {{"-fill", "A5", "-ihex"}, "image.hex", ihex_of(rom_of(image, 1024, f), f)},
        {{"-fill", "A5", "-ihex", "-0"}, "image.hex", ihex_of(image, f)},
        {{"-fill", "A5", "-coe", "-0"}, "bootcode.coe", coe_of(image, 0, f)},
        {{"-fill", "A5", "-coe"}, "bootcode.coe", coe_of(image, 1024, f)},
        {{"-fill", "A5", "-carray", "-0"}, "image.h", c_array_of(image, "image")},
        {{"-fill", "FF", "-fill", "A5", "-carray", "-1"}, "image.h", c_array_of(rom_of(image, 1024, f), "image")},
        // 00 for the binary formats, FF for the text formats: no longer the Part's filler
        {{"-fill", "00", "-bin", "-0"}, "code.bin", gap_image('\0')},
        {{"-fill", "FF", "-0"}, "boot_rom.txt", hex_text_of(gap_image('\xFF'), 0, 32, '\xFF')},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", kGapSource);
        std::vector<std::string> args = {"prog.s"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 0) << c.file << r.errors;
        // The count is 13 for every ROM size: bytes in the gaps count, the filling after the image
        // does not.
        EXPECT_EQ(r.console, ok_console({.lines = 5, .bytes = 13})) << c.file;
        EXPECT_EQ(ws.read(c.file), c.expected) << c.file << " " << c.options.back();
    }
}

// The S-records of a filled ROM: the data records hold the fill byte.
TEST(FillByte, SRecordsHoldTheFillByte) {
    Workspace ws;
    ws.write("prog.s", kGapSource);
    ASSERT_EQ(ws.run({"prog.s", "-srec", "-0", "-fill", "5A"}).status, 0);
    // S0 with "prog.s", one S1 record of the 13 bytes, S9.
    const Bytes image = gap_image('\x5A');
    // The count byte covers 13 data bytes, two address bytes and the checksum: 16, the 10 in S110.
    // It belongs to the sum; the address 0000 adds nothing.
    unsigned sum = 13 + 3;
    std::string s1 = "S110" + std::string("0000");
    for (unsigned char b : image) {
        s1 += hex2(b);
        sum += b;
    }
    // S-records use the ones' complement: these bytes add up to 0x64A, and inverting the low byte
    // 4A gives B5.
    s1 += hex2(~sum & 0xFF);
    const std::string text = ws.read("image.srec");
    // The line end before S1 and S9 right after it show that the image is a single data record.
    // The text of S0 is not compared.
    EXPECT_NE(text.find("\r\n" + s1 + "\r\nS9030000FC\r\n"), std::string::npos) << text;
}

// ---------------------------------------------------------------------------
// Word widths

TEST(WordWidth, HexTextAndMifOf8And16Bits) {
    struct Case {
        std::vector<std::string> options;
        const char* file;
        std::string expected;
    };
    // Three bytes leave the last 16-bit word half empty, so the fill byte shows in its upper half:
    // 0056, or FF56 with -fill FF.
    const Bytes image = "\x12\x34\x56";
    // The image is split before words are formed: with two lanes, lane 0 holds 12 56, which is the
    // word 5612 at 16 bits, and its 512 bytes make a depth of 256.
    const Case cases[] = {
        {{"-w8", "-0"}, "boot_rom.txt", crlf({"12", "34", "56"})},
        {{"-w16", "-0"}, "boot_rom.txt", crlf({"3412", "0056"})},
        {{"-w16", "-0", "-fill", "FF"}, "boot_rom.txt", crlf({"3412", "FF56"})},
        {{"-w8", "-1"}, "boot_rom.txt", hex_text_of(image, 1024, 8, '\0')},
        {{"-w16", "-2"}, "boot_rom.txt", hex_text_of(image, 2048, 16, '\0')},
        {{"-w16", "-w32"}, "boot_rom.txt", hex_text_of(image, 1024, 32, '\0')},  // the last counts
        {{"-mif", "-w8"}, "bootcode.mif", mif_of(image, 1024, 8, '\0')},
        {{"-mif", "-w16", "-0"}, "bootcode.mif", mif_of(image, 0, 16, '\0')},
        {{"-mif", "-w16", "-fill", "C3"}, "bootcode.mif", mif_of(image, 1024, 16, '\xC3')},
        // each lane file in the width asked for
        {{"-lanes", "2", "-w8", "-0"}, "boot_rom_0.txt", crlf({"12", "56"})},
        {{"-lanes", "2", "-w8", "-0"}, "boot_rom_1.txt", crlf({"34"})},
        {{"-lanes", "2", "-w16", "-mif", "-1"}, "bootcode_0.mif", mif_of("\x12\x56", 512, 16, '\0')},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", byte_source(image));
        std::vector<std::string> args = {"prog.s"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 0) << c.file << r.errors;
        EXPECT_EQ(ws.read(c.file), c.expected) << c.file << " " << c.options[0] << c.options.back();
    }
}

// ---------------------------------------------------------------------------
// Large ROMs

TEST(LargeRoms, SizeOptionsUpTo512Kbytes) {
    const Bytes image = "\x01\x02\x03";
    for (const int kbytes : {64, 128, 256, 512}) {
        Workspace ws;
        ws.write("prog.s", byte_source(image));
        const Result r = ws.run({"prog.s", "-bin", "-lanes", "4", std::string("-").append(std::to_string(kbytes))});
        EXPECT_EQ(r.status, 0) << kbytes;
        const std::size_t rom = static_cast<std::size_t>(kbytes) * 1024;
        // Three bytes on four chips leave lane 3 empty, so that file is nothing but FF, the filler
        // of -bin when no -fill is given. With -512 each file has 131072 bytes.
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(ws.read(std::string("code_").append(std::to_string(k)).append(".bin")), rom_of(lane(image, k, 4), rom / 4, '\xFF'))
                << kbytes << " lane " << k;
    }
}

// A ROM of 512 kbytes filled with code, one NOP (A2) a byte, and written as
// its four chips.
TEST(LargeRoms, A512KbyteRomFullOfCode) {
    std::string source;
    for (int i = 0; i < 512 * 1024; ++i) source += "NOP\n";
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-512", "-bin", "-lanes", "4"});
    EXPECT_EQ(r.status, 0) << r.console.substr(0, 300);
    EXPECT_EQ(r.console, ok_console({.lines = 512 * 1024, .bytes = 512 * 1024, .opcodes = 512 * 1024}));
    // The plain comparison keeps a failure short: EXPECT_EQ would print two strings of 128 kbytes.
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_TRUE(ws.read(std::string("code_").append(std::to_string(k)).append(".bin")) == Bytes(128 * 1024, '\xA2'))
            << k;
}

// ---------------------------------------------------------------------------
// The C array

TEST(CArray, NamedAfterTheFile) {
    struct Case {
        const char* file;
        const char* name;
    };
    // Characters C does not allow become underscores, runs of them shrink to one and those at the
    // ends go. A leading digit gets rom_ in front, a keyword gets _rom behind, and a name with
    // nothing left becomes image. Capitals stay.
    const Case cases[] = {{"image.h", "image"},         {"rom.v1.h", "rom_v1"},   {"boot-rom.h", "boot_rom"},
                          {"2716.h", "rom_2716"},       {"int.h", "int_rom"},     {"__x--y__.h", "x_y"},
                          {"+++.h", "image"},           {"ROM", "ROM"}};
    const Bytes image = "\x01\x02";
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", byte_source(image));
        const Result r = ws.run({"prog.s", c.file, "-carray", "-0"});
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(ws.read(c.file), c_array_of(image, c.name)) << c.file;
    }
    // The empty image: one byte in the array, as C has no empty ones, and the size 0.
    Workspace ws;
    ws.write("prog.s", "; nothing\r\n");
    ASSERT_EQ(ws.run({"prog.s", "-carray", "-0"}).status, 0);
    // Spelled out here because c_array_of would give an array without elements. The size stays 0
    // although the array holds one byte.
    EXPECT_EQ(ws.read("image.h"),
              crlf({"#ifndef IMAGE_H", "#define IMAGE_H",
                    "/* An empty image: C has no empty arrays, its one byte is the fill byte. */",
                    "const unsigned char image[] = {", "    0xFF,", "};", "const unsigned int image_size = 0;",
                    "#endif"}));
}

// ---------------------------------------------------------------------------
// Options that cannot be used: one error line on standard error, status 1,
// no file written or changed.

TEST(ImageOptionErrors, RefusedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> options;
        std::string error;
    };
    // These endings begin with the quote that closes the option's text, so each case supplies the
    // opening quote and the value.
    const std::string lanes = "': the image is split into 2 or 4 byte lanes\n";
    const std::string fill = "': the fill byte is two hexadecimal digits, such as FF\n";
    const std::string widths = " image has no word width; -w8 and -w16 are for -mif and the default hex text\n";
    // The argument after -lanes is taken as its value even if it looks like an option, as -bin
    // does, while an empty one counts as missing. Fill values need exactly two digits: F and 0FF
    // are both refused.
    const Case cases[] = {
        {{"-lanes", "3"}, "option '-lanes 3" + lanes},
        {{"-lanes", "1"}, "option '-lanes 1" + lanes},
        {{"-lanes", "02"}, "option '-lanes 02" + lanes},
        {{"-lanes", "-bin"}, "option '-lanes -bin" + lanes},
        {{"-lanes"}, "option '-lanes' needs a value: 2 or 4\n"},
        {{"-lanes", "", "-bin"}, "option '-lanes' needs a value: 2 or 4\n"},
        {{"-fill", "G0"}, "option '-fill G0" + fill},
        {{"-fill", "F"}, "option '-fill F" + fill},
        {{"-fill", "0FF"}, "option '-fill 0FF" + fill},
        {{"-fill", "0x"}, "option '-fill 0x" + fill},
        {{"-fill"}, "option '-fill' needs a value: two hexadecimal digits\n"},
        {{"-bin", "-w16"}, "option '-w16': the -bin" + widths},
        {{"-w8", "-ihex"}, "option '-w8': the -ihex" + widths},
        {{"-w16", "-srec"}, "option '-w16': the -srec" + widths},
        {{"-coe", "-w8"}, "option '-w8': the -coe" + widths},
        {{"-carray", "-w16", "-lanes", "2"}, "option '-w16': the -carray" + widths},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", byte_source(kEleven));
        // Old files under names the runs would use show whether a refused run deletes or
        // overwrites anything.
        for (const char* old : {"boot_rom.txt", "code.bin", "code_0.bin", "image.hex"}) ws.write(old, "old\r\n");
        const std::vector<std::string> before = ws.files();
        // With -list a run that went too far would also leave a listing, which the comparison of
        // file names would catch.
        std::vector<std::string> args = {"prog.s", "-list"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_EQ(r.errors, "velmot: error: " + c.error);
        EXPECT_EQ(r.console, kBanner + kSorry) << c.error;
        EXPECT_EQ(ws.files(), before) << c.error;
        // The list of files compares names alone; this catches an image rewritten under its old
        // name.
        EXPECT_EQ(ws.read("code.bin"), "old\r\n") << c.error;
    }
    // -w32 is the default word of every format; the last format option counts.
    for (const std::vector<std::string>& ok : {std::vector<std::string>{"-bin", "-w32"}, {"-w16", "-bin", "-mif"}}) {
        Workspace ws;
        ws.write("prog.s", byte_source(kEleven));
        std::vector<std::string> args = {"prog.s"};
        args.insert(args.end(), ok.begin(), ok.end());
        const Result r = ws.run(args);
        // In the second run -mif replaces -bin, and -w16 is allowed with it. The width therefore
        // has to be checked after all options are read, not when -bin is met.
        EXPECT_EQ(r.status, 0) << ok[0] << ok[1];
        EXPECT_EQ(r.errors, "") << ok[0] << ok[1];
    }
}

}  // namespace
}  // namespace velmot::e2e
