// Include files that include further files, through the real binary: the
// statements of every file come in reading order as if written in one file;
// error lines name the file being read and its own line at every depth, and
// the file below it again when it ends; more than 16 include files one inside
// the other, and a file that is being read already, are errors of the
// .INCLUDE. The listing of nested include files is in test_listing.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, text; the first is the main file

void write_all(const Workspace& ws, const Files& files) {
    for (const auto& f : files) {
        std::filesystem::create_directories(std::filesystem::path(ws.path(f.first)).parent_path());
        ws.write(f.first, f.second);
    }
}

// The name of file k (1 = the main file) of a chain.
std::string chain_name(int k) {
    return k == 1 ? std::string("prog.s") : std::string("l").append(std::to_string(k)).append(".inc");
}

// A chain of n files, each including the next: file k holds ".BYTE k", the
// .INCLUDE of file k + 1 and ".BYTE 64 + k"; the last one holds `leaf`
// instead of the .INCLUDE. `main_tail` ends the main file.
Files chain(int n, const std::string& leaf, const std::string& main_tail = "") {
    Files files;
    for (int k = 1; k <= n; ++k) {
        const std::string middle = k < n ? ".INCLUDE '" + chain_name(k + 1) + "'\r\n" : leaf;
        files.push_back({chain_name(k), ".BYTE " + std::to_string(k) + "\r\n" + middle + ".BYTE " +
                                            std::to_string(64 + k) + "\r\n" + (k == 1 ? main_tail : "")});
    }
    return files;
}

// The same statements in one file.
std::string chain_flat(int n, const std::string& leaf, const std::string& main_tail = "") {
    std::string text;
    for (int k = 1; k <= n; ++k) text += ".BYTE " + std::to_string(k) + "\r\n";
    text += leaf;
    for (int k = n; k >= 1; --k) text += ".BYTE " + std::to_string(64 + k) + "\r\n";
    return text + main_tail;
}

// A displacement of one byte: bit 7 clear, the value in seven bits of two's
// complement.
std::string disp1(int d) { return hex2(static_cast<unsigned>(d) & 0x7F); }

// The image of a chain of n with "L: NOP" as its leaf and "BR L" ending the
// main file: 01 .. n, the NOP, 64 + n .. 65, and BR (EA) back to the NOP.
std::string chain_image(int n) {
    std::string bytes;
    for (int k = 1; k <= n; ++k) bytes.append(hex2(k)).append(" ");
    bytes.append("A2");
    for (int k = n; k >= 1; --k) bytes.append(" ").append(hex2(64 + k));
    return bytes.append(" EA ").append(disp1(n - (2 * n + 1)));
}

// ---------------------------------------------------------------------------
// Reading order

TEST(NestedIncludes, ReadLikeTheSameStatementsWrittenFlat) {
    struct Case {
        const char* what;
        Files files;
        std::string flat;
        std::string bytes;
        long lines;  // every line read, of every file
        int labels, refs;
        std::vector<int> passes;
        int opcodes;
    };
    const std::string leaf = "L: NOP\r\n";
    const std::string tail = " BR L\r\n";
    const Case cases[] = {
        {"2 levels", chain(2, leaf, tail), chain_flat(2, leaf, tail), chain_image(2), 3 * 2 + 1, 1, 1, {1}, 2},
        {"3 levels", chain(3, leaf, tail), chain_flat(3, leaf, tail), chain_image(3), 3 * 3 + 1, 1, 1, {1}, 2},
        {"17 levels: 16 include files one inside the other", chain(17, leaf, tail), chain_flat(17, leaf, tail),
         chain_image(17), 3 * 17 + 1, 1, 1, {1}, 2},
        // A statement behind the .INCLUDE's operand comes after the whole
        // file; a last line without a line end, and an include file whose
        // last line is an .INCLUDE, hand back to the file below.
        {"3 levels: statements behind the operand, last lines without line ends",
         {{"prog.s", ".INCLUDE 'a.inc' .BYTE 9\r\n.BYTE 8"},
          {"a.inc", ".BYTE 1\r\n.INCLUDE 'b.inc'"},
          {"b.inc", "  .INCLUDE 'c.inc' ; c\r\n.BYTE 3"},
          {"c.inc", "NOP"}},
         // (a.inc's quoted operand, which ends the file, counts a line, as at the end of a main file)
         ".BYTE 1\r\nNOP\r\n.BYTE 3\r\n.BYTE 9\r\n.BYTE 8", "01 A2 03 09 08", 4, 0, 0, {}, 1},
        {"3 levels: each include file ends with its .INCLUDE's line",
         {{"prog.s", ".INCLUDE 'a.inc'\r\n.BYTE 4\r\n"},
          {"a.inc", ".BYTE 1\r\n.INCLUDE 'b.inc'\r\n"},
          {"b.inc", ".INCLUDE 'c.inc' ; last\r\n"},
          {"c.inc", ".BYTE 3\r\n"}},
         ".BYTE 1\r\n.BYTE 3\r\n.BYTE 4\r\n", "01 03 04", 6, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Workspace nested;
        write_all(nested, c.files);
        const Result r = nested.run({"prog.s", "-bin", "-0"});
        const long n = static_cast<long>(c.bytes.size() + 1) / 3;
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.console << r.errors;
        EXPECT_EQ(r.console, ok_console({.lines = c.lines,
                                         .labels = c.labels,
                                         .refs = c.refs,
                                         .passes = c.passes,
                                         .bytes = n,
                                         .opcodes = c.opcodes}))
            << c.what;
        EXPECT_EQ(r.errors, "") << c.what;
        ASSERT_TRUE(nested.exists("code.bin")) << c.what;
        EXPECT_EQ(hex_bytes(nested.read("code.bin")), c.bytes) << c.what;

        Workspace flat;
        flat.write("prog.s", c.flat);
        const Result f = flat.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(f.status, 0) << c.what << "\n" << f.console;
        EXPECT_EQ(flat.read("code.bin"), nested.read("code.bin")) << c.what;
    }
}

// The same file may be read again wherever it is not being read already.
TEST(NestedIncludes, TheSameFileTwiceIsNoCycle) {
    struct Case {
        const char* what;
        Files files;
        std::string bytes;
    };
    const Case cases[] = {
        {"in two branches",
         {{"prog.s", ".INCLUDE 'a.inc'\r\n.INCLUDE 'b.inc'\r\n"},
          {"a.inc", ".INCLUDE 'c.inc'\r\n.BYTE 1\r\n"},
          {"b.inc", ".INCLUDE 'c.inc'\r\n.BYTE 2\r\n"},
          {"c.inc", ".BYTE 7\r\n"}},
         "07 01 07 02"},
        {"twice, one after the other, inside an include file",
         {{"prog.s", ".INCLUDE 'a.inc'\r\n"}, {"a.inc", ".INCLUDE 'c.inc'\r\n.INCLUDE 'c.inc'\r\n"}, {"c.inc", ".BYTE 7\r\n"}},
         "07 07"},
        {"a file of the same name in another folder is another file",
         {{"prog.s", ".INCLUDE 'sub/x.inc'\r\n"}, {"sub/x.inc", ".BYTE 1\r\n.INCLUDE 'x.inc'\r\n"}, {"x.inc", ".BYTE 2\r\n"}},
         "01 02"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        write_all(ws, c.files);
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.console << r.errors;
        EXPECT_EQ(r.errors, "") << c.what;
        EXPECT_EQ(hex_bytes(ws.read("code.bin")), c.bytes) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Error lines

// The notes of an error in file k of a chain: each file below it includes
// the next on its second line.
std::string chain_notes(int k) {
    std::string notes;
    for (int j = k - 1; j >= 1; --j) notes += chain_name(j) + ":2:1: note: included from here\n";
    return notes;
}

// Four files, each including the next on its second line.
Files four_files() {
    return {{"prog.s", "NOP\r\n.INCLUDE 'a.inc'\r\nNOP\r\n"},
            {"a.inc", "NOP\r\n.INCLUDE 'b.inc'\r\nNOP\r\n"},
            {"b.inc", "NOP\r\n.INCLUDE 'c.inc'\r\nNOP\r\n"},
            {"c.inc", "NOP\r\nNOP\r\n"}};
}

TEST(NestedIncludes, ErrorLinesNameTheFileAndItsLineAtEveryDepth) {
    struct Case {
        const char* what;
        Files files;  // four_files() with these texts instead
        std::string file;
        int line, column;
        std::string notes;  // where each file was included, innermost first
    };
    // Each file includes the next at its second line's .INCLUDE.
    const std::string from_prog = "prog.s:2:1: note: included from here\n";
    const std::string from_a = "a.inc:2:1: note: included from here\n";
    const std::string from_b = "b.inc:2:1: note: included from here\n";
    const Case cases[] = {
        {"main file, before the include files", {{"prog.s", "NOP\r\n  FOO R0\r\n.INCLUDE 'a.inc'\r\n"}}, "prog.s", 2, 3, ""},
        {"depth 1", {{"a.inc", "\r\nNOP\r\n FOO R0\r\n.INCLUDE 'b.inc'\r\n"}}, "a.inc", 3, 2, from_prog},
        {"depth 2", {{"b.inc", "; b\r\n\r\nNOP\r\n\tFOO R0\r\n.INCLUDE 'c.inc'\r\n"}}, "b.inc", 4, 2, from_a + from_prog},
        {"depth 3", {{"c.inc", "NOP\r\nNOP\r\nNOP\r\nNOP\r\nFOO R0\r\n"}}, "c.inc", 5, 1, from_b + from_a + from_prog},
        {"depth 2, after the file it includes", {{"b.inc", "NOP\r\n.INCLUDE 'c.inc'\r\n\r\n   FOO R0\r\n"}}, "b.inc", 4, 4,
         from_a + from_prog},
        {"depth 1, after the files below it", {{"a.inc", "NOP\r\n.INCLUDE 'b.inc'\r\nNOP\r\nFOO R0\r\n"}}, "a.inc", 4, 1,
         from_prog},
        {"main file, after every include file", {{"prog.s", "NOP\r\n.INCLUDE 'a.inc'\r\n\r\n FOO R0\r\n"}}, "prog.s", 4, 2, ""},
        {"main file, after include files that end with their .INCLUDE's line",
         {{"prog.s", ".INCLUDE 'a.inc'\r\nFOO R0\r\n"},
          {"a.inc", "NOP\r\n.INCLUDE 'b.inc'\r\n"},
          {"b.inc", ".INCLUDE 'c.inc'"}},
         "prog.s", 2, 1, ""},
        {"depth 1, after an include file without a final line end",
         {{"a.inc", ".INCLUDE 'b.inc' FOO R0\r\n"}, {"b.inc", "NOP\r\nNOP"}}, "a.inc", 1, 18, from_prog},
    };
    for (const Case& c : cases) {
        Files files = four_files();
        for (auto& f : files)
            for (const auto& changed : c.files)
                if (f.first == changed.first) f.second = changed.second;
        Workspace ws;
        write_all(ws, files);
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.console, error_console(error_line(c.line, key("FOO"), " Syntax Error", c.file))) << c.what;
        EXPECT_EQ(r.errors, c.file + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) +
                                ": error: Syntax Error at 'FOO'\n" + c.notes)
            << c.what;
        EXPECT_FALSE(ws.exists("code.bin")) << c.what;
    }
}

// The deepest of 17 files, and the main file after all of them.
TEST(NestedIncludes, ErrorLinesSeventeenFilesDeep) {
    {
        Workspace ws;
        write_all(ws, chain(17, "NOP\r\n  FOO R0\r\n"));
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.console, error_console(error_line(3, key("FOO"), " Syntax Error", "l17.inc")));
        EXPECT_EQ(r.errors, "l17.inc:3:3: error: Syntax Error at 'FOO'\n" + chain_notes(17));
    }
    {
        Workspace ws;
        write_all(ws, chain(17, "NOP\r\n", "\r\n FOO R0\r\n"));
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.console, error_console(error_line(5, key("FOO"), " Syntax Error")));
        EXPECT_EQ(r.errors, "prog.s:5:2: error: Syntax Error at 'FOO'\n");
    }
}

// ---------------------------------------------------------------------------
// The depth limit

// A 17th include file inside 16 is an error of its .INCLUDE, met before the
// operand is read: the file named is neither looked for nor read (here it
// does not exist). With -k the pass goes on behind the .INCLUDE's line.
TEST(NestedIncludes, SeventeenIncludeFilesOneInsideTheOtherAreAnError) {
    const std::string line = error_line(2, key(".INCLUDE"), " Include files nested deeper than 16", "l17.inc");
    const std::string diagnostic =
        "l17.inc:2:1: error: Include files nested deeper than 16 at '.INCLUDE'\n" + chain_notes(17);
    for (const bool keep_going : {false, true}) {
        Workspace ws;
        Files files = chain(18, "NOP\r\n");
        files.pop_back();  // l18.inc
        write_all(ws, files);
        std::vector<std::string> args = {"prog.s", "-bin", "-0", "-list"};
        if (keep_going) args.push_back("-k");
        const Result r = ws.run(args);
        EXPECT_EQ(r.status, 1);
        if (keep_going)
            EXPECT_EQ(r.console, kBanner + kProgress + "\r" + line + "\n\r" + col6(3 * 17) + "\n" +
                                     "     0 Destination-Labels\n" + kSorry);
        else
            EXPECT_EQ(r.console, error_console(line));
        EXPECT_EQ(r.errors, diagnostic);
        EXPECT_FALSE(ws.exists("code.bin"));
        EXPECT_EQ(ws.exists("prog.s.LST"), keep_going);  // -k: the listing of the failed run
    }
}

// ---------------------------------------------------------------------------
// A file that is being read already

TEST(NestedIncludes, AFileBeingReadAlreadyIsAnErrorNamingTheChain) {
    struct Case {
        const char* what;
        Files files;
        std::string link;  // made a symbolic link to a.inc, if not empty
        std::string console;
        std::string errors;
    };
    const std::string text = " Include file includes itself";
    const std::string at = ": error: Include file includes itself at ";
    // prog.s includes a.inc, a.inc includes b.inc, each on its first line.
    const std::string from_prog = "prog.s:1:1: note: included from here\n";
    const std::string from_a = "a.inc:1:1: note: included from here\n";
    const Case cases[] = {
        {"an include file including itself",
         {{"prog.s", ".INCLUDE 'a.inc'\r\nNOP\r\n"}, {"a.inc", "NOP\r\n.INCLUDE 'a.inc' NOP\r\n"}}, "",
         error_line(2, "'a.inc'", text, "a.inc"),
         "a.inc:2:10" + at + "''a.inc''\n" + from_prog + "velmot: error: a.inc includes itself: prog.s -> a.inc -> a.inc\n"},
        {"the main file including itself", {{"prog.s", "NOP\r\n  .INCLUDE 'prog.s'\r\nNOP\r\n"}}, "",
         // the operand ends its line: the console names the line of the next token
         error_line(3, "'prog.s'", text, "prog.s"),
         "prog.s:2:12" + at + "''prog.s''\nvelmot: error: prog.s includes itself: prog.s -> prog.s\n"},
        {"a.inc -> b.inc -> a.inc",
         {{"prog.s", ".INCLUDE 'a.inc'\r\n"}, {"a.inc", ".INCLUDE 'b.inc'\r\n"}, {"b.inc", "NOP\r\n.INCLUDE 'a.inc' NOP\r\n"}},
         "", error_line(2, "'a.inc'", text, "b.inc"),
         "b.inc:2:10" + at + "''a.inc''\n" + from_a + from_prog +
             "velmot: error: a.inc includes itself: prog.s -> a.inc -> b.inc -> a.inc\n"},
        {"another name of the same file",
         {{"prog.s", ".INCLUDE 'a.inc'\r\n"}, {"a.inc", ".INCLUDE 'b.inc'\r\n"}, {"b.inc", ".INCLUDE './a.inc' NOP\r\n"}},
         "", error_line(1, "'./a.inc'", text, "b.inc"),
         "b.inc:1:10" + at + "''./a.inc''\n" + from_a + from_prog +
             "velmot: error: ./a.inc includes itself: prog.s -> a.inc -> b.inc -> ./a.inc\n"},
        {"a symbolic link to the same file",
         {{"prog.s", ".INCLUDE 'a.inc'\r\n"}, {"a.inc", ".INCLUDE 'b.inc'\r\n"}, {"b.inc", ".INCLUDE 'link.inc' NOP\r\n"}},
         "link.inc", error_line(1, "'link.inc'", text, "b.inc"),
         "b.inc:1:10" + at + "''link.inc''\n" + from_a + from_prog +
             "velmot: error: link.inc includes itself: prog.s -> a.inc -> b.inc -> link.inc\n"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        write_all(ws, c.files);
        if (!c.link.empty()) std::filesystem::create_symlink("a.inc", ws.path(c.link));
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.console, error_console(c.console)) << c.what;
        EXPECT_EQ(r.errors, c.errors) << c.what;
        EXPECT_FALSE(ws.exists("code.bin")) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Conditional assembly

// An .IF of an include file stays open while the files it includes are
// read, and is closed in its own file; one left open in a deeper file is an
// error at its line when that file ends.
TEST(NestedIncludes, AnIfStaysOpenWhileTheFilesItIncludesAreRead) {
    {
        Workspace ws;
        write_all(ws, {{"prog.s", ".INCLUDE 'a.inc'\r\n.BYTE 9\r\n"},
                       {"a.inc", ".IF 1\r\n.INCLUDE 'b.inc'\r\n.BYTE 3\r\n.ELSE\r\n.BYTE 4\r\n.ENDIF\r\n"},
                       {"b.inc", ".IF 0\r\n.BYTE 5\r\n.ELSE\r\n.INCLUDE 'c.inc'\r\n.ENDIF\r\n.BYTE 2\r\n"},
                       {"c.inc", ".BYTE 1\r\n"}});
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 0) << r.console << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(hex_bytes(ws.read("code.bin")), "01 02 03 09");
    }
    Workspace ws;
    write_all(ws, {{"prog.s", ".INCLUDE 'a.inc'\r\n"},
                   {"a.inc", ".IF 1\r\n.INCLUDE 'b.inc'\r\n.ENDIF\r\n"},
                   {"b.inc", "NOP\r\n  .IF 1\r\nNOP\r\n"}});
    const Result r = ws.run({"prog.s", "-bin", "-0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, error_console(error_line(2, ".IF", " .IF without .ENDIF", "b.inc")));
    EXPECT_EQ(r.errors,
              "b.inc:2:3: error: .IF without .ENDIF at '.IF'\n"
              "a.inc:2:1: note: included from here\nprog.s:1:1: note: included from here\n");
}

// ---------------------------------------------------------------------------
// -k

// The pass goes on behind each error in the file where it stands, at every
// depth; an .INCLUDE of a file being read is skipped, and so is the one
// beyond the depth limit.
TEST(NestedIncludes, KeepGoingReportsEveryErrorAtEveryDepth) {
    Workspace ws;
    write_all(ws, {{"prog.s", " FOO R0\r\n.INCLUDE 'a.inc'\r\n BAR R0\r\n"},
                   {"a.inc", "NOP\r\n BAZ R1\r\n.INCLUDE 'b.inc'\r\n QUX R2\r\n.INCLUDE 'prog.s' NOP\r\nNOP\r\n"},
                   {"b.inc", "\r\n\r\n ZAP R3\r\nNOP\r\n"}});
    const Result r = ws.run({"prog.s", "-k", "-list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, kBanner + kProgress + "\r" + error_line(1, key("FOO"), " Syntax Error") + "\n\r" +
                             error_line(2, key("BAZ"), " Syntax Error", "a.inc") + "\n\r" +
                             error_line(3, key("ZAP"), " Syntax Error", "b.inc") + "\n\r" +
                             error_line(4, key("QUX"), " Syntax Error", "a.inc") + "\n\r" +
                             error_line(5, "'prog.s'", " Include file includes itself", "a.inc") + "\n\r" +
                             error_line(3, key("BAR"), " Syntax Error") + "\n\r" + col6(13) + "\n" +
                             "     0 Destination-Labels\n" + kSorry);
    EXPECT_EQ(r.errors,
              "prog.s:1:2: error: Syntax Error at 'FOO'\n"
              "a.inc:2:2: error: Syntax Error at 'BAZ'\n"
              "prog.s:2:1: note: included from here\n"
              "b.inc:3:2: error: Syntax Error at 'ZAP'\n"
              "a.inc:3:1: note: included from here\n"
              "prog.s:2:1: note: included from here\n"
              "a.inc:4:2: error: Syntax Error at 'QUX'\n"
              "prog.s:2:1: note: included from here\n"
              "a.inc:5:10: error: Include file includes itself at ''prog.s''\n"
              "prog.s:2:1: note: included from here\n"
              "velmot: error: prog.s includes itself: prog.s -> a.inc -> prog.s\n"
              "prog.s:3:2: error: Syntax Error at 'BAR'\n");
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"a.inc", "b.inc", "prog.s", "prog.s.LST"}));
    // Each error under its file's line in the listing.
    const std::string listing = ws.read("prog.s.LST");
    for (const char* under : {" BAZ R1\r\n*** a.inc:2:2: error: Syntax Error at 'BAZ'\r\n",
                              " ZAP R3\r\n*** b.inc:3:2: error: Syntax Error at 'ZAP'\r\n",
                              " BAR R0\r\n*** prog.s:3:2: error: Syntax Error at 'BAR'\r\n"})
        EXPECT_NE(listing.find(under), std::string::npos) << under << listing;
}

// An error that is not reported (-k after 100 errors) writes no chain either.
TEST(NestedIncludes, AnErrorNotReportedNamesNoChain) {
    std::string source;
    for (int i = 0; i < 100; ++i) source += "FOO R0\r\n";
    Workspace ws;
    write_all(ws, {{"prog.s", source + ".INCLUDE 'a.inc'\r\n"}, {"a.inc", ".INCLUDE 'a.inc' NOP\r\n"}});
    const Result r = ws.run({"prog.s", "-k"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors.find("includes itself"), std::string::npos) << r.errors;
    EXPECT_NE(r.console.find("more than 100 errors"), std::string::npos) << r.console;
}

}  // namespace
}  // namespace velmot::e2e
