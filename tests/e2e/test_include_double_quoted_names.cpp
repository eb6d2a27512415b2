// .INCLUDE with a name in double quotes: the token reader folds it to
// capitals, so the name as written is taken from the source text, from the
// first double quote to the next one, as long as no character that ends a
// plain token (blank, tab, parentheses, comma, semicolon, "[", a line end,
// the end of the text) comes first. Otherwise the name is the token with its first and last
// characters dropped.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(IncludeDoubleQuotedNames, WrittenNameOnlyUpToTheClosingQuote) {
    // The name as written, in small letters, is found.
    {
        Workspace ws;
        ws.write("lib.s", ".BYTE 7\r\n");
        ws.write("prog.s", ".INCLUDE \"lib.s\"\r\n.BYTE 8\r\n");
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 0) << r.console;
        EXPECT_EQ(ws.read("code.bin"), image_file(Format::Bin, "\x07\x08", 1024));
    }
    const struct {
        const char* what;
        const char* source;
        const char* name;  // the name the message shows
    } cases[] = {
        // no closing quote on the line: the line end ends the name; the token
        // is "LIB.S, without its first and last character LIB.
        {"a line end before the closing quote", ".INCLUDE \"lib.s\r\nX\"\r\nNOP\r\n", "LIB."},
        // "[" ends the name: the token is "A, the name empty
        {"a bracket before the closing quote", ".INCLUDE \"a[b.s\"\r\nNOP\r\n", ""},
        // so do the separators: the token is "A, the name empty
        {"a comma before the closing quote", ".INCLUDE \"a,b.s\"\r\nNOP\r\n", ""},
        {"a blank before the closing quote", ".INCLUDE \"a b.s\"\r\nNOP\r\n", ""},
        {"a tab before the closing quote", ".INCLUDE \"a\tb.s\"\r\nNOP\r\n", ""},
        {"a parenthesis before the closing quote", ".INCLUDE \"a(b.s\"\r\nNOP\r\n", ""},
        {"a closing parenthesis before the closing quote", ".INCLUDE \"a)b.s\"\r\nNOP\r\n", ""},
        {"a semicolon before the closing quote", ".INCLUDE \"a;b.s\"\r\nNOP\r\n", ""},
        // the text ends at Ctrl-Z, the quote behind it is no part of it
        {"the end of the text before the closing quote", ".INCLUDE \"lib.s\x1A\"\r\n", "LIB."},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("lib.s", ".BYTE 7\r\n");
        ws.write("lib.s\r\nX", ".BYTE 7\r\n");
        ws.write("a[b.s", ".BYTE 7\r\n");
        for (const char* name : {"a,b.s", "a b.s", "a\tb.s", "a(b.s", "a)b.s", "a;b.s"}) ws.write(name, ".BYTE 7\r\n");
        ws.write("lib.s\x1A", ".BYTE 7\r\n");
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.console, kBanner + kProgress + "\r%-I- Anything wrong with input-file !: " + c.name + "\n" + kSorry)
            << c.what;
        EXPECT_FALSE(ws.exists("code.bin")) << c.what;
    }
}

}  // namespace
}  // namespace velmot::e2e
