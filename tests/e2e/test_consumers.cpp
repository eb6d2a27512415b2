// End-to-end tests of the images with the tools their users load them with:
// the hex text read by $readmemh in Icarus Verilog, Intel HEX and S-records
// converted by objcopy, the MIF read by srec_cat, the C array compiled by the
// C and C++ compilers. Each reader's result is compared with the raw binary
// image of the same source, which holds the image bytes as they are. A test
// whose tool is missing is skipped and names the tool.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string kConsumers = "consumers/";

// The exact image bytes of a source: its raw binary image of size 0 (-bin -0),
// which the fixtures here fill without alignment gaps.
std::string exact_image(const Workspace& ws, const std::string& source) {
    const Result r = ws.run({source, "-bin", "-0", "exact.bin"});
    EXPECT_EQ(r.status, 0) << r.console << r.errors;
    return ws.read("exact.bin");
}

// The 32-bit words of an image: four bytes each, the first the least
// significant, the last word completed with zero bytes; then zero words up to
// `rom_words`.
std::vector<uint32_t> words_of(const std::string& bytes, std::size_t rom_words = 0) {
    std::vector<uint32_t> words;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t w = 0;
        for (std::size_t j = 0; j < 4 && i + j < bytes.size(); ++j)
            w |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + j])) << (8 * j);
        words.push_back(w);
    }
    while (words.size() < rom_words) words.push_back(0);
    return words;
}

std::string hex8(uint32_t w) {
    char buf[12];
    std::snprintf(buf, sizeof buf, "%08x", w);
    return buf;
}

// ---------------------------------------------------------------------------
// Hex text through $readmemh

struct TextRun {
    const char* source;
    std::vector<std::string> options;  // after the image name
    std::size_t rom_words;             // 0: the image's words alone
    int status;                        // 202: larger than the ROM, written all the same
};

TEST(Consumers, HexTextReadByReadmemh) {
    for (const char* tool : {"iverilog", "vvp"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " not found (Debian package iverilog)";
    const TextRun runs[] = {
        {"program.s", {}, 256, 0},    // image and zero words up to 1 kbyte
        {"program.s", {"-0"}, 0, 0},  // the image's words alone
        {"large.s", {}, 0, 202},      // larger than the ROM: every word of the image
    };
    for (const TextRun& run : runs) {
        Workspace ws;
        ws.copy_fixture(kConsumers + run.source, run.source);
        ws.copy_fixture(kConsumers + "read_words.v", "read_words.v");
        const std::vector<uint32_t> words = words_of(exact_image(ws, run.source), run.rom_words);
        std::vector<std::string> args = {run.source, "image.txt"};
        args.insert(args.end(), run.options.begin(), run.options.end());
        ASSERT_EQ(ws.run(args).status, run.status) << run.source;

        // The bench's memory has exactly the expected number of words, so a
        // file with more or fewer lines draws a warning from $readmemh.
        const Result built = ws.shell("iverilog -g2005 -P read_words.WORDS=" + std::to_string(words.size()) +
                                           " -o read_words.vvp read_words.v");
        ASSERT_EQ(built.status, 0) << built.console << built.errors;
        const Result sim = ws.shell("vvp -n read_words.vvp");
        ASSERT_EQ(sim.status, 0) << sim.console << sim.errors;
        std::string expected;
        for (uint32_t w : words) expected += hex8(w) + "\n";
        EXPECT_EQ(sim.console, expected) << run.source << " " << words.size() << " words";
    }
}

// ---------------------------------------------------------------------------
// Intel HEX through objcopy

struct IhexRun {
    const char* source;
    std::vector<std::string> ihex_options;
    std::vector<std::string> bin_options;
    std::size_t round_to;  // the Intel HEX file ends on a whole 32-byte record
};

TEST(Consumers, IntelHexConvertedByObjcopy) {
    if (!have_tool("objcopy")) GTEST_SKIP() << "objcopy not found (Debian package binutils)";
    const IhexRun runs[] = {
        {"program.s", {"-ihex"}, {"-bin"}, 1},               // both 1 kbyte, filled with FF
        {"program.s", {"-ihex", "-0"}, {"-bin", "-0"}, 32},  // as short as possible
        {"beyond64k.s", {"-ihex", "-0"}, {"-bin", "-0"}, 32},
    };
    for (const IhexRun& run : runs) {
        Workspace ws;
        ws.copy_fixture(kConsumers + run.source, run.source);
        std::vector<std::string> args = {run.source, "image.hex"};
        args.insert(args.end(), run.ihex_options.begin(), run.ihex_options.end());
        ASSERT_EQ(ws.run(args).status, 0) << run.source;
        args = {run.source, "image.bin"};
        args.insert(args.end(), run.bin_options.begin(), run.bin_options.end());
        ASSERT_EQ(ws.run(args).status, 0) << run.source;
        std::string expected = ws.read("image.bin");
        if (expected.size() % run.round_to) expected.append(run.round_to - expected.size() % run.round_to, '\xFF');

        const Result conv = ws.shell("objcopy -I ihex -O binary image.hex converted.bin");
        ASSERT_EQ(conv.status, 0) << conv.console << conv.errors;
        EXPECT_EQ(conv.console + conv.errors, "") << run.source;
        const std::string converted = ws.read("converted.bin");
        EXPECT_EQ(converted.size(), expected.size()) << run.source;
        EXPECT_TRUE(converted == expected) << run.source << ": objcopy's bytes differ from the binary image";
    }
    // The large image really lies beyond 64 kbytes.
    Workspace ws;
    ws.copy_fixture(kConsumers + "beyond64k.s", "beyond64k.s");
    EXPECT_GT(exact_image(ws, "beyond64k.s").size(), 65536u);
}

// ---------------------------------------------------------------------------
// MIF through srec_cat

// The order in which srec_cat lays down the four bytes of a 32-bit MIF word,
// learnt from a file that holds the word 11223344: true when the least
// significant byte comes first.
bool srec_lsb_first(const Workspace& ws) {
    ws.write("order.mif",
             "WIDTH=32;\nDEPTH=1;\nADDRESS_RADIX=UNS;\nDATA_RADIX=HEX;\nCONTENT BEGIN\n0 : 11223344;\nEND;\n");
    const Result r = ws.shell("srec_cat order.mif -Memory_Initialization_File -o order.bin -binary");
    EXPECT_EQ(r.status, 0) << r.console << r.errors;
    const std::string bytes = ws.read("order.bin");
    EXPECT_TRUE(bytes == "\x44\x33\x22\x11" || bytes == "\x11\x22\x33\x44") << "srec_cat read " << hex_bytes(bytes);
    return bytes == "\x44\x33\x22\x11";
}

// The DEPTH a MIF's header states, or -1.
long mif_depth(const std::string& mif) {
    const std::string key = "\r\nDEPTH=";
    const std::size_t at = mif.find(key);
    if (at == std::string::npos) return -1;
    return std::strtol(mif.c_str() + at + key.size(), nullptr, 10);
}

struct MifRun {
    const char* name;
    std::string source;  // a fixture, or the text of a source when `text` is set
    bool text;
    std::vector<std::string> options;
    std::size_t rom_words;  // 0: the image's words alone
    int status;             // 202: larger than the ROM, written all the same
};

TEST(Consumers, MifReadBySrecCat) {
    if (!have_tool("srec_cat")) GTEST_SKIP() << "srec_cat not found (Debian package srecord)";
    const MifRun runs[] = {
        {"normal MIF", "program.s", false, {}, 256, 0},
        {"size 0", "program.s", false, {"-0"}, 0, 0},
        {"image larger than the ROM", "large.s", false, {}, 0, 202},
        {"empty image, size 0", "; nothing to assemble\r\n", true, {"-0"}, 1, 0},
    };
    for (const MifRun& run : runs) {
        Workspace ws;
        const bool lsb_first = srec_lsb_first(ws);
        if (run.text)
            ws.write("prog.s", run.source);
        else
            ws.copy_fixture(kConsumers + run.source, "prog.s");
        const std::vector<uint32_t> words = words_of(exact_image(ws, "prog.s"), run.rom_words);
        std::vector<std::string> args = {"prog.s", "-mif", "image.mif"};
        args.insert(args.end(), run.options.begin(), run.options.end());
        ASSERT_EQ(ws.run(args).status, run.status) << run.name;

        const Result conv = ws.shell("srec_cat image.mif -Memory_Initialization_File -o read.bin -binary");
        ASSERT_EQ(conv.status, 0) << run.name << ": " << conv.console << conv.errors;
        EXPECT_EQ(conv.console + conv.errors, "") << run.name;
        const std::string read = ws.read("read.bin");
        std::string expected;
        for (uint32_t w : words)
            for (int j = 0; j < 4; ++j) expected += static_cast<char>(w >> (8 * (lsb_first ? j : 3 - j)));
        EXPECT_EQ(read.size(), expected.size()) << run.name;
        EXPECT_TRUE(read == expected) << run.name << ": srec_cat's bytes differ from the image";
        // DEPTH counts every word written, so that every address read lies
        // below it; srec_cat itself does not check this.
        EXPECT_EQ(mif_depth(ws.read("image.mif")), static_cast<long>(words.size())) << run.name;
    }
}

// ---------------------------------------------------------------------------
// Byte lanes, each read back by its consumer and interleaved again

// The bytes that $readmemh reads from a hex text file of `words` words of
// `bits` bits, each word's lowest byte first.
std::string readmemh_bytes(const Workspace& ws, const std::string& file, std::size_t words, int bits) {
    const Result built = ws.shell("iverilog -g2005 -P read_words.WORDS=" + std::to_string(words) +
                                  " -P read_words.WIDTH=" + std::to_string(bits) + " -P " +
                                  shell_quote("read_words.FILE=\"" + file + "\"") + " -o read_words.vvp read_words.v");
    EXPECT_EQ(built.status, 0) << built.console << built.errors;
    const Result sim = ws.shell("vvp -n read_words.vvp");
    EXPECT_EQ(sim.status, 0) << sim.console << sim.errors;
    EXPECT_EQ(sim.console.find("WARNING"), std::string::npos) << file << ": " << sim.console;
    std::string bytes;
    std::size_t start = 0;
    for (std::size_t end; (end = sim.console.find('\n', start)) != std::string::npos; start = end + 1) {
        const unsigned long w = std::strtoul(sim.console.substr(start, end - start).c_str(), nullptr, 16);
        for (int j = 0; j < bits / 8; ++j) bytes += static_cast<char>(w >> (8 * j));
    }
    return bytes;
}

// The bytes a consumer reads from one image file of `size` bytes in a format
// (its option; "" the hex text).
std::string consumed(const Workspace& ws, const std::string& format, const std::string& file, std::size_t size,
                     bool lsb_first) {
    if (format == "") return readmemh_bytes(ws, file, size / 4, 32);
    Result r;
    if (format == "-mif")
        r = ws.shell("srec_cat " + file + " -Memory_Initialization_File -o read.bin -binary");
    else if (format == "-bin")
        r = ws.shell("objcopy -I binary -O binary " + file + " read.bin");
    else
        r = ws.shell(std::string("objcopy -I ") + (format == "-ihex" ? "ihex" : "srec") + " -O binary " + file +
                     " read.bin");
    EXPECT_EQ(r.status, 0) << file << ": " << r.console << r.errors;
    EXPECT_EQ(r.console + r.errors, "") << file;
    std::string bytes = ws.read("read.bin");
    if (format == "-mif" && !lsb_first)
        for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) std::swap(bytes[i], bytes[i + 3]), std::swap(bytes[i + 1], bytes[i + 2]);
    return bytes;
}

TEST(Consumers, LanesReadBackAndInterleavedAreTheBinaryImage) {
    for (const char* tool : {"iverilog", "vvp", "objcopy", "srec_cat"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " not found (Debian packages iverilog, binutils, srecord)";
    struct Row {
        const char* option;  // the format
        const char* base;
        const char* ext;
        const char* fill;  // the format's filler, the binary image's with -fill
    };
    const Row rows[] = {{"", "boot_rom", ".txt", "00"}, {"-mif", "bootcode", ".mif", "00"},
                        {"-bin", "code", ".bin", "FF"}, {"-ihex", "image", ".hex", "FF"},
                        {"-srec", "image", ".srec", "FF"}};
    for (const char* source : {"program.s", "large.s"}) {
        for (const std::size_t n : {2u, 4u}) {
            for (const Row& row : rows) {
                Workspace ws;
                const bool lsb_first = srec_lsb_first(ws);
                ws.copy_fixture(kConsumers + source, source);
                ws.copy_fixture(kConsumers + "read_words.v", "read_words.v");
                // large.s needs more than the default kbyte
                const std::string size = std::string(source) == "large.s" ? "-8" : "-1";
                const Result whole = ws.run({source, "rom.bin", "-bin", "-fill", row.fill, size});
                ASSERT_EQ(whole.status, 0) << whole.console << whole.errors;
                const std::string image = ws.read("rom.bin");
                std::vector<std::string> args = {source, "-lanes", std::to_string(n), size};
                if (*row.option) args.push_back(row.option);
                const Result r = ws.run(args);
                ASSERT_EQ(r.status, 0) << r.console << r.errors;

                std::vector<std::string> lanes;
                for (std::size_t k = 0; k < n; ++k)
                    lanes.push_back(consumed(ws, row.option,
                                             std::string(row.base).append("_").append(std::to_string(k)).append(row.ext),
                                             image.size() / n, lsb_first));
                std::string interleaved;
                for (std::size_t at = 0; at < image.size(); ++at) {
                    const std::string& l = lanes[at % n];
                    if (at / n < l.size()) interleaved += l[at / n];
                }
                EXPECT_EQ(interleaved.size(), image.size()) << source << " " << row.option << " " << n;
                EXPECT_TRUE(interleaved == image)
                    << source << " " << row.option << " -lanes " << n << ": the lanes do not make the binary image";
            }
        }
    }
}

// ---------------------------------------------------------------------------
// 8- and 16-bit words through $readmemh

TEST(Consumers, NarrowWordsReadByReadmemh) {
    for (const char* tool : {"iverilog", "vvp"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " not found (Debian package iverilog)";
    struct Run {
        std::vector<std::string> options;
        const char* file;
        int bits;
        std::size_t lane, lanes;  // the lane read, of so many
    };
    const Run runs[] = {
        {{"-w8"}, "boot_rom.txt", 8, 0, 1},
        {{"-w16"}, "boot_rom.txt", 16, 0, 1},
        {{"-w8", "-lanes", "2"}, "boot_rom_1.txt", 8, 1, 2},   // the odd bytes' EPROM
        {{"-w16", "-lanes", "2"}, "boot_rom_0.txt", 16, 0, 2},
    };
    for (const Run& run : runs) {
        Workspace ws;
        ws.copy_fixture(kConsumers + "program.s", "program.s");
        ws.copy_fixture(kConsumers + "read_words.v", "read_words.v");
        ASSERT_EQ(ws.run({"program.s", "rom.bin", "-bin", "-fill", "00"}).status, 0);
        const std::string image = ws.read("rom.bin");  // 1 kbyte
        std::string expected;
        for (std::size_t at = run.lane; at < image.size(); at += run.lanes) expected += image[at];
        std::vector<std::string> args = {"program.s"};
        args.insert(args.end(), run.options.begin(), run.options.end());
        ASSERT_EQ(ws.run(args).status, 0) << run.file;
        const std::string read = readmemh_bytes(ws, run.file, expected.size() / (run.bits / 8), run.bits);
        EXPECT_TRUE(read == expected) << run.file << " -w" << run.bits << ": " << hex_bytes(read.substr(0, 16));
    }
}

// ---------------------------------------------------------------------------
// The C array through the C and C++ compilers

TEST(Consumers, CArrayCompiledAndPrinted) {
    struct Compiler {
        const char* tool;
        const char* flags;
        const char* file;
    };
    const Compiler compilers[] = {{"cc", "-std=c99 -pedantic", "print.c"},
                                  {"c++", "-std=c++17 -pedantic", "print.cpp"},
                                  {"clang", "-std=c99 -pedantic", "print.c"},
                                  {"clang++", "-std=c++17 -pedantic", "print.cpp"}};
    if (!have_tool("cc") && !have_tool("c++")) GTEST_SKIP() << "cc and c++ not found (Debian packages gcc, g++)";
    // One program prints the whole image, another both lanes of it, from the
    // byte lanes' two headers in one translation unit.
    const std::string whole = "#include <stdio.h>\n#include \"rom.h\"\n"
                              "int main(void) { return fwrite(rom, 1, rom_size, stdout) == rom_size ? 0 : 1; }\n";
    const std::string both = "#include <stdio.h>\n#include \"rom_0.h\"\n#include \"rom_1.h\"\n"
                             "int main(void) {\n  unsigned int i;\n  if (rom_0_size != rom_1_size) return 2;\n"
                             "  for (i = 0; i < rom_0_size; ++i) { putchar(rom_0[i]); putchar(rom_1[i]); }\n"
                             "  return 0;\n}\n";
    for (const char* size : {"-0", "-1"}) {
        Workspace ws;
        ws.copy_fixture(kConsumers + "program.s", "program.s");
        ASSERT_EQ(ws.run({"program.s", "rom.bin", "-bin", size}).status, 0);
        const std::string image = ws.read("rom.bin");
        ASSERT_EQ(ws.run({"program.s", "rom.h", "-carray", size}).status, 0);
        ASSERT_EQ(ws.run({"program.s", "rom.h", "-carray", "-lanes", "2", size}).status, 0);
        bool any = false;
        for (const Compiler& c : compilers) {
            if (!have_tool(c.tool)) continue;
            any = true;
            for (const bool lanes : {false, true}) {
                if (lanes && image.size() % 2) continue;  // lanes of unequal size (-0)
                ws.write(c.file, lanes ? both : whole);
                const Result built = ws.shell(std::string(c.tool) + " -Wall -Wextra -Werror " + c.flags + " -o print " +
                                              c.file);
                ASSERT_EQ(built.status, 0) << c.tool << ": " << built.console << built.errors;
                const Result printed = ws.shell("./print");
                EXPECT_EQ(printed.status, 0) << c.tool;
                EXPECT_TRUE(printed.console == image)
                    << c.tool << " " << size << (lanes ? " lanes" : "") << ": "
                    << hex_bytes(printed.console.substr(0, 16));
            }
        }
        EXPECT_TRUE(any);
    }
}

}  // namespace
}  // namespace velmot::e2e
