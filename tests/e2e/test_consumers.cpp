// End-to-end tests of the images with the tools their users load them with:
// the hex text read by $readmemh in Icarus Verilog, Intel HEX converted by
// objcopy and the MIF read by srec_cat. Each reader's result is compared with
// the raw binary image of the same source, which holds the image bytes as
// they are. A test whose tool is missing is skipped and names the tool.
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

}  // namespace
}  // namespace velmot::e2e
