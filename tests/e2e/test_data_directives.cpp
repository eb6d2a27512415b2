// Data directives through the real binary: items of 1, 2, 4 and 8 bytes,
// strings, floating-point items, expressions of labels and constants that are
// evaluated after the addresses are final, the out-of-range warnings of the
// reading pass and of the evaluation, and the faults of the item lists.
// Every source is assembled into a raw binary image of one kbyte (-bin), so
// the bytes after the program are FF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

std::string col(long n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*ld", width, n);
    return buf;
}

long byte_count(const std::string& bytes) { return bytes.empty() ? 0 : (long)(bytes.size() + 1) / 3; }

std::string warning(long line, const char* what) {
    return "\rWarning in line " + std::to_string(line) + " : " + what + " out-of-range \n";
}

struct Assembly {
    int status = -1;
    std::string console;
    bool has_image = false;
    std::string image;  // the program's bytes, as hex
    std::string tail;   // the rest of the one-kbyte image
};

Assembly assemble(const std::string& source, long program_bytes) {
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-bin"});
    Assembly a;
    a.status = r.status;
    a.console = r.console;
    a.has_image = ws.exists("code.bin");
    if (a.has_image) {
        const std::string raw = ws.read("code.bin");
        const std::size_t n = std::min<std::size_t>(raw.size(), static_cast<std::size_t>(program_bytes));
        a.image = hex_bytes(raw.substr(0, n));
        a.tail = raw.substr(n);
    }
    return a;
}

struct DataCase {
    const char* what;
    std::string source;
    std::string bytes;
    long lines;
    int labels;
    int refs;
    std::vector<int> passes;
    int opcodes;
    int consts;
    std::string reading_warnings;
    std::string evaluation_warnings;
};

void expect_case(const DataCase& c) {
    const long n = byte_count(c.bytes);
    const Assembly a = assemble(c.source, n);
    EXPECT_EQ(a.status, 0) << c.what << "\n" << a.console;
    ASSERT_TRUE(a.has_image) << c.what << "\n" << a.console;
    EXPECT_EQ(a.image, c.bytes) << c.what;
    EXPECT_EQ(a.tail, std::string(1024 - n, '\xFF')) << c.what;
    EXPECT_EQ(a.console, ok_console({.lines = c.lines,
                                     .labels = c.labels,
                                     .refs = c.refs,
                                     .passes = c.passes,
                                     .bytes = n,
                                     .opcodes = c.opcodes,
                                     .consts = c.consts,
                                     .reading = c.reading_warnings,
                                     .evaluation = c.evaluation_warnings}))
        << c.what;
}

// ---------------------------------------------------------------------------
// Plain items and strings

TEST(DataItems, NumbersAndStringsAreStoredLowByteFirst) {
    const DataCase cases[] = {
        {"three words in one record", ".WORD 1,2,3\n", "01 00 02 00 03 00", 1, 0, 0, {}, 0, 0, "", ""},
        {"string then number, case kept", ".BYTE 'aB',0\n", "61 42 00", 1, 0, 0, {}, 0, 0, "", ""},
        {"semicolon inside a string, blanks around the comma", ".byte 'a;b' , 'C'\n", "61 3B 62 43", 1, 0, 0, {}, 0,
         0, "", ""},
        {"negative and 8-byte items", ".WORD -1\n.QUAD -1\n.QUAD 1\n",
         join({"FF FF", repeat_bytes("FF", 8), "01", repeat_bytes("00", 7)}), 3, 0, 0, {}, 0, 0, "", ""},
        {"minus right after the comma", ".WORD 1,-2, 3\n.DOUBLE -X'10\n", "01 00 FE FF 03 00 F0 FF FF FF", 2, 0, 0,
         {}, 0, 0, "", ""},
        {"8-byte items of both signs", ".QUAD 2147483647, -2147483648\n",
         "FF FF FF 7F 00 00 00 00 00 00 00 80 FF FF FF FF", 1, 0, 0, {}, 0, 0, "", ""},
        {"limits of the byte and word fields", ".BYTE 255,-256\n.WORD 65535,-65536\n", "FF 00 FF FF 00 00", 2, 0, 0,
         {}, 0, 0, "", ""},
        {"empty string makes an empty record", ".BYTE ''\n.BYTE 1\n", "01", 2, 0, 0, {}, 0, 0, "", ""},
        // longer than a token (80 characters): stored whole, the case kept
        {"a string of 100 characters", ".BYTE '" + std::string(50, 'a') + std::string(50, 'B') + "'\n",
         join({repeat_bytes("61", 50), repeat_bytes("42", 50)}), 1, 0, 0, {}, 0, 0, "", ""},
        {"constants are numbers", "TEN .EQU 10\n.WORD TEN, -TEN\n", "0A 00 F6 FF", 2, 0, 0, {}, 0, 1, "", ""},
        {"floating-point items", ".FLOAT 1.5, -2.5\n.LONG 1.5\n",
         "00 00 C0 3F 00 00 20 C0 00 00 00 00 00 00 F8 3F", 2, 0, 0, {}, 0, 0, "", ""},
        {"floating-point bit patterns", ".FLOAT X'3F800000\n.LONG X'3FF0000000000001\n",
         "00 00 80 3F 01 00 00 00 00 00 F0 3F", 2, 0, 0, {}, 0, 0, "", ""},
    };
    for (const DataCase& c : cases) expect_case(c);
}

// ---------------------------------------------------------------------------
// Expressions: recorded while reading, evaluated with the final addresses

TEST(DataCalculations, ExpressionsUseFinalAddresses) {
    const DataCase cases[] = {
        {"constants only", ".DOUBLE 5+3\n", "08 00 00 00", 1, 0, 0, {}, 0, 0, "", ""},
        {"first term takes the item's sign", ".DOUBLE -5+3, 7-10\n", "FE FF FF FF FD FF FF FF", 1, 0, 0, {}, 0, 0,
         "", ""},
        {"label at 100 plus 4", "NOP\n.ALIGN 256\nL: NOP\n.DOUBLE L+4\n",
         join({"A2", repeat_bytes("FF", 255), "A2", "04 01 00 00"}), 4, 1, 0, {}, 2, 0, "", ""},
        {"difference of two labels", "A: .WORD 1,2,3\nB: .DOUBLE B-A\n", "01 00 02 00 03 00 06 00 00 00", 2, 2, 0,
         {}, 0, 0, "", ""},
        {"8-byte expression, next one starts from 0", "L: .QUAD L-1, 5+2\n",
         join({repeat_bytes("FF", 8), "07", repeat_bytes("00", 7)}), 1, 1, 0, {}, 0, 0, "", ""},
        {"expression between plain items, after a shrunk branch", "BR L\nNOP\nL: .WORD 1, L+1, 2\n",
         "EA 03 A2 01 00 04 00 02 00", 3, 1, 1, {1}, 2, 0, "", ""},
        {"label before a directive names its first item; a lone label is its address",
         "NOP\nTAB: .WORD 5,6\n.DOUBLE TAB+2, TAB\n", "A2 05 00 06 00 03 00 00 00 01 00 00 00", 3, 1, 0, {}, 1, 0,
         "", ""},
        {"constants and a negated label", "FIVE .EQU 5\nNOP\nNOP\nL: .DOUBLE FIVE+L, -L+FIVE\n",
         "A2 A2 07 00 00 00 03 00 00 00", 4, 1, 0, {}, 2, 1, "", ""},
        {"label after the last record is the end address", ".BYTE 1,2,3\n.DOUBLE E-2\nE:\n",
         "01 02 03 05 00 00 00", 3, 1, 0, {}, 0, 0, "", ""},
    };
    for (const DataCase& c : cases) expect_case(c);
}

// ---------------------------------------------------------------------------
// Out-of-range warnings: a plain item warns while it is read, with the count
// of lines completed so far; an expression warns during the evaluation, with
// the count at the end of the reading pass.

TEST(DataWarnings, ReadingPassAndEvaluation) {
    const DataCase cases[] = {
        {"byte 300 stored as 2C", ".BYTE 300\n", "2C", 1, 0, 0, {}, 0, 0, warning(1, "Byte"), ""},
        {"warning before the line is complete", "NOP\n.BYTE 1,300,2\n", "A2 01 2C 02", 2, 0, 0, {}, 1, 0,
         warning(1, "Byte"), ""},
        {"first line not yet complete", ".BYTE 256,-257\n", "00 FF", 1, 0, 0, {}, 0, 0,
         warning(0, "Byte") + warning(1, "Byte"), ""},
        {"blank lines passed while looking ahead", ".BYTE 256\n\n\nNOP\n", "00 A2", 4, 0, 0, {}, 1, 0,
         warning(3, "Byte"), ""},
        {"word field", ".WORD 65536, -65537\n", "00 00 FF FF", 1, 0, 0, {}, 0, 0,
         warning(0, "Word") + warning(1, "Word"), ""},
        {"no warning for 4- and 8-byte items", ".DOUBLE 4294967295\n.QUAD 99999999999\n",
         "FF FF FF FF FF E7 76 48 17 00 00 00", 2, 0, 0, {}, 0, 0, "", ""},
        {"expressions warn during the evaluation", "L: .BYTE L+300, 400\n.WORD L-65537\nNOP\n", "2C 90 FF FF A2", 3,
         1, 0, {}, 1, 0, warning(1, "Byte"), warning(3, "Byte") + warning(3, "Word")},
    };
    for (const DataCase& c : cases) expect_case(c);
}

// ---------------------------------------------------------------------------
// Faults in item lists: one error line, no image

TEST(DataErrors, FaultyItemsStopTheRun) {
    struct Case {
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {"NOP\n.WORD 1,,2\n", "Error in line 2 : ** Syntax Error (prog.s)"},
        {".BYTE --2\n", "Error in line 1 : ** Syntax Error (prog.s)"},
        {".WORD 1,--2\n", "Error in line 1 : ** Syntax Error (prog.s)"},
        // the quoted item ends the line, so the reader stands on the next one
        {"NOP\n.WORD 'AB'\nNOP\n", "Error in line 3 : *'AB'* Constant expected (prog.s)"},
        {".DOUBLE 1,'A',2\n", "Error in line 1 : *'A'* Constant expected (prog.s)"},
        {".QUAD 'A'\n", "Error in line 2 : *'A'* Constant expected (prog.s)"},
        {".BYTE -'AB'\n", "Error in line 2 : *'AB'* Constant expected (prog.s)"},
        {".BYTE 1, -'AB'\n", "Error in line 2 : *'AB'* Constant expected (prog.s)"},
        {".FLOAT XVAL\n", "Error in line 2 : *XVAL* Constant expected (prog.s)"},
        {".LONG 1.5X, 2\n", "Error in line 1 : *1.5X* Constant expected (prog.s)"},
        {".FLOAT X'3F80\n", "Error in line 2 : *X'3F80* Syntax Error (prog.s)"},
        {".LONG X'3F800000\n", "Error in line 2 : *X'3F800000* Syntax Error (prog.s)"},
        {".FLOAT 1.0, 3.5E38\n", "Error in line 2 : *3.5E38* Constant out of range (prog.s)"},
        {".LONG 1E309\n", "Error in line 2 : *1E309* Constant out of range (prog.s)"},
        // only the first fault is shown; nothing after the statement is read
        {".WORD 1,,2\n.BYTE 'A',,\nFOO R0\n", "Error in line 1 : ** Syntax Error (prog.s)"},
    };
    for (const Case& c : cases) {
        const Assembly a = assemble(c.source, 0);
        EXPECT_EQ(a.status, 1) << c.source;
        EXPECT_FALSE(a.has_image) << c.source;
        EXPECT_EQ(a.console, error_console(c.line)) << c.source;
    }
}

// A label term that names no label: two lines per term, with the search
// position and the two search parameters the label table leaves, then the name
// in twelve columns. Every such term is reported; no image is written.
TEST(DataErrors, UndefinedLabelTermsAreReportedOneByOne) {
    struct Case {
        const char* what;
        std::string source;
        long lines;
        int labels;
        std::string messages;
    };
    auto message = [](int lab_in, int limes, int start, const std::string& name12) {
        return "Error in calculation : " + col(lab_in, 5) + col(limes, 5) + col(start, 5) + "\n" + name12 +
               " not defined !\n";
    };
    const Case cases[] = {
        {"empty label table", ".DOUBLE NOWHERE+1\n", 1, 0, message(0, -1, 0, "NOWHERE     ")},
        {"three labels, three undefined terms", "A: NOP\nB: NOP\nC: .DOUBLE A+X1-B, Y2, C-ZZZZZZZZZZZZZZ\n", 3, 3,
         message(0, 1, 2, "X1          ") + message(0, 1, 2, "Y2          ") + message(0, 1, 2, "ZZZZZZZZZZZZZZ")},
        {"four labels", "A: B: C: D: .WORD 1\n.BYTE 2+Q-A\n", 2, 4, message(0, 2, 4, "Q           ")},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.console, closing_console({.lines = c.lines, .labels = c.labels}) + c.messages + kSorry) << c.what;
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << c.what;
    }
}

}  // namespace
}  // namespace velmot::e2e
