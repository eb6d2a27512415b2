// End-to-end tests of -k: the reading pass goes on after an error at the
// start of the next line, every further error is reported the same way, the
// undefined labels after the pass too; at most 100 errors; no image, and
// with -list the listing with each error line under its statement.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string kThreeFaults =
    " NOP\r\n"
    " FOO R0\r\n"       // not in the table
    " ADDQD 9,R0\r\n"   // a quick value out of range
    " MEID R0,R1\r\n"   // an odd destination register, found after the last token
    " BR NOWHERE\r\n"   // a label that is never defined
    " NOP\r\n";

TEST(KeepGoing, EveryErrorOfTheRunIsReported) {
    Workspace ws;
    ws.write("prog.s", kThreeFaults);
    ws.write("boot_rom.txt", "an image of an earlier run\r\n");
    const Result r = ws.run({"prog.s", "-k", "-list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + kProgress +
                             "\rError in line 2 : *FOO       * Syntax Error (prog.s)\n"
                             "\rError in line 3 : *9* Constant out of range (prog.s)\n"
                             // the console names the line of the next token
                             "\rError in line 5 : *R1* Illegal register (prog.s)\n"
                             "\r     6\n"
                             "     0 Destination-Labels\n"
                             "Error : Destination of NOWHERE      not defined !\n" +
                             kSorry);
    EXPECT_EQ(r.errors,
              "prog.s:2:2: error: Syntax Error at 'FOO'\n"
              "prog.s:3:8: error: Constant out of range at '9'\n"
              "prog.s:4:10: error: Illegal register at 'R1'\n"
              "prog.s:5:5: error: Destination of NOWHERE not defined\n");
    // No image: the one there stays as it was. The listing has every error
    // under the line of its statement; the addresses are those of the
    // records as read (NOP 1 byte, the failed ADDQD none, MEID 3, BR with
    // its displacement reserved in four bytes 5).
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"boot_rom.txt", "prog.s", "prog.s.LST"}));
    EXPECT_EQ(ws.read("boot_rom.txt"), "an image of an earlier run\r\n");
    EXPECT_EQ(ws.read("prog.s.LST"), "00000000   NOP\r\n"
                                     "           FOO R0\r\n"
                                     "*** prog.s:2:2: error: Syntax Error at 'FOO'\r\n"
                                     "00000001   ADDQD 9,R0\r\n"
                                     "*** prog.s:3:8: error: Constant out of range at '9'\r\n"
                                     "00000001   MEID R0,R1\r\n"
                                     "*** prog.s:4:10: error: Illegal register at 'R1'\r\n"
                                     "00000004   BR NOWHERE\r\n"
                                     "*** prog.s:5:5: error: Destination of NOWHERE not defined\r\n"
                                     "00000009   NOP\r\n");
}

// The listing of a failed run is written like any other output: with -code
// the bytes of each record, an error after the code lines of its statement
// and in an include file under that file's line, one of a last line without
// line end on a line of its own; a listing that would replace the source is
// refused as in a successful run.
TEST(KeepGoing, ListingOfAFailedRun) {
    Workspace ws;
    std::filesystem::create_directory(ws.path("sub"));
    ws.write("prog.s", "L: .BYTE 1,2,3,4,5,6,7,8,9\r\n .INCLUDE 'x.inc'\r\n BSR L\r\n ZAP R1");
    ws.write("sub/x.inc", " FOO R0\r\n");
    const Result r = ws.run({"prog.s", "-k", "-list", "-code", "-Isub", "-bin"});
    EXPECT_EQ(r.status, 1);
    const std::string p28(28, ' ');
    EXPECT_EQ(ws.read("prog.s.LST"), "00000000  0102030405060708  L: .BYTE 1,2,3,4,5,6,7,8,9\r\n"
                                     "          09\r\n" +
                                         p28 + " .INCLUDE 'x.inc'\r\n" + p28 + " FOO R0\r\n" +
                                         "*** sub/x.inc:1:2: error: Syntax Error at 'FOO'\r\n"
                                         "00000009  0200000000         BSR L\r\n" +
                                         p28 + " ZAP R1\r\n"
                                         "*** prog.s:4:2: error: Syntax Error at 'ZAP'\r\n");
    EXPECT_FALSE(ws.exists("code.bin"));

    Workspace refused;
    refused.write("prog.s", " .INCLUDE 'prog.s.LST'\r\n");
    refused.write("prog.s.LST", " FOO R0\r\n");
    const Result named = refused.run({"prog.s", "-k", "-list"});
    EXPECT_EQ(named.status, 1);
    EXPECT_NE(named.console.find("Error : listing file \"prog.s.LST\" is also the include file"), std::string::npos)
        << named.console;
    EXPECT_EQ(refused.files(), (std::vector<std::string>{"prog.s", "prog.s.LST"}));
    EXPECT_EQ(refused.read("prog.s.LST"), " FOO R0\r\n");
}

TEST(KeepGoing, WithoutItTheFirstErrorEndsThePass) {
    Workspace ws;
    ws.write("prog.s", kThreeFaults);
    const Result r = ws.run({"prog.s"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + kProgress + "\rError in line 2 : *FOO       * Syntax Error (prog.s)\n" + kSorry);
    EXPECT_EQ(r.errors, "prog.s:2:2: error: Syntax Error at 'FOO'\n");
}

TEST(KeepGoing, AtMostAHundredErrors) {
    std::string source;
    for (int i = 0; i < 120; ++i) source += " FOO\r\n";
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-k"});
    EXPECT_EQ(r.status, 1);
    std::string expected = kBanner + kProgress;
    // Each FOO ends its line, so the console names the line after it.
    for (int line = 2; line <= 101; ++line)
        expected += "\rError in line " + std::to_string(line) + " : *FOO       * Syntax Error (prog.s)\n";
    expected += "\rError : more than 100 errors, the rest are not reported\n" + kSorry;
    EXPECT_EQ(r.console, expected);
    int diagnostics = 0;
    for (std::size_t at = 0; (at = r.errors.find(": error: ", at)) != std::string::npos; ++at) ++diagnostics;
    EXPECT_EQ(diagnostics, 100);
    const std::string notice = "velmot: note: more than 100 errors, the rest are not reported\n";
    ASSERT_GE(r.errors.size(), notice.size());
    EXPECT_EQ(r.errors.substr(r.errors.size() - notice.size()), notice);
}

TEST(KeepGoing, ACleanSourceAssemblesAsWithoutIt) {
    const std::string source = "L: MOVD 5(R1),R0\r\n BR L\r\n .WORD 1,L\r\n";
    Workspace with, without;
    with.write("prog.s", source);
    without.write("prog.s", source);
    const Result a = with.run({"prog.s", "-k", "-list"});
    const Result b = without.run({"prog.s", "-list"});
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.console, b.console);
    EXPECT_EQ(with.read("boot_rom.txt"), without.read("boot_rom.txt"));
    EXPECT_EQ(with.read("prog.s.LST"), without.read("prog.s.LST"));
}

}  // namespace
}  // namespace velmot::e2e
