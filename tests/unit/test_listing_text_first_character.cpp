// The listing text of a main file read without a change (no tab listed as a
// blank, no include file) is the file's own text, kept open after reading:
// also when the file's very first character is read on its own, as the
// opening quote of a quoted item, the bracket of a bracketed item or the
// semicolon of a comment is.
#include <gtest/gtest.h>

#include <string>

#include "reader/include_files.h"
#include "reader/token_reader.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

TEST(ListingTextFirstCharacter, FileKeptWhateverItsFirstCharacter) {
    for (const std::string source : {"'a' X\r\n", "[r0] X\r\n", ";c\r\nNOP\r\n", "X\r\n"}) {
        SCOPED_TRACE(source);
        load_source(source);
        G.LIST_FILE = true;
        while (!G.INFI.eof() || G.C != ' ') GETST();
        CLOSE_SOURCES();
        ASSERT_EQ(G.LIST_COU, static_cast<int>(source.size()));
        EXPECT_EQ(std::string(LIST_TEXT(1, G.LIST_COU), source.size()), source);
        EXPECT_TRUE(G.LIST_SOURCE.is_open());
    }
    RESET_RUN_STATE();
}

}  // namespace
}  // namespace velmot::testing
