// The file layer of the token reader: a text read whole, a lone line feed
// or carriage return completed to a pair, a byte-order mark left out, the
// end of the file at the first Ctrl-Z, and the memory of a closed text used
// again for the next one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "state/source_file.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

// The characters a reader gets: from the start to the end of the file.
std::string readable(const SourceFile& f) { return std::string(f.cursor(), f.limit()); }

std::string filler(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + i % 26));
    return s;
}

// Texts of every length up to 160 with one special character pair at every
// position: the whole text is searched, in steps of several characters (up
// to 64, more than once in the longer texts) and one by one at its end, and
// every place must be found.
TEST(SourceFile, LoneLineFeedGetsItsCarriageReturnAtEveryPlace) {
    for (std::size_t n = 1; n <= 160; ++n) {
        for (std::size_t at = 0; at < n; ++at) {
            std::string text = filler(n);
            text[at] = '\n';
            std::string want = text.substr(0, at) + "\r\n" + text.substr(at + 1);
            SourceFile f;
            f.assign(text);
            ASSERT_EQ(f.text(), want) << "length " << n << ", line feed at " << at;
            EXPECT_EQ(readable(f), want);
        }
    }
}

TEST(SourceFile, CarriageReturnLineFeedStaysAtEveryPlace) {
    for (std::size_t n = 2; n <= 160; ++n) {
        for (std::size_t at = 0; at + 1 < n; ++at) {
            std::string text = filler(n);
            text[at] = '\r';
            text[at + 1] = '\n';
            SourceFile f;
            f.assign(text);
            ASSERT_EQ(f.text(), text) << "length " << n << ", line end at " << at;
        }
    }
}

// Every line end alone, a carriage return or a line feed, becomes carriage
// return and line feed; a pair stays one line end. Each form stands at every
// place of texts of every length up to 100: texts shorter than one step of
// the search, the steps themselves, the pairs of neighbours across a step
// and the characters after the last whole step.
TEST(SourceFile, LoneLineEndsCompletedAtEveryPlace) {
    struct Form {
        const char* what;
        std::string text, read;
    };
    const Form forms[] = {
        {"carriage return alone", "\r", "\r\n"},
        {"two carriage returns", "\r\r", "\r\n\r\n"},
        {"line feed, then carriage return", "\n\r", "\r\n\r\n"},
        {"carriage return before a pair", "\r\r\n", "\r\n\r\n"},
        {"line feed after a pair", "\r\n\n", "\r\n\r\n"},
        {"carriage return between two pairs", "\r\n\r\r\n", "\r\n\r\n\r\n"},
        {"carriage return, a character, line feed", "\rX\n", "\r\nX\r\n"},
        {"carriage return before Ctrl-Z", "\r\x1A", "\r\n\x1A"},
    };
    for (const Form& form : forms) {
        for (std::size_t n = form.text.size(); n <= 100; ++n) {
            for (std::size_t at = 0; at + form.text.size() <= n; ++at) {
                const std::string text = filler(at) + form.text + filler(n - at - form.text.size());
                const std::string want = filler(at) + form.read + filler(n - at - form.text.size());
                SourceFile f;
                f.assign(text);
                ASSERT_EQ(f.text(), want) << form.what << ", length " << n << ", at " << at;
            }
        }
    }
}

// A UTF-8 byte-order mark at the start is no character of the text; the
// same bytes anywhere else, or only part of them, are characters. A text read
// from a file (mapped, or converted for its line ends) and a text given
// alike, also after an exchange with another file.
TEST(SourceFile, ByteOrderMarkAtTheStartIsNoCharacter) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        std::string text, read;
    };
    const Case cases[] = {
        {"before a line", bom + "L: NOP\r\n", "L: NOP\r\n"},
        {"before lone line ends", bom + "NOP\nNOP\r", "NOP\r\nNOP\r\n"},
        {"before a line feed", bom + "\nNOP", "\r\nNOP"},
        {"alone", bom, ""},
        {"before Ctrl-Z", bom + "\x1ANOP", "\x1ANOP"},
        {"twice: the second is text", bom + bom + "A", bom + "A"},
        {"after a blank: text", " \xEF\xBB\xBF", " \xEF\xBB\xBF"},
        {"two of its three bytes: text", "\xEF\xBB" "A", "\xEF\xBB" "A"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SourceFile given;
        given.assign(c.text);
        EXPECT_EQ(given.text(), c.read) << c.what;
        EXPECT_EQ(given.pos(), 0u) << c.what;
        dir.write("bom.s", c.text);
        SourceFile read;
        ASSERT_TRUE(read.open(dir.path("bom.s"))) << c.what;
        EXPECT_EQ(read.text(), c.read) << c.what;
        const std::string readable_text = c.read.substr(0, c.read.find('\x1A'));
        EXPECT_EQ(readable(read), readable_text) << c.what;
        SourceFile other;
        other.assign(bom + "X");
        CHANGE_FILE(read, other);
        EXPECT_EQ(other.text(), c.read) << c.what;
        EXPECT_EQ(readable(other), readable_text) << c.what;
        EXPECT_EQ(read.text(), "X") << c.what;
        CHANGE_FILE(read, given);
        EXPECT_EQ(given.text(), "X") << c.what;
        EXPECT_EQ(read.text(), c.read) << c.what;
    }
}

TEST(SourceFile, FirstCtrlZEndsTheFileAtEveryPlace) {
    for (std::size_t n = 1; n <= 100; ++n) {
        for (std::size_t at = 0; at < n; ++at) {
            std::string text = filler(n);
            text[at] = CTRL_Z;
            if (at + 2 < n) text[at + 2] = CTRL_Z;  // a later one changes nothing
            SourceFile f;
            f.assign(text);
            ASSERT_EQ(readable(f), text.substr(0, at)) << "length " << n << ", Ctrl-Z at " << at;
            EXPECT_EQ(f.text(), text);  // the text itself is kept whole
        }
    }
}

TEST(SourceFile, MixedLineEndsAndCtrlZInALongText) {
    std::string text, want;
    for (int line = 0; line < 500; ++line) {
        const std::string body = "  MOVD R" + std::to_string(line % 8) + ",R1";
        text += body + (line % 3 == 0 ? "\n" : line % 3 == 1 ? "\r" : "\r\n");
        want += body + "\r\n";
    }
    SourceFile f;
    f.assign(text + '\x1A' + "\nNOP\r");
    EXPECT_EQ(readable(f), want);
    EXPECT_EQ(f.text(), want + '\x1A' + "\r\nNOP\r\n");
}

TEST(SourceFile, SkipLineGoesBehindTheNextLineFeed) {
    SourceFile f;
    f.assign("AB\r\nCD\r\nEF");
    f.skip_line();
    EXPECT_EQ(f.pos(), 4u);
    f.advance(2);  // at the carriage return
    EXPECT_EQ(f.read(), '\r');
    f.skip_line();  // only the line feed was left
    EXPECT_EQ(f.pos(), 8u);
    f.skip_line();  // the last line has no line end
    EXPECT_TRUE(f.eof());
    f.skip_line();
    EXPECT_TRUE(f.eof());
}

// The memory of a closed text is taken by the next file: what it held must
// not show through, however the lengths compare.
TEST(SourceFile, NextFileReadIntoTheMemoryOfTheLastIsExact) {
    ScratchDir dir;
    const std::string big = filler(300000) + "\r\n";
    const std::string small = "NOP\n";
    dir.write("big.s", big);
    dir.write("small.s", small);
    dir.write("empty.s", "");
    SourceFile f;
    ASSERT_TRUE(f.open(dir.path("big.s")));
    EXPECT_EQ(f.text(), big);
    f.close();
    ASSERT_TRUE(f.open(dir.path("small.s")));
    EXPECT_EQ(f.text(), "NOP\r\n");
    f.close();
    ASSERT_TRUE(f.open(dir.path("empty.s")));
    EXPECT_EQ(f.text(), "");
    EXPECT_TRUE(f.eof());
    f.close();
    ASSERT_TRUE(f.open(dir.path("big.s")));
    EXPECT_EQ(f.text(), big);
    f.close();
}

// Two files exchanged (an include file and its main file) keep their texts
// and read positions, whether a text lies in the file's mapping or in memory
// of its own, short or long.
TEST(SourceFile, ExchangedFilesKeepTheirTextsAndPositions) {
    ScratchDir dir;
    const std::string mapped = filler(10000) + "\r\n";
    dir.write("mapped.s", mapped);
    SourceFile a, b;
    ASSERT_TRUE(a.open(dir.path("mapped.s")));
    b.assign("NOP\n");  // converted: a text of its own, shorter than a heap block
    a.advance(5);
    b.advance(2);
    CHANGE_FILE(a, b);
    EXPECT_EQ(b.text(), mapped);
    EXPECT_EQ(b.pos(), 5u);
    EXPECT_EQ(a.text(), "NOP\r\n");
    EXPECT_EQ(std::string(a.cursor(), a.limit()), "P\r\n");
    CHANGE_FILE(a, b);
    EXPECT_EQ(std::string(a.cursor(), a.cursor() + 3), mapped.substr(5, 3));
    EXPECT_EQ(b.read(), 'P');
    a.close();
    EXPECT_TRUE(a.eof());
    EXPECT_EQ(a.text(), "");
}

// A file cut short by another program while it is read: the pages beyond
// its new end are gone, and reading one ends the program with a message
// naming the file and exit status 1, not with a crash.
TEST(SourceFileDeathTest, FileCutShortWhileItIsReadEndsWithAMessage) {
    ScratchDir dir;
    dir.write("cut.s", filler(3 * 4096 + 100) + "\r\n");
    const std::string name = dir.path("cut.s");
    EXPECT_EXIT(
        {
            SourceFile f;
            if (!f.open(name)) std::_Exit(3);
            if (::truncate(name.c_str(), 0) != 0) std::_Exit(4);
            volatile char c = f.cursor()[2 * 4096 + 7];
            (void)c;
            std::_Exit(5);
        },
        ::testing::ExitedWithCode(1), "velmot: error: .*cut\\.s: the file was cut short while it was read");
}

TEST(SourceFile, ResizeForOverwriteKeepsTheCharactersBefore) {
    std::string s = "abc";
    RESIZE_FOR_OVERWRITE(s, 100000);
    ASSERT_EQ(s.size(), 100000u);
    EXPECT_EQ(s.substr(0, 3), "abc");
    EXPECT_EQ(s.c_str()[100000], '\0');
    RESIZE_FOR_OVERWRITE(s, 2);
    EXPECT_EQ(s, "ab");
}

}  // namespace
}  // namespace velmot::testing
