// The token reader on small source texts: tokens and their lookahead, line
// ends and comments, quotes and brackets, line counting, the listing text
// buffer and the end of the file in the middle of an item.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "listing/listing.h"
#include "reader/include_files.h"
#include "reader/token_reader.h"
#include "statements/statement_loop.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

struct Tok {
    std::string st;
    char c;
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) {
    os << '{';
    for (char ch : t.st) {
        if (ch == '\r') os << "\\r";
        else if (ch == '\n') os << "\\n";
        else os << ch;
    }
    return os << "|" << t.c << '}';
}

// Calls GETST until the file is at its end and the lookahead holds nothing more.
std::vector<Tok> read_tokens(std::size_t limit = 10000) {
    std::vector<Tok> out;
    while ((!G.INFI.eof() || G.C != ' ') && out.size() < limit) {
        GETST();
        out.push_back({G.ST.str(), G.C});
    }
    return out;
}

std::string crlf_to_lf(std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out.push_back(s[i]);
    return out;
}

std::string list_text(int from, int to) {  // LIST_MEM[from..to]
    FLUSH_LIST_TEXT();  // the text read so far, copied in full
    std::string s;
    for (int i = from; i <= to; ++i) s.push_back(G.LIST_MEM[i]);
    return s;
}

// Kills the test program instead of letting a reader loop run forever.
struct HangGuard {
    HangGuard() { alarm(10); }
    ~HangGuard() { alarm(0); }
};

const std::string A80(80, 'A');

struct TokenCase {
    const char* what;
    std::string text;
    std::vector<Tok> tokens;
    int lines;            // LINE_NR after the whole text
    bool lf_same = true;  // reads alike with its line ends as lone LF
};

const TokenCase kTokenCases[] = {
    {"lower case, no blanks", "movd r0,r1", {{"MOVD", 'R'}, {"R0", ','}, {"R1", ' '}}, 0},
    {"blanks around the comma", "MOVD R0 , R1", {{"MOVD", 'R'}, {"R0", ','}, {"R1", ' '}}, 0},
    {"tabs are blanks", "MOVD\tR0,\tR1\r\n", {{"MOVD", 'R'}, {"R0", ','}, {"R1", ' '}}, 1},
    {"statement split after the comma", "MOVD R0,\r\n   r1\r\n",
     {{"MOVD", 'R'}, {"R0", ','}, {"R1", ' '}}, 2},
    {"statement split after the mnemonic", "MOVD\r\nR0,R1\r\n",
     {{"MOVD", 'R'}, {"R0", ','}, {"R1", ' '}}, 2},
    {"two statements on two lines", "MOVD R0,R1\r\nADDD R2,R3\r\n",
     {{"MOVD", 'R'}, {"R0", ','}, {"R1", 'A'}, {"ADDD", 'R'}, {"R2", ','}, {"R3", ' '}}, 2},
    {"label on a line of its own", "loop:\r\n\r\n  nop\r\n", {{"LOOP:", 'N'}, {"NOP", ' '}}, 3},
    {"quote after a blank keeps case, blanks, separators and semicolons",
     "X 'ab c,;d' y", {{"X", '\''}, {"'ab c,;d'", 'Y'}, {"Y", ' '}}, 0},
    {"quote after a separator takes the characters behind it", "X,'ab'cd e",
     {{"X", ','}, {"'ab'CD", 'E'}, {"E", ' '}}, 0},
    {"quote inside a token is an ordinary character", "x'1f y", {{"X'1F", 'Y'}, {"Y", ' '}}, 0},
    {"quoted item over a line end", "X 'a\r\nb' Y", {{"X", '\''}, {"'a\r\nb'", 'Y'}, {"Y", ' '}}, 0,
     false},
    {"bracket folds and keeps blanks and separators", "X [r0, r1] y",
     {{"X", '['}, {"[R0, R1]", 'Y'}, {"Y", ' '}}, 0},
    {"comment character inside brackets", "X [a;b] y", {{"X", '['}, {"[A;B]", 'Y'}, {"Y", ' '}}, 0},
    {"bracket at the end of the file", "X [r1:w]", {{"X", '['}, {"[R1:W]", ' '}}, 1},
    {"comment right behind a bracketed item", "SAVE [r0];keep\r\nnop\r\n",
     {{"SAVE", '['}, {"[R0]", 'N'}, {"NOP", ' '}}, 2},
    {"lookahead behind a quoted item is folded", "X 'ab'cd", {{"X", '\''}, {"'ab'", 'C'}, {"CD", ' '}}, 0},
    {"R1[R2:W] is two tokens", "r1[r2:w] R3", {{"R1", '['}, {"[R2:W]", 'R'}, {"R3", ' '}}, 0},
    {"comments end tokens and lines", "A ; note\r\nB;x\r\n  ; more\r\nC",
     {{"A", 'B'}, {"B", 'C'}, {"C", ' '}}, 3},
    {"comment on the last line without line end", "A ; last", {{"A", ' '}}, 1},
    {"last token without line end", "A", {{"A", ' '}}, 0},
    {"second comma gives an empty token", "A,,B", {{"A", ','}, {"", ','}, {"B", ' '}}, 0},
    {"separators end tokens", "4(r0),X", {{"4", '('}, {"R0", ')'}, {"", ','}, {"X", ' '}}, 0},
    {"Ctrl-Z ends the file", "MOVD R0\x1A R1\r\nNOP\r\n", {{"MOVD", 'R'}, {"R0", ' '}}, 0},
    {"Ctrl-Z directly behind a token", "NOP\x1A" "X", {{"NOP", ' '}}, 0},
    {"only comments and blank lines", "; one\r\n\r\n  ; two\r\n", {{"", ' '}}, 3},
    {"token of 80 characters", std::string(80, 'a') + " b", {{A80, 'B'}, {"B", ' '}}, 0},
};

TEST(TokenReader, TokensLookaheadAndLineCount) {
    for (const TokenCase& tc : kTokenCases) {
        SCOPED_TRACE(tc.what);
        load_source(tc.text);
        EXPECT_EQ(read_tokens(), tc.tokens);
        EXPECT_EQ(G.LINE_NR, tc.lines);
        EXPECT_FALSE(G.ERROR);
    }
}

// A token longer than ST is never cut without a word: the token is read
// whole (the reader goes on behind it) and reported, whatever its shape.
TEST(TokenReader, TokenLongerThan80CharactersIsAnError) {
    const struct {
        const char* what;
        std::string text;
        std::vector<Tok> tokens;
    } cases[] = {
        {"name", std::string(81, 'a').append(" b"), {{A80, 'B'}, {"B", ' '}}},
        {"number behind a hex prefix", std::string("X'").append(90, '0').append("1F,b"),
         {{std::string("X'").append(78, '0'), ','}, {"B", ' '}}},
        {"quoted item", std::string("X '").append(90, 'a').append("' b"),
         {{"X", '\''}, {std::string("'").append(79, 'a'), 'B'}, {"B", ' '}}},
        {"bracketed item", std::string("[").append(90, 'r').append("] b"),
         {{std::string("[").append(79, 'R'), 'B'}, {"B", ' '}}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        std::ostringstream console;
        SET_CONSOLE(&console);
        load_source(tc.text);
        EXPECT_EQ(read_tokens(), tc.tokens);
        SET_CONSOLE(nullptr);
        EXPECT_TRUE(G.ERROR);
        EXPECT_NE(console.str().find("* Token longer than 80 characters (prog.s)"), std::string::npos) << console.str();
    }
}

// Where each token begins (line and column, a tab one column) and where the
// listing marks its line, after lines of every shape between tokens: a
// comment line, a blank line, indentation with a tab, a comment behind a
// token, the last line without a line end. Then GET_C at a line end.
TEST(TokenReader, TokenPlacesAndListingLinesAcrossLinesOfEveryShape) {
    const std::string lines[] = {"A B\r\n", "; comment\r\n", "\r\n", "\t  c\r\n", "   D ; x\r\n", "E"};
    std::string text;
    int line_start[6];
    for (int i = 0; i < 6; ++i) {
        line_start[i] = static_cast<int>(text.size()) + 1;  // in the listing text, from 1
        text += lines[i];
    }
    const struct {
        const char* st;
        char c;
        int line, column, lines_read;
    } expected[] = {
        {"A", 'B', 1, 1, 0}, {"B", 'C', 1, 3, 3}, {"C", 'D', 4, 4, 4}, {"D", 'E', 5, 4, 5}, {"E", ' ', 6, 1, 5},
    };
    load_source(text);
    G.LIST_FILE = true;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.st);
        GETST();
        EXPECT_EQ(G.ST, e.st);
        EXPECT_EQ(G.C, e.c);
        EXPECT_EQ(G.TOKEN_PLACE.line, e.line);
        EXPECT_EQ(G.TOKEN_PLACE.column, e.column);
        EXPECT_EQ(G.LINE_NR, e.lines_read);
        EXPECT_EQ(G.LIST_TOKEN, line_start[e.line - 1]);
        if (e.lines_read > 0 && e.lines_read < 6) {
            EXPECT_EQ(G.LIST_POI, line_start[e.lines_read]);
            EXPECT_EQ(G.LIST_OLD, line_start[e.lines_read - 1]);
        }
    }
    EXPECT_EQ(list_text(1, G.LIST_COU), text);

    // GET_C after a token at the end of its line: the lookahead on the
    // next line that holds one; a tab there is listed as a blank.
    const struct {
        const char* source;
        const char* listing;
        int lines;
    } get_c_rows[] = {
        {"X)\r\n; c\r\n\r\n  y\r\n", "X)\r\n; c\r\n\r\n  y", 3},
        {"X)\r\n\ty\r\n", "X)\r\n y", 1},
    };
    for (const auto& row : get_c_rows) {
        SCOPED_TRACE(row.source);
        load_source(row.source);
        G.LIST_FILE = true;
        GETST();
        ASSERT_EQ(G.ST, "X");
        ASSERT_EQ(G.C, ')');
        GET_C();
        EXPECT_EQ(G.C, 'Y');
        EXPECT_EQ(G.LINE_NR, row.lines);
        EXPECT_TRUE(G.STOP);
        EXPECT_TRUE(G.LIST_CTRL);
        EXPECT_EQ(list_text(1, G.LIST_COU), row.listing);
    }
}

TEST(TokenReader, LoneLineFeedReadsLikeCarriageReturnLineFeed) {
    for (const TokenCase& tc : kTokenCases) {
        if (!tc.lf_same || tc.text.find("\r\n") == std::string::npos) continue;
        SCOPED_TRACE(tc.what);
        load_source(crlf_to_lf(tc.text));
        EXPECT_EQ(read_tokens(), tc.tokens);
        EXPECT_EQ(G.LINE_NR, tc.lines);
    }
}

TEST(TokenReader, MixedLineEndsCountEveryLine) {
    load_source("A\nB\r\nC\nD\n");
    EXPECT_EQ(read_tokens(), (std::vector<Tok>{{"A", 'B'}, {"B", 'C'}, {"C", 'D'}, {"D", ' '}}));
    EXPECT_EQ(G.LINE_NR, 4);
}

TEST(TokenReader, DataSeparatorsAddPlusAndMinus) {
    load_source("1+2-x");
    EXPECT_EQ(read_tokens(), (std::vector<Tok>{{"1+2-X", ' '}}));
    load_source("1+2-x");
    G.DATA_TRENNER = true;
    EXPECT_EQ(read_tokens(), (std::vector<Tok>{{"1", '+'}, {"2", '-'}, {"X", ' '}}));
}

TEST(TokenReader, BracketFlagAndQuoteFlag) {
    load_source("X [r0] 'q'");
    GETST();
    G.FOUND = false;
    GETST();
    EXPECT_TRUE(G.FOUND);
    GETST();
    EXPECT_FALSE(G.FOUND);
    EXPECT_EQ(G.ST, "'q'");
}

struct GetCCase {
    const char* what;
    std::string text;
    char c;
    int lines;  // -1: not checked (the file ended while GET_C was looking)
};

const GetCCase kGetCCases[] = {
    {"blanks and tabs", "  \t r0", 'R', 0},
    {"comment and line end", "  ; c\r\n  x", 'X', 1},
    {"empty lines", "\r\n\r\n,", ',', 2},
    {"lone line feeds", "\n\n(", '(', 2},
    {"empty file", "", ' ', -1},
    {"only blanks", "   ", ' ', -1},
    {"only a comment", "   ; only comment\r\n", ' ', -1},
    {"Ctrl-Z", "  \x1A X", ' ', -1},
};

TEST(TokenReader, GetCSkipsToTheNextCharacterOrGivesABlankAtTheEnd) {
    for (const GetCCase& tc : kGetCCases) {
        SCOPED_TRACE(tc.what);
        HangGuard guard;
        load_source(tc.text);
        G.ST.assign("KEEP");
        GET_C();
        EXPECT_EQ(G.C, tc.c);
        if (tc.lines >= 0) {
            EXPECT_EQ(G.LINE_NR, tc.lines);
        }
        EXPECT_EQ(G.ST, "KEEP");
        EXPECT_FALSE(G.ERROR);
    }
}

TEST(TokenReader, NewLineFinishesTheLine) {
    const struct {
        const char* text;
        const char* st;
        bool stop;  // the token is complete
    } cases[] = {
        {"rest of the line\r\nnext", "", false},
        {"rest of the line\r\nnext", "TOK", true},
        {"the last line", "", true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(std::string(tc.text) + " / " + tc.st);
        load_source(tc.text);
        G.ST.assign(tc.st);
        NEW_LINE();
        EXPECT_EQ(G.C, ' ');
        EXPECT_EQ(G.LINE_NR, 1);
        EXPECT_EQ(G.STOP, tc.stop);
        EXPECT_EQ(G.LIST_CTRL, tc.stop);
    }
    load_source("rest of the line\r\nnext");
    NEW_LINE();
    GETST();
    EXPECT_EQ(G.ST, "NEXT");
}

TEST(TokenReader, ProgressCountEveryThousandLines) {
    std::string text;
    for (int i = 0; i < 2500; ++i) text += "NOP\r\n";
    load_source(text);
    std::ostringstream console;
    SET_CONSOLE(&console);
    const auto tokens = read_tokens();
    SET_CONSOLE(nullptr);
    EXPECT_EQ(tokens.size(), 2500u);
    EXPECT_EQ(G.LINE_NR, 2500);
    EXPECT_EQ(console.str(), "\r  1000\r  2000");
    EXPECT_EQ(G.LINE_STEP, 3000);
}

TEST(TokenReader, ListingBufferHoldsEachLineWithItsLineEnd) {
    const std::string line1 = "MOVD R0,R1 ; c\r\n";
    const std::string line2 = "ADDD\tR2,  R3\r\n";
    const std::string line3 = "X 'a\tb' [r0]\r\n";
    const int end1 = static_cast<int>(line1.size());
    const int end2 = end1 + static_cast<int>(line2.size());
    load_source(line1 + line2 + line3);
    G.LIST_FILE = true;

    GETST();
    EXPECT_EQ(G.ST, "MOVD");
    EXPECT_FALSE(G.LIST_CTRL);  // the token's line goes on
    while (G.LINE_NR < 1) GETST();
    EXPECT_EQ(G.ST, "R1");
    EXPECT_EQ(G.LIST_POI, end1 + 1);
    EXPECT_EQ(G.LIST_OLD, 1);
    EXPECT_EQ(list_text(1, G.LIST_POI - 1), line1);
    EXPECT_TRUE(G.LIST_CTRL);  // the comment after R1 ended its line

    while (G.LINE_NR < 2) GETST();
    EXPECT_EQ(G.LIST_POI, end2 + 1);
    EXPECT_EQ(G.LIST_OLD, end1 + 1);
    EXPECT_EQ(list_text(end1 + 1, end2), line2);  // the tab is kept as read

    read_tokens();
    EXPECT_EQ(G.LINE_NR, 3);
    EXPECT_EQ(G.LIST_COU, end2 + static_cast<int>(line3.size()));
    EXPECT_EQ(G.LIST_POI, G.LIST_COU + 1);
    EXPECT_EQ(list_text(1, G.LIST_COU), line1 + line2 + line3);
}

TEST(TokenReader, ListingBufferGetsTabAsBlankFromGetC) {
    load_source("\tX");
    G.LIST_FILE = true;
    GET_C();
    EXPECT_EQ(G.C, 'X');
    EXPECT_EQ(G.LIST_COU, 2);
    EXPECT_EQ(list_text(1, 2), " X");
}

TEST(TokenReader, UnclosedItemAtEndOfFileIsASyntaxError) {
    const char* texts[] = {
        "X 'abc",               // quote as the lookahead
        "X,'abc",               // quote read during the call
        "'abc def",             // quote as the first character of the file
        "X [R1:W",              // bracket
        "X [R1:W\r\nMOVD R0\r\n",  // bracket running over line ends
        "X '",                  // a lone quote as the last character
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        HangGuard guard;
        load_source(text);
        std::ostringstream console;
        SET_CONSOLE(&console);
        read_tokens();
        GETST();  // a further call at the end of the file returns as well
        SET_CONSOLE(nullptr);
        EXPECT_TRUE(G.INFI.eof());
        EXPECT_TRUE(G.ERROR);
        EXPECT_NE(console.str().find(" Syntax Error (prog.s)\n"), std::string::npos) << console.str();
    }
}

TEST(TokenReader, ListingBufferOverflowStopsTheRun) {
    std::string text;
    while (text.size() <= static_cast<std::size_t>(MAX_LIST)) text += "NOP\r\n";
    load_source(text);
    G.LIST_FILE = true;
    std::string console;
    EXPECT_EQ(run_until_stop([] { read_tokens(1000000); }, console), 201);
    const std::string message =
        "\nRange check error : index 1000001 outside table LIST_MEM (1..1000000, capacity 1000000)\n";
    ASSERT_GE(console.size(), message.size());
    EXPECT_EQ(console.substr(console.size() - message.size()), message);
}

// After reading, the listing text is the main file's text itself where it
// never differed from it (the file is then kept open), else its copy in
// LIST_MEM; either way LIST_TEXT gives every character as the reader took it.
TEST(TokenReader, ListingTextAfterReadingIsTheTextReadOrItsCopy) {
    const struct {
        const char* source;
        const char* listing;
        bool kept;
    } rows[] = {
        {"MOVD R0,R1 ; a comment long enough to be held apart\r\nNOP\r\n",
         "MOVD R0,R1 ; a comment long enough to be held apart\r\nNOP\r\n", true},
        {"NOP\r\n", "NOP\r\n", true},                       // a text short enough to move with its holder
        {"X 'a'\tY\r\n", "X 'a' Y\r\n", false},              // the tab after a quoted item is listed as a blank
        {"\tX", " X", false},                                  // so is the tab GET_C reads
        {"X 'a\tb' [r0] NOP\r\n", "X 'a\tb' [r0] NOP\r\n", true},  // a tab inside an item is kept
        {"X [r0]\tY\r\n", "X [r0] Y\r\n", false},            // behind a bracketed item too it is a blank
        {"X [r0],Y\r\n", "X [r0],Y\r\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        load_source(row.source);
        G.LIST_FILE = true;
        if (row.source[0] == '\t')
            GET_C();
        else
            read_tokens();
        CLOSE_SOURCES();
        const std::string listing = row.listing;
        ASSERT_EQ(G.LIST_COU, static_cast<int>(listing.size()));
        EXPECT_EQ(std::string(LIST_TEXT(1, G.LIST_COU), listing.size()), listing);
        EXPECT_GE(LIST_TEXT_END() - LIST_TEXT(1, G.LIST_COU), G.LIST_COU);
        EXPECT_EQ(G.LIST_SOURCE.is_open(), row.kept);
        CLOSE_SOURCES();  // again at the end of a run: nothing changes
        EXPECT_EQ(std::string(LIST_TEXT(1, G.LIST_COU), listing.size()), listing);
    }
}

// The listing writer reads the kept text of the main file once more, while
// the temporary output files exist: a file cut short by another program by
// then ends the run with the message of the reading pass, exit status 1,
// and no temporary left behind.
TEST(TokenReaderDeathTest, MainFileCutShortBeforeTheListingIsWrittenLeavesNoTemporary) {
    ScratchDir dir;
    std::string text;
    while (text.size() < 4 * 4096) text += "        NOP\r\n";
    dir.write("cut.s", text);
    const std::string name = dir.path("cut.s");
    EXPECT_EXIT(
        {
            RESET_RUN_STATE();
            G.FIRST_ARG = name;
            G.OUTPUT_STEM = name;
            G.MAIN_NAME.assign(name);
            G.FILE_NAME = G.MAIN_NAME;
            G.LIST_FILE = true;
            if (!G.INFI.open(name)) std::_Exit(3);
            G.SOURCE_NAMES.push_back(name);
            STATEMENT_LOOP();
            CLOSE_SOURCES();
            if (!G.LIST_SOURCE.is_open()) std::_Exit(4);
            if (::truncate(name.c_str(), 0) != 0) std::_Exit(5);
            WR_LIST(true);
            std::_Exit(6);
        },
        ::testing::ExitedWithCode(1), "velmot: error: .*cut\\.s: the file was cut short while it was read");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path("")))
        EXPECT_EQ(entry.path().filename().string(), "cut.s");
}

}  // namespace
}  // namespace velmot::testing
