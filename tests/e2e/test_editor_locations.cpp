// The lines for editors of faulty sources, read back as two common editors
// read them: VS Code's gcc problem matcher and Vim's default errorformat.
// Each names a file that opens from the folder the program was run in (an
// include file by the path it was found at), a line of it and a column
// inside that line; an error in an include file or a macro expansion is
// followed by notes at the places that led there, innermost first; with -k
// the lines come in the order the source is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// VS Code's $gcc problem matcher.
const std::regex kGccMatcher(R"(^(.*?):(\d+):(\d*):?\s+(?:fatal\s+)?(warning|error):\s+(.*)$)");

struct Location {
    std::string file;
    int line = 0, column = 0;
    std::string message;
    bool operator==(const Location&) const = default;
};

std::optional<Location> read_gcc(const std::string& line) {
    std::smatch m;
    if (!std::regex_match(line, m, kGccMatcher)) return std::nullopt;
    return Location{m[1], std::stoi(m[2]), m[3].length() > 0 ? std::stoi(m[3]) : 0, m[4].str() + ": " + m[5].str()};
}

// Vim's default errorformat, as far as it reads lines of this form: its
// entries are tried in order, and the first that matches the whole line
// wins. %f is a run of the characters of 'isfname' (its default on Unix),
// %l and %c runs of digits, %m the rest of the line.
std::optional<Location> read_vim(const std::string& line) {
    const std::string f = "([A-Za-z0-9/._+,#$%~=-]+)";
    struct Entry {
        std::regex pattern;
        bool has_column;
    };
    static const Entry entries[] = {
        {std::regex("^" + f + R"(:(\d+):(\d+):(.*)$)"), true},  // %f:%l:%c:%m
        {std::regex("^" + f + R"(\((\d+)\):(.*)$)"), false},    // %f(%l):%m
        {std::regex("^" + f + R"(:(\d+):(.*)$)"), false},       // %f:%l:%m
    };
    for (const Entry& e : entries) {
        std::smatch m;
        if (!std::regex_match(line, m, e.pattern)) continue;
        Location at{m[1], std::stoi(m[2]), e.has_column ? std::stoi(m[3]) : 0, m[e.has_column ? 4 : 3]};
        if (!at.message.empty() && at.message[0] == ' ') at.message.erase(0, 1);
        return at;
    }
    return std::nullopt;
}

// The place must lie inside the file as the editor opens it: the line
// exists, the column is at most its length + 1.
void expect_inside(const Workspace& ws, const Location& at, const std::string& what) {
    ASSERT_TRUE(ws.exists(at.file)) << what << ": " << at.file;
    const std::vector<std::string> lines = lines_of(ws.read(at.file));
    ASSERT_GE(at.line, 1) << what;
    ASSERT_LE(at.line, static_cast<int>(lines.size())) << what << ": " << at.file;
    std::string text = lines[static_cast<std::size_t>(at.line - 1)];
    if (!text.empty() && text.back() == '\r') text.pop_back();
    EXPECT_GE(at.column, 1) << what;
    EXPECT_LE(at.column, static_cast<int>(text.size()) + 1) << what << ": " << at.file << ":" << at.line;
}

struct Case {
    const char* what;
    Files files;
    std::vector<std::string> args;
    std::vector<std::string> expected;  // the lines on standard error
};

TEST(EditorLocations, FaultySourcesReadBackAsEditorsReadThem) {
    const Case cases[] = {
        {"an include file found through -I: its path, and where it was included",
         {{"prog.s", "NOP\n .INCLUDE 'bad.inc'\n NOP\n"}, {"sub/bad.inc", "NOP\n FOO\n"}},
         {"prog.s", "-Isub"},
         {"sub/bad.inc:2:2: error: Syntax Error at 'FOO'", "prog.s:2:2: note: included from here"}},
        {"a source in a folder, its include files found beside it and through -I, one inside the other",
         {{"src/prog.s", "NOP\n  .INCLUDE 'lib.inc'\n"},
          {"src/lib.inc", "\n\t.INCLUDE 'deep.inc'\n"},
          {"inc/deep.inc", "  MOVD R0,R1\n\tBAZ R2\n"}},
         {"src/prog.s", "-Iinc"},
         {"inc/deep.inc:2:2: error: Syntax Error at 'BAZ'", "src/lib.inc:2:2: note: included from here",
          "src/prog.s:2:3: note: included from here"}},
        {"a macro's body, and the statement that invoked it",
         {{"prog.s", ".MACRO SETMEM ADDR\n  MOVD R0,\\ADDR\n  FOO\n.ENDM\nNOP\n  SETMEM 4(R1)\n"}},
         {"prog.s"},
         {"prog.s:3:3: error: Syntax Error at 'FOO'", "prog.s:6:3: note: in expansion of macro 'SETMEM'"}},
        {"a macro's line made longer by its argument: the column at the body line's end",
         {{"prog.s", ".MACRO M A\n  MOVD R0,\\A\n.ENDM\n  M 1(R1) FOO\n"}},
         {"prog.s"},
         {"prog.s:2:13: error: Syntax Error at 'FOO'", "prog.s:4:3: note: in expansion of macro 'M'"}},
        {"a macro invoked in an include file",
         {{"prog.s", ".MACRO TWICE\n  NOP\n  ZAP\n.ENDM\n .INCLUDE 'use.inc'\n"}, {"use.inc", "NOP\n\n   TWICE\n"}},
         {"prog.s"},
         {"prog.s:3:3: error: Syntax Error at 'ZAP'", "use.inc:3:4: note: in expansion of macro 'TWICE'",
          "prog.s:5:2: note: included from here"}},
        {"a repetition's body",
         {{"prog.s", "  .REPT 2\n  NOP\n  QUUX R0\n  .ENDR\n"}},
         {"prog.s"},
         {"prog.s:3:3: error: Syntax Error at 'QUUX'", "prog.s:1:3: note: in expansion of .REPT"}},
        {"after a quoted item over two lines: the line of the text (the console counts the item's line end not)",
         {{"prog.s", " .BYTE 'one\ntwo', 3\n  FOO R1\n"}},
         {"prog.s"},
         {"prog.s:3:3: error: Syntax Error at 'FOO'"}},
        {"after a string over two lines",
         {{"prog.s", "  .ASCII \"one\ntwo\"\n  FOO R1\n"}},
         {"prog.s"},
         {"prog.s:3:3: error: Syntax Error at 'FOO'"}},
        {"after a bracketed item over two lines",
         {{"prog.s", "  MOVD [R1\n], R0\n  FOO R1\n"}},
         {"prog.s"},
         {"prog.s:3:3: error: Syntax Error at 'FOO'"}},
        {"the same after an include file",
         {{"prog.s", " .BYTE 'one\r\ntwo'\r\n .INCLUDE 'ok.inc'\r\n\tBAR R0\r\n"}, {"ok.inc", "NOP\r\n"}},
         {"prog.s"},
         {"prog.s:4:2: error: Syntax Error at 'BAR'"}},
        {"-k: in reading order, the undefined labels at their references among the others",
         {{"prog.s", "  BR NOWHERE\n  FOO R1\n  .INCLUDE 'x.inc'\n  BAR R2\n"}, {"sub/x.inc", "  BSR MISSING\n ZAP R3\n"}},
         {"prog.s", "-k", "-Isub"},
         {"prog.s:1:6: error: Destination of NOWHERE not defined", "prog.s:2:3: error: Syntax Error at 'FOO'",
          "sub/x.inc:1:7: error: Destination of MISSING not defined", "prog.s:3:3: note: included from here",
          "sub/x.inc:2:2: error: Syntax Error at 'ZAP'", "prog.s:3:3: note: included from here",
          "prog.s:4:3: error: Syntax Error at 'BAR'"}},
    };
    for (const Case& c : cases) {
        Workspace ws;
        for (const auto& [name, text] : c.files) {
            std::filesystem::create_directories(std::filesystem::path(ws.path(name)).parent_path());
            ws.write(name, text);
        }
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 1) << c.what;
        const std::vector<std::string> lines = lines_of(r.errors);
        EXPECT_EQ(lines, c.expected) << c.what;
        for (const std::string& line : lines) {
            const std::optional<Location> vim = read_vim(line);
            ASSERT_TRUE(vim.has_value()) << c.what << ": Vim reads no place in: " << line;
            expect_inside(ws, *vim, std::string(c.what) + ": " + line);
            const std::optional<Location> gcc = read_gcc(line);
            if (line.find(": note: ") != std::string::npos) {
                // A note is no problem of its own for VS Code.
                EXPECT_FALSE(gcc.has_value()) << c.what << ": " << line;
                continue;
            }
            ASSERT_TRUE(gcc.has_value()) << c.what << ": VS Code reads no problem in: " << line;
            EXPECT_EQ(*gcc, *vim) << c.what << ": " << line;
        }
    }
}

}  // namespace
}  // namespace velmot::e2e
