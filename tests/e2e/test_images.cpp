// End-to-end tests of the image files: hex text, MIF, binary and Intel HEX,
// the file names and the size options, run through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

using Bytes = std::string;  // image bytes, one char each

const std::string kRomError = "Error : ROM File not large enough !\n";

std::string hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
    return buf;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

int lines_of(const std::string& source) {
    return static_cast<int>(std::count(source.begin(), source.end(), '\n'));
}

// Console of an error-free run of a source of `lines` lines without
// instructions, labels or constants; `writer` is what the image writer prints.
std::string ok_console(int lines, long bytes, const std::string& writer = "") {
    std::string s = kBanner;
    s.append("       lines processed.");
    for (int n = 1000; n <= lines; n += 1000) s.append("\r").append(col6(n));
    s.append("\r").append(col6(lines)).append("\n");
    s.append("     0 Destination-Labels\n     0 times Branch-folding.\n     0 Source-Labels.\n");
    s.append(writer);
    s.append(" ").append(std::to_string(bytes)).append(" bytes , 0 opcodes , 0 consts.\n");
    return s;
}

std::string ok_console(const std::string& source, long bytes, const std::string& writer = "") {
    return ok_console(lines_of(source), bytes, writer);
}

// A source whose .BYTE directives give exactly these bytes.
std::string byte_source(const Bytes& bytes) {
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        s += "        .BYTE ";
        for (std::size_t j = i; j < bytes.size() && j < i + 8; ++j) {
            if (j > i) s += ",";
            s += "X'" + hex2(static_cast<unsigned char>(bytes[j]));
        }
        s += "\r\n";
    }
    return s;
}

// The words of an image: four bytes each, the last one completed with zero
// bytes, as eight digits of the little-endian 32-bit word.
std::vector<std::string> words_of(const Bytes& bytes) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::string w;
        for (std::size_t j = i; j < i + 4; ++j)
            w = hex2(j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0u) + w;
        words.push_back(w);
    }
    return words;
}

std::string text_file(const Bytes& bytes, int depth) {
    std::string s;
    int n = 0;
    for (const auto& w : words_of(bytes)) {
        s += w + "\r\n";
        ++n;
    }
    return n < depth ? s + zero_words(depth - n) : s;
}

// The MIF of a ROM of `rom_depth` words: DEPTH counts every word written, the
// image's words when they are more than the ROM's, and at least one.
std::string mif_file(const std::string& source_arg, const Bytes& bytes, int rom_depth) {
    const int depth = std::max({rom_depth, static_cast<int>(words_of(bytes).size()), 1});
    std::string s = "-- Program Source : " + source_arg + "\r\n\r\nWIDTH=32;\r\nDEPTH=" + std::to_string(depth) +
                    ";\r\n\r\nADDRESS_RADIX=UNS;\r\nDATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n";
    int n = 0;
    for (const auto& w : words_of(bytes)) s += col6(n++) + " : " + w + " ;\r\n";
    for (; n < depth; ++n) s += col6(n) + " : 00000000 ;\r\n";
    return s + "END;\r\n";
}

Bytes bin_file(const Bytes& bytes, std::size_t rom) {
    Bytes b = bytes;
    if (b.size() < rom) b.append(rom - b.size(), '\xFF');
    return b;
}

std::string ihex_record(unsigned address, const Bytes& data32) {
    unsigned sum = 0x20 + (address >> 8 & 0xFF) + (address & 0xFF);
    std::string s = ":20" + hex2(address >> 8) + hex2(address) + "00";
    for (unsigned char c : data32) {
        s += hex2(c);
        sum += c;
    }
    return s + hex2(0x100 - (sum & 0xFF)) + "\r\n";
}

// Intel HEX file: 32-byte records, 0xFF fill to a whole record and to the ROM
// size; an extended linear address record starts every further 64k block.
std::string ihex_file(const Bytes& bytes, std::size_t rom) {
    Bytes b = bytes;
    if (b.size() % 32) b.append(32 - b.size() % 32, '\xFF');
    if (b.size() < rom) b.append(rom - b.size(), '\xFF');
    std::string s;
    for (std::size_t a = 0; a < b.size(); a += 32) {
        if (a > 0 && a % 0x10000 == 0) {
            const unsigned hi = static_cast<unsigned>(a >> 16);
            s += ":02000004" + hex2(hi >> 8) + hex2(hi) + hex2(0x100 - ((6 + (hi >> 8) + hi) & 0xFF));
            s += "\r\n";
        }
        s += ihex_record(static_cast<unsigned>(a & 0xFFFF), b.substr(a, 32));
    }
    return s + ":00000001FF\r\n";
}

struct Format {
    const char* option;  // empty for the default hex text
    const char* default_name;
};
const Format kFormats[] = {{"", "boot_rom.txt"}, {"-mif", "bootcode.mif"}, {"-bin", "code.bin"}, {"-ihex", "image.hex"}};

// The expected file of `bytes` in the format of `option` for a ROM of `rom` bytes.
std::string image_file(const std::string& option, const Bytes& bytes, std::size_t rom,
                       const std::string& source_arg = "prog.s") {
    if (option == "-mif") return mif_file(source_arg, bytes, static_cast<int>(rom / 4));
    if (option == "-bin") return bin_file(bytes, rom);
    if (option == "-ihex") return ihex_file(bytes, rom);
    return text_file(bytes, static_cast<int>(rom / 4));
}

// Whether the writer of `option` reports a ROM too small for `size` bytes.
bool too_large(const std::string& option, std::size_t size, std::size_t rom) {
    if (option == "-bin") return size > rom;
    if (option == "-ihex") return rom > 0 && (size + 31) / 32 * 32 > rom;
    return (size + 3) / 4 > rom / 4;
}

Result run_format(const Workspace& ws, const std::string& option, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"prog.s"};
    if (!option.empty()) args.push_back(option);
    args.insert(args.end(), extra.begin(), extra.end());
    return ws.run(args);
}

const Bytes kFive = "\x12\x34\x56\x78\x9A";

// ---------------------------------------------------------------------------

TEST(ImageFormats, FiveBytesInEveryFormat) {
    const std::string source = byte_source(kFive);
    for (const auto& f : kFormats) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = run_format(ws, f.option);
        EXPECT_EQ(r.console, ok_console(source, 5)) << f.option;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(ws.files(), (std::vector<std::string>{f.default_name, "prog.s"})) << f.option;
        EXPECT_EQ(ws.read(f.default_name), image_file(f.option, kFive, 1024)) << f.option;
    }
}

TEST(ImageFormats, FiveBytesLiteralLines) {
    Workspace ws;
    ws.write("prog.s", byte_source(kFive));
    ws.run({"prog.s"});
    EXPECT_EQ(ws.read("boot_rom.txt"), "78563412\r\n0000009A\r\n" + zero_words(254));
    ws.run({"prog.s", "-mif"});
    const std::string mif = ws.read("bootcode.mif");
    const std::string head =
        "-- Program Source : prog.s\r\n\r\nWIDTH=32;\r\nDEPTH=256;\r\n\r\nADDRESS_RADIX=UNS;\r\n"
        "DATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n     0 : 78563412 ;\r\n     1 : 0000009A ;\r\n"
        "     2 : 00000000 ;\r\n";
    const std::string tail = "   255 : 00000000 ;\r\nEND;\r\n";
    EXPECT_EQ(mif.substr(0, head.size()), head);
    ASSERT_GT(mif.size(), tail.size());
    EXPECT_EQ(mif.substr(mif.size() - tail.size()), tail);
    EXPECT_EQ(mif.size(), head.size() - 3 * 21 + 256 * 21 + 6);
    ws.run({"prog.s", "-bin"});
    EXPECT_EQ(ws.read("code.bin"), kFive + std::string(1019, '\xFF'));
    ws.write("prog.s", byte_source("\x12\x34\x56"));
    ws.run({"prog.s", "-ihex", "-0"});
    EXPECT_EQ(ws.read("image.hex"), ":20000000123456" + std::string(58, 'F') + "61\r\n:00000001FF\r\n");
}

TEST(ImageFormats, MifHeaderNamesSourceAsTyped) {
    Workspace ws;
    ws.write("prog.s", byte_source(kFive));
    ws.run({"./prog.s", "-mif", "-2"});
    EXPECT_EQ(ws.read("bootcode.mif"), mif_file("./prog.s", kFive, 512));
}

TEST(ImageFormats, SizeZero) {
    for (const auto& f : kFormats) {
        for (const Bytes& bytes : {Bytes(), kFive}) {
            const std::string source = byte_source(bytes);
            Workspace ws;
            ws.write("prog.s", source);
            const Result r = run_format(ws, f.option, {"-0"});
            const bool message = !bytes.empty() && std::string(f.option) != "-ihex";
            EXPECT_EQ(r.console, ok_console(source, static_cast<long>(bytes.size()), message ? kRomError : ""))
                << f.option << " " << bytes.size();
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(ws.read(f.default_name), image_file(f.option, bytes, 0)) << f.option << " " << bytes.size();
        }
    }
}

TEST(ImageFormats, ExactRomSizeAndOneByteMore) {
    std::string text;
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
            EXPECT_EQ(r.console, ok_console(source, static_cast<long>(bytes.size()), one_more ? kRomError : ""))
                << f.option << " " << bytes.size();
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(ws.read(f.default_name), image_file(f.option, bytes, 1024)) << f.option << " " << bytes.size();
        }
    }
    Workspace ws;
    ws.write("prog.s", over);
    ws.run({"prog.s"});
    EXPECT_EQ(ws.read("boot_rom.txt"), text_file(text, 256) + "0000007F\r\n");
}

TEST(ImageFormats, AlignmentGapsAreFilled) {
    struct Case {
        std::string source;
        Bytes text_bytes;  // gap as zero bytes
    };
    const Case cases[] = {
        {crlf({"  .BYTE 1", "  .ALIGN 6", "  .BYTE 2"}), Bytes("\x01\0\0\0\0\0\x02", 7)},
        {crlf({"  .BYTE 1", "  .ALIGN 4"}), Bytes("\x01\0\0\0", 4)},
        {crlf({"  .ASCII \"ab\"", "  .align 32", "  .ascii \"c\"", "  .ALIGN 2", "  .ascii \"d\""}),
         Bytes("ab") + Bytes(30, '\0') + Bytes("c\0d", 3)},
    };
    for (const auto& c : cases) {
        for (const auto& f : kFormats) {
            Bytes bytes = c.text_bytes;
            const bool ff = std::string(f.option) == "-bin" || std::string(f.option) == "-ihex";
            if (ff) {
                // Only the gaps change: the data bytes here are never zero.
                for (auto& b : bytes)
                    if (b == '\0') b = '\xFF';
            }
            Workspace ws;
            ws.write("prog.s", c.source);
            const Result r = run_format(ws, f.option);
            EXPECT_EQ(r.console, ok_console(c.source, static_cast<long>(bytes.size()))) << f.option << c.source;
            EXPECT_EQ(ws.read(f.default_name), image_file(f.option, bytes, 1024)) << f.option << c.source;
        }
    }
}

TEST(ImageFormats, EmptyProgram) {
    const std::string source = "; nothing but a comment\r\n\r\n";
    for (const auto& f : kFormats) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = run_format(ws, f.option);
        EXPECT_EQ(r.console, ok_console(source, 0)) << f.option;
        EXPECT_EQ(ws.read(f.default_name), image_file(f.option, "", 1024)) << f.option;
    }
    Workspace ws;
    ws.write("prog.s", source);
    ws.run({"prog.s", "-ihex"});
    const std::string hex = ws.read("image.hex");
    const std::string ff(64, 'F');
    EXPECT_EQ(hex.substr(0, 77), ":20000000" + ff + "00\r\n");
    EXPECT_EQ(hex.substr(77, 77), ":20002000" + ff + "E0\r\n");
    EXPECT_EQ(hex.substr(hex.size() - 90), ":2003E000" + ff + "1D\r\n:00000001FF\r\n");
    EXPECT_EQ(hex.size(), 32u * 77 + 13);
    ws.run({"prog.s", "-ihex", "-0"});
    EXPECT_EQ(ws.read("image.hex"), ":00000001FF\r\n");
}

TEST(ImageFormats, IntelHexBeyond64k) {
    const std::string source = crlf({"  .BYTE X'11", "  .ALIGN 65536", "  .BYTE X'22,X'33"});
    Bytes bytes(1, '\x11');
    bytes.append(65535, '\xFF').append("\x22\x33");
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-ihex", "-0"});
    EXPECT_EQ(r.console, ok_console(source, 65538));
    const std::string hex = ws.read("image.hex");
    EXPECT_EQ(hex, ihex_file(bytes, 0));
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
    const Case cases[] = {
        {".ASCII \"AB\"", "AB", 1},
        {".ascii \"a;b\" ; comment", "a;b", 1},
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
    };
    for (const auto& c : cases) {
        const std::string source = c.line + "\r\n";
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.console, ok_console(c.lines, static_cast<long>(c.bytes.size()))) << c.line;
        EXPECT_EQ(ws.read("code.bin"), bin_file(c.bytes, 1024)) << c.line;
    }
}

// ---------------------------------------------------------------------------
// File names and options

TEST(ImageOptions, NamesAndFormats) {
    struct Case {
        std::vector<std::string> args;
        const char* file;
        const char* format;
    };
    const Case cases[] = {
        {{"prog.s"}, "boot_rom.txt", ""},
        {{"prog.s", "-mif", "-bin", "out.img"}, "out.img", "-bin"},
        {{"prog.s", "out.img", "-bin", "-mif"}, "out.img", "-mif"},
        {{"prog.s", "a.txt", "b.txt"}, "b.txt", ""},
        {{"prog.s", "-ihex", "-bin", "-ihex"}, "image.hex", "-ihex"},
        {{"prog.s", "-BIN", "-Mif", "-list2"}, "boot_rom.txt", ""},
        {{"prog.s", "", "-bin", "x.img"}, "boot_rom.txt", ""},
        {{"prog.s", "-mif", "", "x.img"}, "bootcode.mif", "-mif"},
        {{"prog.s", "-bin", "+x"}, "+x", "-bin"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", byte_source(kFive));
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(r.console, ok_console(byte_source(kFive), 5)) << c.file;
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
    const Case cases[] = {
        {{"-0"}, 0},        {{"-1"}, 1024},         {{"-2"}, 2048},        {{"-4"}, 4096},
        {{"-8"}, 8192},     {{"-16"}, 16384},       {{"-32"}, 32768},      {{"-3"}, 1024},
        {{"-64"}, 1024},    {{"-16k"}, 1024},       {{"-9"}, 1024},        {{"-8", "-2"}, 2048},
        {{"-32", "-5"}, 32768}, {{"-4", "", "-8"}, 4096}, {{"-x8"}, 1024},
    };
    const Bytes bytes = "\x01\x02";
    for (const auto& c : cases) {
        for (const auto& f : kFormats) {
            Workspace ws;
            ws.write("prog.s", byte_source(bytes));
            std::vector<std::string> args = {"prog.s"};
            if (*f.option) args.push_back(f.option);
            args.insert(args.end(), c.options.begin(), c.options.end());
            const Result r = ws.run(args);
            EXPECT_EQ(r.console, ok_console(byte_source(bytes), 2, too_large(f.option, 2, c.rom) ? kRomError : ""))
                << c.options[0] << " " << f.option;
            EXPECT_EQ(ws.read(f.default_name), image_file(f.option, bytes, c.rom)) << c.options[0] << " " << f.option;
        }
    }
}

// ---------------------------------------------------------------------------
// Failed runs and failed files

TEST(ImageFailures, NoFileAfterAnErrorAndOldImageKept) {
    const std::string sources[] = {
        crlf({"  .BYTE 1", "  FOO 2"}),             // reading pass
        crlf({"  .BYTE 1", "  .DOUBLE NOWHERE+1"}),  // closing phase
    };
    for (const auto& source : sources) {
        for (const auto& f : kFormats) {
            Workspace ws;
            ws.write("prog.s", source);
            const Result fresh = run_format(ws, f.option);
            EXPECT_EQ(fresh.status, 1) << f.option;
            EXPECT_EQ(fresh.console.substr(fresh.console.size() - kSorry.size()), kSorry);
            EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << f.option << source;

            ws.write(f.default_name, "old image\r\n");
            ws.write("named.out", "old named\r\n");
            run_format(ws, f.option);
            run_format(ws, f.option, {"named.out"});
            EXPECT_EQ(ws.read(f.default_name), "old image\r\n") << f.option;
            EXPECT_EQ(ws.read("named.out"), "old named\r\n") << f.option;
            std::vector<std::string> expected = {f.default_name, "named.out", "prog.s"};
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(ws.files(), expected) << f.option;
        }
    }
}

TEST(ImageFailures, UnwritableImageNamesTheFile) {
    for (const auto& f : kFormats) {
        for (const char* out : {"nodir/out.img", "adir"}) {
            Workspace ws;
            ws.write("prog.s", byte_source(kFive));
            std::filesystem::create_directory(ws.path("adir"));
            const Result r = run_format(ws, f.option, {out});
            EXPECT_NE(r.status, 0) << f.option << " " << out;
            EXPECT_NE(r.console.find(out), std::string::npos) << f.option << " " << out << "\n" << r.console;
            EXPECT_EQ(r.console.find(" bytes , "), std::string::npos) << f.option << " " << out;
        }
    }
}

}  // namespace
}  // namespace velmot::e2e
