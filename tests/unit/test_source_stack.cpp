// The stack of sources on texts of the assembler's own, as an expansion will
// use it: a text begun between two tokens is read there, with its own name
// and line numbers, and reading goes on in the source below where it
// stopped; texts are open by name, files by their identity on disk; a full
// stack stops the run like a full table.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "reader/source_stack.h"
#include "reader/token_reader.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

SourceFile text_source(const std::string& text) {
    SourceFile s;
    s.assign(text);
    return s;
}

struct Token {
    std::string st;
    int32_t file, line, column;
    std::string file_name;
    bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t) {
    return os << t.st << " @" << t.file << ':' << t.line << ':' << t.column << " (" << t.file_name << ')';
}

Token next_token() {
    GETST();
    return {G.ST.str(), G.TOKEN_PLACE.file, G.TOKEN_PLACE.line, G.TOKEN_PLACE.column, G.FILE_NAME.str()};
}

TEST(SourceStack, ATextIsReadWhereItIsBegunAndTheSourceBelowGoesOnWhereItStopped) {
    load_source(".BYTE 1\r\n  .BYTE 4\r\n");
    G.SOURCE_NAMES = {"prog.s"};
    EXPECT_EQ(next_token(), (Token{".BYTE", 0, 1, 1, "prog.s"}));
    EXPECT_EQ(next_token(), (Token{"1", 0, 1, 7, "prog.s"}));
    ASSERT_EQ(G.C, '.');  // the lookahead stands on line 2
    const SourcePlace invoked = G.TOKEN_PLACE;
    PUSH_SOURCE(text_source("NOP\n MOVD R0,R1\r\n"), SourceKind::TEXT, "EXPANSION", invoked);
    EXPECT_TRUE(G.INC_FILE);
    EXPECT_EQ(INCLUDE_DEPTH(), 0);  // a text is no include file
    EXPECT_EQ(next_token(), (Token{"NOP", 1, 1, 1, "EXPANSION"}));
    EXPECT_EQ(next_token(), (Token{"MOVD", 1, 2, 2, "EXPANSION"}));
    EXPECT_EQ(next_token(), (Token{"R0", 1, 2, 7, "EXPANSION"}));
    // An error in the text names it and its own line.
    std::ostringstream console, diagnostics;
    SET_CONSOLE(&console);
    SET_DIAGNOSTICS(&diagnostics);
    SHOW_ERROR(SYNTAX);
    SET_CONSOLE(nullptr);
    SET_DIAGNOSTICS(nullptr);
    EXPECT_EQ(console.str(), "\rError in line 2 : *R0* Syntax Error (EXPANSION)\n");
    EXPECT_EQ(diagnostics.str(), "EXPANSION:2:7: error: Syntax Error at 'R0'\n");
    // The text's last line end leads back: the lookahead, and the name of
    // the console's lines, are prog.s's again.
    EXPECT_EQ(next_token(), (Token{"R1", 1, 2, 10, "prog.s"}));
    EXPECT_FALSE(G.INC_FILE);
    EXPECT_EQ(G.C, '.');
    EXPECT_EQ(next_token(), (Token{".BYTE", 0, 2, 3, "prog.s"}));
    EXPECT_EQ(next_token(), (Token{"4", 0, 2, 9, "prog.s"}));
    EXPECT_EQ(G.LINE_NR, 4);  // every line of both
    EXPECT_EQ(G.SOURCE_NAMES, (std::vector<std::string>{"prog.s", "EXPANSION"}));
}

TEST(SourceStack, TextsAreOpenByNameFilesByTheirIdentityOnDisk) {
    ScratchDir dir;
    dir.write("prog.s", "NOP\r\n");
    dir.write("other.s", "NOP\r\n");
    RESET_RUN_STATE();
    ASSERT_TRUE(G.INFI.open(dir.path("prog.s")));
    G.SOURCE_NAMES = {"prog.s"};
    PUSH_SOURCE(text_source("NOP\r\n"), SourceKind::TEXT, "M1", G.TOKEN_PLACE);
    PUSH_SOURCE(text_source("NOP\r\n"), SourceKind::TEXT, "M2", G.TOKEN_PLACE);
    EXPECT_EQ(SOURCE_CHAIN(), "prog.s -> M1 -> M2");
    for (const int32_t file : {0, 1, 2}) EXPECT_TRUE(SOURCE_BEING_READ(file)) << file;
    POP_SOURCE();
    EXPECT_FALSE(SOURCE_BEING_READ(2));  // M2 has ended
    PUSH_SOURCE(text_source("NOP\r\n"), SourceKind::TEXT, "M2", G.TOKEN_PLACE);
    EXPECT_TRUE(SOURCE_BEING_READ(3));  // begun again: a name of its own
    const SourceFile none = text_source("");
    EXPECT_TRUE(SOURCE_IS_OPEN(SourceKind::TEXT, none, "M1"));
    EXPECT_TRUE(SOURCE_IS_OPEN(SourceKind::TEXT, none, "M2"));
    EXPECT_FALSE(SOURCE_IS_OPEN(SourceKind::TEXT, none, "M3"));
    EXPECT_FALSE(SOURCE_IS_OPEN(SourceKind::TEXT, none, "prog.s"));  // a file is no text of that name
    SourceFile same, other;
    ASSERT_TRUE(same.open(dir.path("prog.s")));
    ASSERT_TRUE(other.open(dir.path("other.s")));
    EXPECT_TRUE(SOURCE_IS_OPEN(SourceKind::DISK_FILE, same, "again.s"));  // whatever its name
    EXPECT_FALSE(SOURCE_IS_OPEN(SourceKind::DISK_FILE, other, "prog.s"));
    CLOSE_SOURCES();
    EXPECT_TRUE(G.SOURCE_STACK.empty());
    EXPECT_FALSE(G.INC_FILE);

    // A text given to the main file has no identity on disk: no other text is that file.
    load_source("NOP\r\n");
    EXPECT_FALSE(SOURCE_IS_OPEN(SourceKind::DISK_FILE, none, "x.s"));
}

TEST(SourceStack, MoreSourcesWaitingThanItsCapacityStopTheRun) {
    load_source("NOP\r\n");
    for (int k = 1; k <= MAX_SOURCE_STACK; ++k)
        PUSH_SOURCE(text_source("NOP\r\n"), SourceKind::TEXT, std::string("T").append(std::to_string(k)), G.TOKEN_PLACE);
    EXPECT_EQ(G.SOURCE_STACK.size(), static_cast<std::size_t>(MAX_SOURCE_STACK));
    std::string console;
    const int status = run_until_stop(
        [] { PUSH_SOURCE(text_source("NOP\r\n"), SourceKind::TEXT, "ONE MORE", G.TOKEN_PLACE); }, console);
    EXPECT_EQ(status, 201);
    EXPECT_EQ(console, "\nRange check error : index 65 outside table SOURCE_STACK (1..64, capacity 64)\n");
    CLOSE_SOURCES();
    EXPECT_TRUE(G.SOURCE_STACK.empty());
}

}  // namespace
}  // namespace velmot::testing
