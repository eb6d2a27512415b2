// The format table is what the command line, --help and the manual page
// name: every row's option and default name appear in each, and the rows
// are distinct.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "driver/info_options.h"
#include "output/formats.h"
#include "state/state.h"

namespace velmot {
namespace {

std::string help_text() {
    std::ostringstream out;
    SET_CONSOLE(&out);
    const bool informed = INFO_OPTION({"--help"});
    SET_CONSOLE(nullptr);
    EXPECT_TRUE(informed);
    return out.str();
}

std::string manual_text() {
    std::ifstream in(VELMOT_MANUAL, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text as troff writes it: every "-" escaped.
std::string troff(const std::string& s) {
    std::string out;
    for (const char c : s) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

TEST(FormatTable, EveryRowIsNamedByHelpAndTheManualPage) {
    const std::string help = help_text();
    const std::string manual = manual_text();
    ASSERT_FALSE(manual.empty());
    std::set<std::string> options, names;
    for (const ImageFormat& f : FORMATS) {
        EXPECT_TRUE(names.insert(f.default_name).second) << f.default_name;
        EXPECT_NE(help.find(f.default_name), std::string::npos) << f.default_name;
        EXPECT_NE(manual.find(std::string(".B ") + f.default_name + "\n"), std::string::npos) << f.default_name;
        if (f.option == nullptr) continue;  // the default format
        EXPECT_TRUE(options.insert(f.option).second) << f.option;
        // An option line of --help: two blanks, the option, blanks.
        EXPECT_NE(help.find(std::string("\n  ") + f.option + "  "), std::string::npos) << f.option;
        EXPECT_NE(manual.find(".B " + troff(f.option) + "\n"), std::string::npos) << f.option;
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(FORMAT_COUNT));
}

TEST(FormatTable, LaneNames) {
    struct Case {
        const char* image;
        int k;
        const char* lane;
    };
    const Case cases[] = {{"code.bin", 0, "code_0.bin"}, {"boot_rom.txt", 3, "boot_rom_3.txt"},
                          {"rom", 1, "rom_1"},           {"a.b/rom", 0, "a.b/rom_0"},
                          {"a.b/.rom", 1, "a.b/.rom_1"}, {"dir/x.y.hex", 2, "dir/x.y_2.hex"}};
    for (const Case& c : cases) EXPECT_EQ(LANE_NAME(c.image, c.k), c.lane) << c.image;
}

}  // namespace
}  // namespace velmot
