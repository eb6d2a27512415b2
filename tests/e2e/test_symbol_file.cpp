// End-to-end tests of the symbol file (-sym): SOURCE.SYM holds one line per
// label (its address after the displacement passes) and per .EQU constant
// with an integer value, "VVVVVVVV K NAME" and CR LF, sorted by value, then
// name, labels and constants mixed; it is written only by a successful run and joins the check that no
// output names an input or another output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

std::string lines(const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\r\n";
    return s;
}

// Labels of every kind of place and constants of every number form. The
// branch's displacement is reserved with four bytes and shrinks to one, so
// every later label moves down by three bytes in the closing phase:
//   0 EA 03  BR to FWD          3 A2  NOP (FWD)
//   2 A2     NOP (MID)          4..7  alignment fill
//   8 01 00 00 00 .DOUBLE 1    12 02  .BYTE 2         13 the end
const std::string kSource = lines({
    "COUNT  .EQU 3",
    "BASE   .EQU X'1F00",
    "CHAR   .EQU 'A'",
    "MINUS  .EQU -2",
    "THREE  .EQU 3          ; sorts behind the label FWD of the same value",
    "ALIAS  .EQU COUNT      ; a constant naming a constant",
    "REG    .EQU R1         ; no number: not listed",
    "PI     .EQU 3.14       ; no integer: not listed",
    "start: br   fwd",
    "mid:   nop",
    "fwd:   nop",
    "       .ALIGN 8",
    "zeta:",
    "alpha: .DOUBLE 1       ; two labels on one record",
    "abcdefghijkl: .BYTE 2  ; a name of twelve characters",
    "last:                  ; after the last record: the end address",
});

const std::string kSymbols = lines({
    "00000000 L START",
    "00000002 L MID",
    "00000003 C ALIAS",
    "00000003 C COUNT",
    "00000003 L FWD",
    "00000003 C THREE",
    "00000008 L ALPHA",
    "00000008 L ZETA",
    "0000000C L ABCDEFGHIJKL",
    "0000000D L LAST",
    "00000041 C CHAR",
    "00001F00 C BASE",
    "FFFFFFFE C MINUS",
});

TEST(SymbolFile, LabelsAndConstantsSortedByValue) {
    Workspace ws;
    ws.write("prog.s", kSource);
    const Result r = ws.run({"prog.s", "-bin", "-0", "-sym"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("prog.s.SYM"), kSymbols);
    // The addresses are those of the image itself.
    EXPECT_EQ(hex_bytes(ws.read("code.bin")), "EA 03 A2 A2 FF FF FF FF 01 00 00 00 02");
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"code.bin", "prog.s", "prog.s.SYM"}));

    // The symbol file writes no text: the console and standard error of the
    // same run without it.
    Workspace plain;
    plain.write("prog.s", kSource);
    const Result without = plain.run({"prog.s", "-bin", "-0"});
    EXPECT_EQ(r.console, without.console);
    EXPECT_EQ(r.errors, without.errors);
    EXPECT_FALSE(plain.exists("prog.s.SYM"));
}

// Names of one value that begin alike: a shorter name before the longer
// ones it begins, labels and constants mixed.
TEST(SymbolFile, NameThatBeginsAnotherSortsFirst) {
    Workspace ws;
    ws.write("prog.s", lines({"ABCD .EQU 0", "ABX .EQU 0", "abc: ab: a: abcdefghijkl: abcdefghijk: NOP"}));
    const Result r = ws.run({"prog.s", "-sym"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("prog.s.SYM"), lines({"00000000 L A", "00000000 L AB", "00000000 L ABC", "00000000 C ABCD",
                                            "00000000 L ABCDEFGHIJK", "00000000 L ABCDEFGHIJKL", "00000000 C ABX"}));
}

TEST(SymbolFile, BesideTheListingAndNamedAfterTheFirstArgument) {
    struct Case {
        std::string source;  // the first argument
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"prog.s", {"-list", "-code", "-sym"}},
        {"sub/boot.asm", {"-sym", "-mif"}},
        {"noext", {"-sym", "-srec"}},
    };
    for (const Case& c : cases) {
        Workspace ws;
        std::filesystem::create_directories(std::filesystem::path(ws.path(c.source)).parent_path());
        ws.write(c.source, "entry: NOP\r\n");
        std::vector<std::string> args = {c.source};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 0) << c.source << "\n" << r.console;
        EXPECT_EQ(ws.read(c.source + ".SYM"), "00000000 L ENTRY\r\n") << c.source;
    }
}

TEST(SymbolFile, LabelsOfAnIncludeFileAndAnEmptySource) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n.INCLUDE 'lib.s'\r\nmain: NOP\r\n");
    ws.write("lib.s", "SIZE .EQU 16\r\nsub: .WORD 1\r\n");
    ASSERT_EQ(ws.run({"prog.s", "-sym"}).status, 0);
    EXPECT_EQ(ws.read("prog.s.SYM"), lines({"00000001 L SUB", "00000003 L MAIN", "00000010 C SIZE"}));

    Workspace empty;
    empty.write("prog.s", "; nothing\r\n");
    ASSERT_EQ(empty.run({"prog.s", "-sym"}).status, 0);
    EXPECT_TRUE(empty.exists("prog.s.SYM"));
    EXPECT_EQ(empty.read("prog.s.SYM"), "");
}

TEST(SymbolFile, NotWrittenByAFailedRun) {
    const char* sources[] = {
        "a: NOP\r\nFOO R0\r\n",        // reading pass
        "a: BR nowhere\r\n",           // closing phase
    };
    for (const char* source : sources) {
        Workspace ws;
        ws.write("prog.s", source);
        ws.write("prog.s.SYM", "old\r\n");
        const Result r = ws.run({"prog.s", "-sym"});
        EXPECT_EQ(r.status, 1) << source;
        EXPECT_EQ(r.console.substr(r.console.size() - kSorry.size()), kSorry) << source;
        EXPECT_EQ(ws.read("prog.s.SYM"), "old\r\n") << source;
        EXPECT_EQ(ws.files(), (std::vector<std::string>{"prog.s", "prog.s.SYM"})) << source;
    }
}

// A name that holds a control character, DEL or a character of 8 bits is
// a syntax error where it is defined (its token shown as written), so that
// no symbol file carries it; the name's first twelve characters and those
// beyond them alike.
TEST(SymbolFile, NameOfAnUnprintableCharacterIsAnErrorWhereItIsDefined) {
    const struct {
        const char* what;
        std::string line;  // the second line of the source
        std::string error;  // on standard error
    } cases[] = {
        {"a label with an 8-bit character", "L\xE4: NOP", "prog.s:2:1: error: Syntax Error at 'L\xE4'"},
        {"a label with DEL", "L\x7F: NOP", "prog.s:2:1: error: Syntax Error at 'L\x7F'"},
        {"a NUL beyond a long label's twelfth character", std::string("ABCDEFGHIJKLMN\0P: NOP", 22),
         std::string("prog.s:2:1: error: Syntax Error at 'ABCDEFGHIJKLMN\0P'", 53)},
        {"a constant with an 8-bit character", "K\xE4 .EQU 5", "prog.s:2:1: error: Syntax Error at 'K\xE4'"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", " NOP\r\n" + c.line + "\r\n NOP\r\n");
        const Result r = ws.run({"prog.s", "-sym"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.errors, c.error + "\n") << c.what;
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << c.what;
    }
}

TEST(SymbolFile, RefusedWhenItNamesAnotherFileOfTheRun) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* include;  // the include file's name, or nullptr
        std::string message;
    };
    const Case cases[] = {
        {"the image", {"prog.s", "-sym", "prog.s.SYM"}, nullptr,
         "Error : symbol file \"prog.s.SYM\" is also the image file \"prog.s.SYM\"\n"},
        {"an include file", {"prog.s", "-sym"}, "prog.s.SYM",
         "Error : symbol file \"prog.s.SYM\" is also the include file \"prog.s.SYM\"\n"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        if (c.include) {
            ws.write("prog.s", std::string(".INCLUDE '") + c.include + "'\r\n");
            ws.write(c.include, "NOP\r\n");
        } else {
            ws.write("prog.s", "NOP\r\n");
        }
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        const std::string tail = c.message + kSorry;
        ASSERT_GE(r.console.size(), tail.size()) << c.what;
        EXPECT_EQ(r.console.substr(r.console.size() - tail.size()), tail) << c.what << "\n" << r.console;
        if (c.include) {
            EXPECT_EQ(ws.read(c.include), "NOP\r\n") << c.what;
        }
        EXPECT_FALSE(ws.exists("boot_rom.txt")) << c.what;
    }
}

}  // namespace
}  // namespace velmot::e2e
