// Two source files mapped at once (the main file and an include file): when
// one of them is cut short by another program while it is read, the message
// names that file, not the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "state/source_file.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

std::string lines_of(std::size_t n) {
    std::string s;
    while (s.size() < n) s += "        NOP\r\n";
    return s;
}

// Opens both files, cuts one short and reads a page of it beyond its new end.
[[noreturn]] void read_after_cut(const std::string& main_name, const std::string& lib_name, bool cut_main) {
    SourceFile main_file;
    SourceFile lib_file;
    if (!main_file.open(main_name) || !lib_file.open(lib_name)) std::_Exit(3);
    if (::truncate((cut_main ? main_name : lib_name).c_str(), 0) != 0) std::_Exit(4);
    const SourceFile& f = cut_main ? main_file : lib_file;
    volatile char c = f.cursor()[2 * 4096 + 7];
    (void)c;
    std::_Exit(5);
}

// The include file is read to its end and closed first; then the main file
// is cut short.
[[noreturn]] void read_after_include_closed(const std::string& main_name, const std::string& lib_name) {
    SourceFile main_file;
    {
        SourceFile lib_file;
        if (!main_file.open(main_name) || !lib_file.open(lib_name)) std::_Exit(3);
    }
    if (::truncate(main_name.c_str(), 0) != 0) std::_Exit(4);
    volatile char c = main_file.cursor()[2 * 4096 + 7];
    (void)c;
    std::_Exit(5);
}

TEST(SourceFileCutShortDeathTest, MessageNamesTheFileCutShort) {
    for (const char* cut : {"main.s", "lib.s"}) {
        ScratchDir dir;
        dir.write("main.s", lines_of(3 * 4096 + 100));
        dir.write("lib.s", lines_of(3 * 4096 + 100));
        const std::string pattern = std::string("velmot: error: .*/") + cut + ": the file was cut short while it was read";
        EXPECT_EXIT(read_after_cut(dir.path("main.s"), dir.path("lib.s"), std::string(cut) == "main.s"),
                    ::testing::ExitedWithCode(1), pattern)
            << cut;
    }
}

TEST(SourceFileCutShortDeathTest, MessageNamesTheMainFileAfterAnIncludeFileClosed) {
    ScratchDir dir;
    dir.write("main.s", lines_of(3 * 4096 + 100));
    dir.write("lib.s", lines_of(3 * 4096 + 100));
    EXPECT_EXIT(read_after_include_closed(dir.path("main.s"), dir.path("lib.s")), ::testing::ExitedWithCode(1),
                "velmot: error: .*/main.s: the file was cut short while it was read");
}

}  // namespace
}  // namespace velmot::testing
