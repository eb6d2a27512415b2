// End-to-end tests of the command line, the console texts, the exit status
// and the statement loop, run through the real binary.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// The text with its carriage returns removed.
std::string to_lf(const std::string& s) {
    // Drops every carriage return, wherever it stands, and keeps the line feeds, so "NOP\r\nNOP"
    // becomes "NOP\nNOP" and the number of lines stays the same.
    std::string out;
    for (char c : s)
        if (c != '\r') out.push_back(c);
    return out;
}

// Hex text image of the given words (already as digits) filled to 256 words.
std::string text_image(const std::vector<std::string>& words) {
    // Each word holds four bytes with the lowest address in the last two digits: the bytes A2 A2
    // 57 00 are written as "0057A2A2". A last word that is only partly used must be padded with
    // zeros by the caller, and more than 256 words would make the fill count negative.
    std::string s;
    for (const auto& w : words) s += w + "\r\n";
    return s + zero_words(256 - static_cast<int>(words.size()));
}

// ---------------------------------------------------------------------------
// Command line, banner, usage and unreadable sources

TEST(DriverCommandLine, UsageWithoutSourceArgument) {
    // An empty first argument counts as no source at all, even when options and an output name
    // follow it.
    const std::vector<std::vector<std::string>> cases = {{}, {""}, {"", "-bin", "x.img"}};
    for (const auto& args : cases) {
        Workspace ws;
        const Result r = ws.run(args);
        EXPECT_EQ(r.console, kBanner + kUsage) << args.size() << " arguments";
        EXPECT_EQ(r.status, 1);
        // The third case names x.img as its output; the empty directory shows that neither this
        // nor a default image was created.
        EXPECT_TRUE(ws.files().empty());
    }
}

TEST(DriverCommandLine, UnreadableSourceIsNamedInFull) {
    const std::string long_name(90, 'q');
    // The first argument is taken as the source name whatever it looks like, so "-list" is
    // reported as a file and not as an option. The entry adir exists but is a directory, which
    // cannot be read as a source either. The name of 90 characters must appear uncut in this
    // message.
    const std::vector<std::vector<std::string>> cases = {
        {"nosuch.s"}, {"-list"}, {"adir"}, {"nosuch.s", "-bin"}, {long_name}};
    for (const auto& args : cases) {
        Workspace ws;
        std::filesystem::create_directory(ws.path("adir"));
        const Result r = ws.run(args);
        EXPECT_EQ(r.console, kBanner + "%-I- Anything wrong with input-file !: " + args[0] + "\n" + kSorry)
            << args[0];
        EXPECT_EQ(r.status, 1) << args[0];
        // The directory made above is the only entry expected in every case, also in the one with
        // -bin: a source that cannot be read leaves no image behind.
        EXPECT_EQ(ws.files(), std::vector<std::string>{"adir"}) << args[0];
    }
}

// A long source name opens the file of that whole name, not the file named
// by its first 80 characters; only the name shown in error lines is cut.
TEST(DriverCommandLine, LongSourceNameIsUsedWhole) {
    Workspace ws;
    const std::string name(80, 'a');
    // The two files differ in size and content, so the result tells which one was opened: NOP is
    // the single byte A2, while RETT 0 is the two bytes 42 00. Two bytes and the word 00000042 can
    // only come from the file with the long name.
    ws.write(name, crlf({"NOP"}));
    ws.write(name + "bbbbbbbbbb", crlf({"RETT 0"}));
    const Result r = ws.run({name + "bbbbbbbbbb"});
    EXPECT_EQ(r.console, ok_console({.lines = 1, .bytes = 2, .opcodes = 1}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ws.read("boot_rom.txt"), text_image({"00000042"}));

    ws.write(name + "cccccccccc", crlf({"FOO"}));
    const Result e = ws.run({name + "cccccccccc"});
    EXPECT_EQ(e.console, error_console("Error in line 2 : *" + key("FOO") + "* Syntax Error (" + name + ")"));
}

// ---------------------------------------------------------------------------
// Progress line and line counting

TEST(DriverProgress, CountRewrittenEveryThousandLines) {
    std::vector<std::string> lines = {"  nop"};
    // Comment lines and blank lines take turns after the one statement, so the count can reach
    // 2500 only if both kinds are counted.
    for (int i = 1; i < 2500; ++i) lines.push_back(i % 2 ? "; comment line" : "");
    Workspace ws;
    ws.write("prog.s", crlf(lines));
    const Result r = ws.run({"prog.s"});
    // Each count starts with a carriage return and no line feed follows it, so the next one is
    // written over it on a terminal. Only the final count, 2500, ends its line.
    EXPECT_EQ(r.console, kBanner + kProgress + "\r  1000\r  2000\r  2500\n" +
                             "     0 Destination-Labels\n     0 times Branch-folding.\n     0 Source-Labels.\n" +
                             " 1 bytes , 1 opcodes , 0 consts.\n");
    EXPECT_EQ(r.status, 0);
}

TEST(DriverProgress, ErrorLineOverwritesProgressCount) {
    std::vector<std::string> lines;
    for (int i = 1; i < 1500; ++i) lines.push_back("  NOP ; filler");
    lines.push_back("FOO R0");
    lines.push_back("BAR R1");
    Workspace ws;
    ws.write("prog.s", crlf(lines));
    const Result r = ws.run({"prog.s"});
    // With 1499 lines complete, the count for 1000 is already on the console and the one for 2000
    // is not. The error line begins with a carriage return and so replaces that count. BAR must
    // not be mentioned.
    EXPECT_EQ(r.console, error_console(error_line(1500, key("FOO"), " Syntax Error"), 1499));
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(ws.exists("boot_rom.txt"));
}

TEST(DriverProgress, FinalLineCountCountsCompletedLines) {
    struct Case {
        const char* name;
        std::string source;
        int lines;
    };
    // The count goes by line ends passed, not by statements: NOP without a line end gives 0, and
    // one MOVD spread over two lines gives 2. A comment that runs into the end of the file still
    // counts as a line. Ctrl-Z (1A) ends the source, so the unknown names after it raise no error.
    // The literal is split after \x1a because a hex escape takes in all hex digits that follow,
    // and the F of FOO is one.
    const Case cases[] = {
        {"no line end after last token", "NOP", 0},
        {"comment without line end", "NOP ; done", 1},
        {"one line", "NOP\r\n", 1},
        {"blank lines around", "\r\n\r\nNOP\r\n\r\n", 4},
        {"statement split after comma", "MOVD R0,\r\n  R1\r\n", 2},
        {"ctrl-z ends the file", "NOP\r\n\x1a" "FOO BAR\r\nBAZ\r\n", 1},
        {"ctrl-z inside a line", "NOP\x1a" "FOO\r\n", 0},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s"});
        // Only the split statement starts with M. It assembles to the two bytes 57 00, while every
        // other case is a single NOP, the byte A2.
        const bool movd = c.source[0] == 'M';
        EXPECT_EQ(r.console, ok_console({.lines = c.lines, .bytes = movd ? 2 : 1, .opcodes = 1})) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(ws.read("boot_rom.txt"), text_image({movd ? "00000057" : "000000A2"})) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Error lines

TEST(DriverErrors, OnlyTheFirstErrorIsShown) {
    std::vector<std::string> lines = {"start:  nop"};
    for (int i = 2; i < 12; ++i) lines.push_back("        nop");
    lines.push_back("FOO R0");
    lines.push_back("        movd r0,r1");
    lines.push_back("BAR R1");
    lines.push_back("SIZE .EQU 1");
    lines.push_back("SIZE .EQU 2");
    Workspace ws;
    ws.write("prog.s", crlf(lines));
    const Result r = ws.run({"prog.s"});
    // The name is spelled out with its padding here: FOO and seven blanks fill a field of ten
    // characters.
    EXPECT_EQ(r.console, error_console("Error in line 12 : *FOO" + std::string(7, ' ') + "* Syntax Error (prog.s)"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"});
}

TEST(DriverErrors, StatementLoopErrors) {
    struct Case {
        const char* name;
        std::string source;
        std::string line;
    };
    const std::string value41(41, '7');
    const Case cases[] = {
        {"unknown mnemonic", crlf({"NOP", "MOVDX R0,R1"}), error_line(2, key("MOVDX"), " Syntax Error")},
        {"MOV is no mnemonic", crlf({"MOV R0,R1"}), error_line(1, key("MOV"), " Syntax Error")},
        {"name followed by other directive", crlf({"FOO .BYTE 1"}), error_line(1, key("FOO"), " Syntax Error")},
        {"duplicate label", crlf({"A: NOP", "B: NOP", "a: NOP"}), error_line(3, pad12("A"), " Label already defined")},
        {"label of 32 characters", crlf({"NOP", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345: NOP"}), error_line(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345:", " Label to long")},
        {"constant name of 32 characters", crlf({"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 .EQU 1", "NOP"}),
         error_line(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", " Name longer than 31 characters")},
        {"external routine of 32 characters", crlf({".EXTERNAL ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "NOP"}),
         error_line(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", " Name longer than 31 characters")},
        {"duplicate constant, other case", crlf({"SIZE .EQU 16", "size .EQU 17", "NOP"}),
         error_line(3, "SIZE", " Constant Identifier already declared")},
        {"constant name starting with digit", crlf({"9ABC .EQU 1", "NOP"}), error_line(2, "9ABC", " Syntax Error")},
        {"constant value of 41 characters", crlf({"K .EQU " + value41, "NOP"}), error_line(2, value41, " Constant to long")},
        {"duplicate external routine", crlf({".EXTERNAL PUTC, GETC", ".EXTERNAL GETC", "NOP"}),
         error_line(3, "GETC", " Duplicate EXT-Routine")},
        {"second word after .TITLE", crlf({".TITLE MY PROG", "NOP"}), error_line(2, key("PROG"), " Syntax Error")},
        {".ALIGN without number", crlf({".ALIGN X", "NOP"}), error_line(2, "X", " Constant expected")},
        {".ALIGN 0", crlf({".ALIGN 0", "NOP"}), error_line(2, "0", " Constant out of range")},
        {".ALIGN negative", crlf({".ALIGN -4", "NOP"}), error_line(2, "4", " Constant out of range")},
        {".ASCII without string", crlf({"NOP", ".ASCII 12"}), error_line(2, key(".ASCII"), " Syntax Error")},
        {".ASCII at end of file", crlf({"NOP", ".ASCII"}), error_line(3, key(".ASCII"), " Syntax Error")},
        {"empty data item", crlf({".BYTE 1,,2"}), error_line(1, "", " Syntax Error")},
        // a backslash before a character that has no escape, or before the line end
        {".ASCII with an unknown escape", crlf({".ASCII \"a\\qb\"", "NOP"}), error_line(1, key(".ASCII"), " Syntax Error")},
        {".ASCII with a backslash before a blank", crlf({".ASCII \"a\\ b\"", "NOP"}),
         error_line(1, key(".ASCII"), " Syntax Error")},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s"});
        EXPECT_EQ(r.console, error_console(c.line)) << c.name;
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << c.name;
    }
}

TEST(DriverErrors, ItemNotClosedBeforeEndOfFile) {
    // A quote, a string or an index bracket is left open in each source, with and without a final
    // line end and once with line feeds only. The reader must stop at the end of the file with an
    // error instead of searching on for the closing character.
    const std::string cases[] = {
        "NOP\r\n .BYTE 'AB\r\n",
        "NOP\r\n .BYTE 1,'AB",
        "NOP\r\n MOVD R1[R2:W\r\n",
        "NOP\r\n .ASCII \"AB\r\nNOP\r\n",
        "NOP\n .BYTE 'AB\n",
    };
    for (const auto& source : cases) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s"});
        // Only the text before the line number and the text after the token are compared; the
        // number and the token between them are left open.
        const std::string head = kBanner + kProgress + "\rError in line ";
        const std::string tail = "* Syntax Error (prog.s)\n" + kSorry;
        EXPECT_EQ(r.console.substr(0, head.size()), head) << source;
        // This has to be an ASSERT: on a console shorter than the tail, the subtraction in the
        // next check would wrap around and substr would throw. The sum also keeps head and tail
        // from matching the same characters.
        ASSERT_GE(r.console.size(), head.size() + tail.size()) << source;
        EXPECT_EQ(r.console.substr(r.console.size() - tail.size()), tail) << source;
        EXPECT_EQ(r.status, 1) << source;
        EXPECT_FALSE(ws.exists("boot_rom.txt")) << source;
    }
}

TEST(DriverErrors, UndefinedLabelEndsRunAfterCounts) {
    Workspace ws;
    ws.write("prog.s", crlf({"start: nop", "       br nowhere", "       br start", "       br elsewhere"}));
    const Result r = ws.run({"prog.s"});
    // Undefined labels are found only after the whole source is read, so both are listed, in the
    // order of their references, and the valid branch between them gives no message. The run then
    // ends before the Branch-folding and Source-Labels counts.
    EXPECT_EQ(r.console, kBanner + kProgress + "\r     4\n     1 Destination-Labels\n" +
                             "Error : Destination of " + pad12("NOWHERE") + " not defined !\n" +
                             "Error : Destination of " + pad12("ELSEWHERE") + " not defined !\n" + kSorry);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"});
}

// ---------------------------------------------------------------------------
// Line ends and the end of the file

TEST(DriverLineEnds, LfOnlySourceReadsLikeCrlf) {
    std::vector<std::string> long_source = {"first: nop"};
    // With the first and the last statement this makes 2102 lines, enough to pass the progress
    // counts at 1000 and 2000 with both kinds of line end.
    for (int i = 0; i < 2100; ++i) long_source.push_back("; filler");
    long_source.push_back("  nop");
    struct Case {
        const char* name;
        std::string source;
        std::string console;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"statements and constants",
         crlf({"; header comment", "LOOP:", "  movd r0 ,", "    r1  ; split", "K .EQU X'41", "  .byte K,'b'",
               "  .ascii \"z\"", "  nop"}),
         ok_console({.lines = 8, .labels = 1, .bytes = 6, .opcodes = 2, .consts = 1}), {"62410057", "0000A27A"}},
        {"error after line ends", crlf({"NOP", "", "; c", "  nop", "", "FOO R0"}),
         error_console(error_line(6, key("FOO"), " Syntax Error")), {}},
        {"error at last token of a line", crlf({"X .EQU 1", "X .EQU 2", "", "NOP"}),
         error_console(error_line(4, "X", " Constant Identifier already declared")), {}},
        {"token ended by line end", "NOP\r\nNOP\r\nNOP", ok_console({.lines = 2, .bytes = 3, .opcodes = 3}),
         {"00A2A2A2"}},
        {"progress count", crlf(long_source), ok_console({.lines = 2102, .labels = 1, .bytes = 2, .opcodes = 2}),
         {"0000A2A2"}},
    };
    for (const auto& c : cases) {
        // Both forms of a source are held to the same expected console and image, line numbers
        // included.
        for (const bool lf : {false, true}) {
            Workspace ws;
            ws.write("prog.s", lf ? to_lf(c.source) : c.source);
            const Result r = ws.run({"prog.s"});
            const std::string what = std::string(c.name) + (lf ? " (LF)" : " (CR LF)");
            // An empty word list marks a case that must end in an error; a case that succeeds has
            // to list at least one word.
            if (c.words.empty()) {
                EXPECT_EQ(r.console, c.console) << what;
                EXPECT_EQ(r.status, 1) << what;
                EXPECT_FALSE(ws.exists("boot_rom.txt")) << what;
            } else {
                EXPECT_EQ(r.console, c.console) << what;
                EXPECT_EQ(r.status, 0) << what;
                EXPECT_EQ(ws.read("boot_rom.txt"), text_image(c.words)) << what;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Mnemonic search, constants, ignored directives, summary

TEST(DriverStatements, MnemonicsInAnyCaseAreCounted) {
    Workspace ws;
    // The comma and the open parenthesis before the last nop are skipped like blanks, so it still
    // counts as the fifth opcode.
    ws.write("prog.s", crlf({"nop", "NoP", "  MoVd r0,r1", "\tNOP\t; tab separated", ", (nop"}));
    const Result r = ws.run({"prog.s"});
    // A2 A2 57 00 | A2 A2
    EXPECT_EQ(r.console, ok_console({.lines = 5, .bytes = 6, .opcodes = 5}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ws.read("boot_rom.txt"), text_image({"0057A2A2", "0000A2A2"}));
}

TEST(DriverStatements, ConstantsAreSubstitutedWhereNumbersAreRead) {
    Workspace ws;
    // A constant is found in any letter case and can stand for a data item or for the operand of
    // .ALIGN. The first four bytes are 03 41 01 02. At address 4 the alignment to STEP, which is
    // 4, adds no fill, so B'101 follows directly as 05.
    ws.write("prog.s", crlf({"SIZE .EQU 3", "code .equ X'41", "  .BYTE SIZE,Code", "ABCDEFGHIJKLMN .EQU 1",
                             "ABCDEFGHIJKLMO .EQU 2", "STEP .EQU 4", "  .BYTE ABCDEFGHIJKLMN,abcdefghijklmo",
                             "  .ALIGN step", "  .BYTE B'101"}));
    const Result r = ws.run({"prog.s"});
    // Names are significant beyond twelve characters: two constants.
    EXPECT_EQ(r.console, ok_console({.lines = 9, .bytes = 5, .consts = 5}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ws.read("boot_rom.txt"), text_image({"02014103", "00000005"}));
}

TEST(DriverStatements, IgnoredDirectivesAndSummary) {
    Workspace ws;
    // Whatever follows .TYPE and .SIZE on their lines is skipped with them: the two nops and the
    // movd there add no bytes and no opcodes, which leaves three opcodes. .ALIGN and .ASCII do
    // take effect. After A2 57 00 one fill byte leads to address 4, and the summary's 7 bytes
    // include it.
    ws.write("prog.s", crlf({
                           "        .TITLE  demo",
                           "        .MODULE m1",
                           "        .PROGRAM",
                           "        .EXTERNAL PUTC, GETC ,PUTS",
                           "        .externals OTHER",
                           "        .GLOBL  main",
                           "        .LCOMM  buf, 16",
                           "#NO_APP",
                           "        .TEXT",
                           "        .TYPE   main,@function nop nop",
                           "main:   nop",
                           "        .DEBUG",
                           "        .OPT_ON",
                           "        movd r0,r1",
                           "        .OPT_OFF",
                           "        .SIZE   main,.-main  movd r0,r1",
                           "        .align 4",
                           "        .ascii \"ok\"",
                           "        .text",
                           "        nop",
                       }));
    const Result r = ws.run({"prog.s"});
    // A2 57 00 | fill | 6F 6B A2
    EXPECT_EQ(r.console, ok_console({.lines = 20, .labels = 1, .bytes = 7, .opcodes = 3}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(ws.read("boot_rom.txt"), text_image({"000057A2", "00A26B6F"}));
}

TEST(DriverStatements, EmptySourceWritesFillOnly) {
    // No source here holds a statement: nothing at all, then only comments and blanks, then only
    // commas. Each is a successful run that writes a full image of zero words.
    const std::string cases[] = {"", "; only a comment\r\n\r\n   \r\n", " , ,\r\n"};
    for (const auto& source : cases) {
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s"});
        int lines = 0;
        for (char c : source) lines += c == '\n';
        EXPECT_EQ(r.console, ok_console({.lines = lines})) << source;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(ws.read("boot_rom.txt"), zero_words(256)) << source;
    }
}

// ---------------------------------------------------------------------------
// Table capacities

TEST(DriverCapacities, FullTablesStopTheRun) {
    struct Case {
        const char* name;
        std::string line;  // %d is replaced by the running number
        int fits;
        const char* capacity;
    };
    // Each line needs exactly two %d, as it serves as the format for two numbers. Where a number
    // has no use, it is put behind a semicolon and read as a comment.
    const Case cases[] = {
        // as many constants as labels: room for real hardware headers
        {"constants", "K%d .EQU %d", 4095, "outside table KONST_AR (1..4095, capacity 4095)"},
        {"alignments", ".ALIGN 2 ; %d %d\r\nNOP", 99, nullptr},
        {"external routines", ".EXTERNAL R%d ; %d", 101, nullptr},
    };
    for (const auto& c : cases) {
        // Every table is filled exactly and then with one entry more, so a capacity that shrinks
        // or grows by one fails the test.
        for (const int n : {c.fits, c.fits + 1}) {
            std::string source;
            for (int i = 1; i <= n; ++i) {
                char buf[80];
                std::snprintf(buf, sizeof buf, c.line.c_str(), i, i);
                source += std::string(buf) + "\r\n";
            }
            Workspace ws;
            ws.write("prog.s", source);
            const Result r = ws.run({"prog.s"});
            if (n == c.fits) {
                EXPECT_EQ(r.status, 0) << c.name << " " << n << "\n" << r.console;
                EXPECT_TRUE(ws.exists("boot_rom.txt")) << c.name;
            } else {
                // A full table ends the run with status 201, unlike the status 1 of an error in
                // the source, and no image is written.
                EXPECT_EQ(r.status, 201) << c.name << " " << n << "\n" << r.console;
                // Only the constants have a message to look for; for the other two tables the
                // status alone is checked.
                if (c.capacity) {
                    EXPECT_NE(r.console.find(c.capacity), std::string::npos) << r.console;
                }
                EXPECT_FALSE(ws.exists("boot_rom.txt")) << c.name;
            }
        }
    }
}

TEST(DriverCapacities, AlignmentsBeforeEveryRecord) {
    std::string source;
    // 99 is the largest number of alignments that fits the table. The first one stands at address
    // 0 and moves nothing; each later one adds a single fill byte after the NOP before it.
    for (int i = 0; i < 99; ++i) source += ".ALIGN 2\r\nNOP\r\n";
    Workspace ws;
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s"});
    // 99 NOPs at the addresses 0, 2, ... 196.
    EXPECT_EQ(r.console, ok_console({.lines = 198, .bytes = 197, .opcodes = 99}));
    // Each word holds two NOPs with their fill bytes, A2 00 A2 00, so 49 words take the first 98
    // NOPs up to address 195. The last NOP, at 196, begins a word of its own.
    std::vector<std::string> words(49, "00A200A2");
    words.push_back("000000A2");
    EXPECT_EQ(ws.read("boot_rom.txt"), text_image(words));
}

}  // namespace
}  // namespace velmot::e2e
