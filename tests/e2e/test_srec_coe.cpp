// End-to-end tests of the Motorola S-record image (-srec) and the Xilinx COE
// image (-coe). The S-records are read back by a reader of the test's own that
// checks every record against the format's definition (type, byte count,
// address width, checksum) and by srec_cat, and their bytes are compared with
// the raw binary image of the same size option. The COE file is read by a
// reader that follows the published COE grammar and compared with the words
// of the hex text image.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string kConsumers = "consumers/";

// Puts the source in the workspace as prog.s: a fixture of consumers/ or, for
// a text that is no fixture name, the text itself.
void put_source(const Workspace& ws, const std::string& source) {
    if (source.size() > 2 && source.compare(source.size() - 2, 2, ".s") == 0)
        ws.copy_fixture(kConsumers + source, "prog.s");
    else
        ws.write("prog.s", source);
}

// Runs velmot on prog.s with the format option, the size options and the
// output name; expects a successful run.
// An image larger than the ROM is written all the same; the run ends with 202.
Result assemble(const Workspace& ws, const std::string& format, const std::vector<std::string>& sizes,
                const std::string& out, bool rom_error) {
    std::vector<std::string> args = {"prog.s", format, out};
    args.insert(args.end(), sizes.begin(), sizes.end());
    const Result r = ws.run(args);
    EXPECT_EQ(r.status, rom_error ? 202 : 0) << format << "\n" << r.console;
    EXPECT_EQ(r.errors.find("velmot:"), std::string::npos) << format << "\n" << r.errors;
    return r;
}

// An image of 150,000 bytes in .BYTE lines: its S-record and COE files are
// several times larger than the buffer the writers format into.
std::string large_source() {
    std::string s;
    for (int i = 0; i < 150000; i += 16) {
        s += "  .BYTE ";
        for (int j = i; j < i + 16; ++j) {
            if (j > i) s += ',';
            s += std::to_string((j * 7919 + (j >> 8)) & 0xFF);
        }
        s += "\r\n";
    }
    return s + "  .BYTE 1,2,3\r\n";
}

// ---------------------------------------------------------------------------
// S-records as the format defines them

// One S-record: "S", the type digit, the count of the bytes that follow
// (address, data, checksum), the address most significant byte first, the
// data, and the checksum: the ones' complement of the low byte of the sum of
// the count, address and data bytes. Ended by CR LF like every text file.
std::string srecord(char type, uint32_t address, int addr_bytes, const std::string& data) {
    std::vector<unsigned> bytes = {static_cast<unsigned>(addr_bytes + data.size() + 1)};
    for (int k = addr_bytes - 1; k >= 0; --k) bytes.push_back((address >> (8 * k)) & 0xFF);
    for (unsigned char c : data) bytes.push_back(c);
    unsigned sum = 0;
    std::string line = "S";
    line += type;
    for (unsigned b : bytes) {
        line += hex2(b);
        sum += b;
    }
    return line + hex2(~sum & 0xFF) + "\r\n";
}

int address_bytes(char type) {
    switch (type) {
        case '0': case '1': case '9': return 2;
        case '2': case '8': return 3;
        case '3': case '7': return 4;
        default: return -1;
    }
}

struct SRecord {
    char type;
    uint32_t address;
    std::string data;
};

// Reads an S-record file line by line; every record's length, address width
// and checksum are checked. Returns false with a message on the first fault.
bool read_srecords(const std::string& file, std::vector<SRecord>& records, std::string& fault) {
    std::size_t at = 0;
    while (at < file.size()) {
        const std::size_t end = file.find("\r\n", at);
        if (end == std::string::npos) return fault = "a line without CR LF at " + std::to_string(at), false;
        const std::string line = file.substr(at, end - at);
        at = end + 2;
        if (line.size() < 4 || line[0] != 'S') return fault = "not a record: " + line, false;
        const int abytes = address_bytes(line[1]);
        if (abytes < 0) return fault = "record type " + line.substr(0, 2), false;
        std::vector<unsigned> bytes;
        for (std::size_t i = 2; i + 1 < line.size(); i += 2) {
            const std::string pair = line.substr(i, 2);
            if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
                !std::isxdigit(static_cast<unsigned char>(pair[1])) || std::islower(pair[0]) ||
                std::islower(pair[1]))
                return fault = "not two upper-case hex digits: " + line, false;
            bytes.push_back(static_cast<unsigned>(std::stoul(pair, nullptr, 16)));
        }
        if (line.size() % 2 != 0 || bytes.empty() || bytes[0] != bytes.size() - 1)
            return fault = "byte count does not match: " + line, false;
        if (static_cast<int>(bytes.size()) < 2 + abytes) return fault = "record too short: " + line, false;
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
        if ((~sum & 0xFF) != bytes.back()) return fault = "checksum: " + line, false;
        SRecord r{line[1], 0, {}};
        for (int k = 0; k < abytes; ++k) r.address = (r.address << 8) | bytes[1 + k];
        for (std::size_t i = 1 + abytes; i + 1 < bytes.size(); ++i) r.data += static_cast<char>(bytes[i]);
        records.push_back(r);
    }
    return true;
}

TEST(SRecords, ExactFileOfASmallImage) {
    // Five bytes with size 0: the header, one short data record, the end record.
    Workspace ws;
    ws.write("prog.s", ".BYTE 1,2,3\r\n.BYTE X'FE,255\r\n");
    const Result r = ws.run({"prog.s", "-srec", "-0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(ws.read("image.srec"),
              srecord('0', 0, 2, "prog.s") + srecord('1', 0, 2, "\x01\x02\x03\xFE\xFF") + srecord('9', 0, 2, ""));
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"image.srec", "prog.s"}));
    // No console text of its own: the console of the hex text image.
    Workspace plain;
    plain.write("prog.s", ".BYTE 1,2,3\r\n.BYTE X'FE,255\r\n");
    EXPECT_EQ(r.console, plain.run({"prog.s"}).console);
}

struct SrecRun {
    const char* name;
    std::string source;  // a fixture of consumers/ or a source text
    std::vector<std::string> sizes;
    char data_type;      // '1' or '2'
    bool rom_error;
};

TEST(SRecords, RecordsMatchTheBinaryImage) {
    const SrecRun runs[] = {
        {"filled to 1 kbyte", "program.s", {}, '1', false},
        {"size 0: the image alone", "program.s", {"-0"}, '1', false},
        {"filled to 32 kbytes", "program.s", {"-32"}, '1', false},
        {"larger than the ROM", "large.s", {}, '1', true},
        {"beyond 64 kbytes: 24-bit addresses", "beyond64k.s", {"-0"}, '2', false},
        {"empty image, size 0", "; nothing\r\n", {"-0"}, '1', false},
        {"empty image filled to 1 kbyte", "; nothing\r\n", {}, '1', false},
        {"gap before an aligned record", "NOP\r\n.ALIGN 64\r\n.BYTE 7\r\n", {"-0"}, '1', false},
        {"larger than the writer's buffer", large_source(), {"-0"}, '2', false},
    };
    for (const SrecRun& run : runs) {
        Workspace ws;
        put_source(ws, run.source);
        const Result srec = assemble(ws, "-srec", run.sizes, "image.srec", run.rom_error);
        std::vector<std::string> args = {"prog.s", "-bin", "image.bin"};
        args.insert(args.end(), run.sizes.begin(), run.sizes.end());
        ASSERT_EQ(ws.run(args).status, run.rom_error ? 202 : 0) << run.name;
        const std::string expected = ws.read("image.bin");
        const bool message = srec.console.find(kRomError) != std::string::npos;
        EXPECT_EQ(message, run.rom_error) << run.name;

        std::vector<SRecord> records;
        std::string fault;
        ASSERT_TRUE(read_srecords(ws.read("image.srec"), records, fault)) << run.name << ": " << fault;
        ASSERT_GE(records.size(), 2u) << run.name;
        EXPECT_EQ(records.front().type, '0') << run.name;
        EXPECT_EQ(records.front().data, "prog.s") << run.name;
        const char end_type = run.data_type == '1' ? '9' : '8';
        EXPECT_EQ(records.back().type, end_type) << run.name;
        EXPECT_EQ(records.back().address, 0u) << run.name;
        EXPECT_EQ(records.back().data, "") << run.name;
        std::string bytes;
        for (std::size_t i = 1; i + 1 < records.size(); ++i) {
            const SRecord& rec = records[i];
            EXPECT_EQ(rec.type, run.data_type) << run.name << " record " << i;
            EXPECT_EQ(rec.address, bytes.size()) << run.name << " record " << i;
            if (i + 2 < records.size())
                EXPECT_EQ(rec.data.size(), 32u) << run.name << " record " << i;
            else
                EXPECT_TRUE(!rec.data.empty() && rec.data.size() <= 32) << run.name << " last record";
            bytes += rec.data;
        }
        EXPECT_EQ(bytes.size(), expected.size()) << run.name;
        EXPECT_TRUE(bytes == expected) << run.name << ": the records' bytes differ from the binary image";
    }
}

TEST(SRecords, ReadBySrecCat) {
    if (!have_tool("srec_cat")) GTEST_SKIP() << "srec_cat not found (Debian package srecord)";
    const SrecRun runs[] = {
        {"filled to 1 kbyte", "program.s", {}, '1', false},
        {"size 0", "program.s", {"-0"}, '1', false},
        {"larger than the ROM", "large.s", {}, '1', true},
        {"beyond 64 kbytes", "beyond64k.s", {"-0"}, '2', false},
    };
    for (const SrecRun& run : runs) {
        Workspace ws;
        put_source(ws, run.source);
        assemble(ws, "-srec", run.sizes, "image.srec", run.rom_error);
        std::vector<std::string> args = {"prog.s", "-bin", "image.bin"};
        args.insert(args.end(), run.sizes.begin(), run.sizes.end());
        ASSERT_EQ(ws.run(args).status, run.rom_error ? 202 : 0) << run.name;
        const Result conv = ws.shell("srec_cat image.srec -Motorola -o x.bin -binary");
        ASSERT_EQ(conv.status, 0) << run.name << ": " << conv.errors;
        EXPECT_EQ(conv.console + conv.errors, "") << run.name;
        const std::string converted = ws.read("x.bin");
        const std::string expected = ws.read("image.bin");
        EXPECT_EQ(converted.size(), expected.size()) << run.name;
        EXPECT_TRUE(converted == expected) << run.name << ": srec_cat's bytes differ from the binary image";
    }
}

// ---------------------------------------------------------------------------
// COE files as the published grammar defines them

// Reads a COE file: statements "keyword = value" ended by ";", anything after
// a ";" on its line is a comment (a line that begins with ";" is a comment
// line); keywords in any case; memory_initialization_radix (2, 10 or 16) must
// come before memory_initialization_vector, whose values are separated by
// commas or white space. Returns false with a message on the first fault.
bool read_coe(const std::string& file, std::vector<uint64_t>& values, std::string& fault) {
    std::vector<std::string> statements;
    std::string current;
    bool in_comment = false;
    for (char c : file) {
        if (c == '\n' || c == '\r') {
            in_comment = false;
            current += ' ';
        } else if (in_comment) {
            continue;
        } else if (c == ';') {
            statements.push_back(current);
            current.clear();
            in_comment = true;
        } else {
            current += c;
        }
    }
    if (current.find_first_not_of(" \t") != std::string::npos)
        return fault = "a statement without its final ';': " + current, false;
    int radix = 0;
    bool have_vector = false;
    for (const std::string& st : statements) {
        if (st.find_first_not_of(" \t") == std::string::npos) continue;  // a comment line
        const std::size_t eq = st.find('=');
        if (eq == std::string::npos) return fault = "no '=' in: " + st, false;
        std::string key = st.substr(0, eq);
        key.erase(0, key.find_first_not_of(" \t"));
        key.erase(key.find_last_not_of(" \t") + 1);
        for (char& k : key) k = static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
        const std::string value = st.substr(eq + 1);
        if (key == "memory_initialization_radix") {
            radix = std::atoi(value.c_str());
            if (radix != 2 && radix != 10 && radix != 16) return fault = "radix " + value, false;
        } else if (key == "memory_initialization_vector") {
            if (radix == 0) return fault = "the vector comes before the radix", false;
            if (have_vector) return fault = "a second vector", false;
            have_vector = true;
            // Items and commas; a comma needs a value before it and after it.
            std::vector<std::string> tokens;
            std::string item;
            auto flush = [&] {
                if (!item.empty()) tokens.push_back(item);
                item.clear();
            };
            for (char c : value) {
                if (c == ',') {
                    flush();
                    tokens.push_back(",");
                } else if (c == ' ' || c == '\t') {
                    flush();
                } else {
                    item += c;
                }
            }
            flush();
            bool need_value = true;
            for (const std::string& t : tokens) {
                if (t == ",") {
                    if (need_value) return fault = "a comma without a value before it", false;
                    need_value = true;
                    continue;
                }
                for (char d : t) {
                    const int v = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                                  : std::isxdigit(static_cast<unsigned char>(d))
                                      ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                                      : 99;
                    if (v >= radix) return fault = "a faulty value: " + t, false;
                }
                values.push_back(std::stoull(t, nullptr, radix));
                need_value = false;
            }
            if (need_value) return fault = "no value after the last comma, or none at all", false;
        } else {
            return fault = "unknown keyword " + key, false;
        }
    }
    if (!have_vector) return fault = "no memory_initialization_vector", false;
    return true;
}

// The words of a hex text image: one eight-digit line each, ended by CR LF.
std::vector<uint64_t> hex_text_words(const std::string& text) {
    std::vector<uint64_t> words;
    for (std::size_t at = 0; at + 10 <= text.size(); at += 10) words.push_back(std::stoull(text.substr(at, 8), nullptr, 16));
    return words;
}

TEST(CoeFiles, ExactFileOfASmallImage) {
    Workspace ws;
    ws.write("prog.s", ".BYTE 1,2,3,4,5\r\n");
    const Result r = ws.run({"prog.s", "-coe", "-0"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(ws.read("bootcode.coe"),
              "memory_initialization_radix=16;\r\nmemory_initialization_vector=\r\n04030201,\r\n00000005;\r\n");
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"bootcode.coe", "prog.s"}));
    Workspace plain;
    plain.write("prog.s", ".BYTE 1,2,3,4,5\r\n");
    EXPECT_EQ(r.console, plain.run({"prog.s"}).console);
}

// Images of three to five words: the entries are written two at a time
// where they can be, and every one of them stands behind its separator.
TEST(CoeFiles, ExactFilesOfImagesOfSeveralWords) {
    const std::string head = "memory_initialization_radix=16;\r\nmemory_initialization_vector=\r\n";
    const struct {
        std::string bytes;
        std::string entries;
    } cases[] = {
        {"1,2,3,4,5,6,7,8,9", "04030201,\r\n08070605,\r\n00000009;\r\n"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13", "04030201,\r\n08070605,\r\n0C0B0A09,\r\n0000000D;\r\n"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,X'A1",
         "04030201,\r\n08070605,\r\n0C0B0A09,\r\n100F0E0D,\r\n000000A1;\r\n"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", ".BYTE " + c.bytes + "\r\n");
        const Result r = ws.run({"prog.s", "-coe", "-0"});
        EXPECT_EQ(r.status, 0) << c.bytes;
        EXPECT_EQ(ws.read("bootcode.coe"), head + c.entries) << c.bytes;
    }
}

struct CoeRun {
    const char* name;
    std::string source;
    std::vector<std::string> sizes;
    bool rom_error;
};

TEST(CoeFiles, WordsOfTheHexTextImage) {
    const CoeRun runs[] = {
        {"filled to 1 kbyte", "program.s", {}, false},
        {"size 0: the image's words alone", "program.s", {"-0"}, false},
        {"filled to 2 kbytes", "program.s", {"-2"}, false},
        {"larger than the ROM: every word", "large.s", {}, true},
        {"gap before an aligned record", "NOP\r\n.ALIGN 16\r\n.BYTE 7\r\n", {"-0"}, false},
        {"empty image filled to 1 kbyte", "; nothing\r\n", {}, false},
        {"larger than the writer's buffer", large_source(), {"-0"}, false},
    };
    for (const CoeRun& run : runs) {
        Workspace ws;
        put_source(ws, run.source);
        const Result coe = assemble(ws, "-coe", run.sizes, "image.coe", run.rom_error);
        EXPECT_EQ(coe.console.find(kRomError) != std::string::npos, run.rom_error) << run.name;
        std::vector<std::string> args = {"prog.s", "image.txt"};
        args.insert(args.end(), run.sizes.begin(), run.sizes.end());
        ASSERT_EQ(ws.run(args).status, run.rom_error ? 202 : 0) << run.name;

        std::vector<uint64_t> words;
        std::string fault;
        ASSERT_TRUE(read_coe(ws.read("image.coe"), words, fault)) << run.name << ": " << fault;
        const std::vector<uint64_t> expected = hex_text_words(ws.read("image.txt"));
        EXPECT_FALSE(expected.empty()) << run.name;
        EXPECT_EQ(words, expected) << run.name;
    }
}

TEST(CoeFiles, EmptyImageOfSizeZeroHoldsOneWord) {
    // A memory of no words is no memory: the vector holds one zero word.
    Workspace ws;
    ws.write("prog.s", "; nothing to assemble\r\n");
    ASSERT_EQ(ws.run({"prog.s", "-coe", "-0"}).status, 0);
    std::vector<uint64_t> words;
    std::string fault;
    ASSERT_TRUE(read_coe(ws.read("bootcode.coe"), words, fault)) << fault;
    EXPECT_EQ(words, std::vector<uint64_t>{0});
}

TEST(CoeFiles, ReaderRejectsFaultyFiles) {
    // The reader itself: each of these breaks the grammar.
    const char* faulty[] = {
        "memory_initialization_vector=1,2;\r\n",                                    // no radix before it
        "memory_initialization_radix=16;\r\nmemory_initialization_vector=1,2\r\n",  // no final ';'
        "memory_initialization_radix=16;\r\nmemory_initialization_vector=1,,2;\r\n",
        "memory_initialization_radix=16;\r\nmemory_initialization_vector=1,G;\r\n",
        "memory_initialization_radix=16;\r\nmemory_initialization_vector=1,2,;\r\n",
        "memory_initialization_radix=7;\r\nmemory_initialization_vector=1;\r\n",
    };
    for (const char* f : faulty) {
        std::vector<uint64_t> words;
        std::string fault;
        EXPECT_FALSE(read_coe(f, words, fault)) << f;
    }
    std::vector<uint64_t> words;
    std::string fault;
    EXPECT_TRUE(read_coe("; a comment\r\nMEMORY_INITIALIZATION_RADIX = 10 ; radix\r\n"
                         "memory_initialization_vector = 1, 2\r\n 3 ;\r\n",
                         words, fault))
        << fault;
    EXPECT_EQ(words, (std::vector<uint64_t>{1, 2, 3}));
}

// ---------------------------------------------------------------------------
// Options

TEST(NewFormats, NamesAndTheLastFormatOption) {
    struct Case {
        std::vector<std::string> args;
        const char* file;
        const char* first_line;  // of the file written
    };
    const Case cases[] = {
        {{"prog.s", "-srec"}, "image.srec", "S0"},
        {{"prog.s", "-coe"}, "bootcode.coe", "memory_initialization_radix=16;"},
        {{"prog.s", "-srec", "-coe"}, "bootcode.coe", "memory_initialization_radix=16;"},
        {{"prog.s", "-coe", "-srec", "out.s19"}, "out.s19", "S0"},
        {{"prog.s", "-srec", "-bin"}, "code.bin", "\x01\x02"},
        {{"prog.s", "-coe", "-mif"}, "bootcode.mif", "-- Program Source : prog.s"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", ".BYTE 1,2\r\n");
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 0) << c.file;
        EXPECT_EQ(r.errors, "") << c.file;
        EXPECT_EQ(ws.files(), (std::vector<std::string>{c.file, "prog.s"})) << c.file;
        EXPECT_EQ(ws.read(c.file).substr(0, std::string(c.first_line).size()), c.first_line) << c.file;
    }
}

TEST(NewFormats, SizeZeroWritesNoRomMessage) {
    // Size 0 means as short as possible, as for Intel HEX: no size to exceed.
    for (const char* format : {"-srec", "-coe"}) {
        Workspace ws;
        ws.copy_fixture(kConsumers + "large.s", "prog.s");
        const Result zero = ws.run({"prog.s", format, "-0"});
        EXPECT_EQ(zero.console.find(kRomError), std::string::npos) << format;
        EXPECT_EQ(zero.status, 0) << format;
        EXPECT_EQ(zero.errors, "") << format;
        const Result full = ws.run({"prog.s", format, "-1"});
        EXPECT_NE(full.console.find(kRomError), std::string::npos) << format;
        EXPECT_EQ(full.status, 202) << format;
        EXPECT_EQ(full.errors.rfind("prog.s:1:1: error: ROM File not large enough: the image has ", 0), 0u)
            << format << "\n" << full.errors;
        const Result fits = ws.run({"prog.s", format, "-32"});
        EXPECT_EQ(fits.console.find(kRomError), std::string::npos) << format;
        EXPECT_EQ(fits.status, 0) << format;
    }
}

TEST(NewFormats, NoFileAfterAnError) {
    for (const char* format : {"-srec", "-coe"}) {
        Workspace ws;
        ws.write("prog.s", "  .BYTE 1\r\n  FOO 2\r\n");
        const Result r = ws.run({"prog.s", format});
        EXPECT_EQ(r.status, 1) << format;
        EXPECT_EQ(r.console.substr(r.console.size() - kSorry.size()), kSorry) << format;
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << format;
    }
}

}  // namespace
}  // namespace velmot::e2e
