// The hints' word lists and name forms: what is near, and what looks like a
// register or a number of another assembler but is not one of velmot's.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/hints.h"

namespace velmot {
namespace {

TEST(Hints, NearestNames) {
    const std::vector<std::string_view> names{"MOVD", "MOVW", "MOVQD", "ADDD", "ADDQD", "NOP", "BR", ".BYTE"};
    const struct {
        std::string_view word;
        std::vector<std::string_view> near;
    } cases[] = {
        {"MVOD", {"MOVD"}},                   // two letters swapped: one edit
        {"MOVQ", {"MOVQD", "MOVD", "MOVW"}},  // the one that begins as the word does first
        {"ADDDD", {"ADDD", "ADDQD"}},         // two edits for a longer word
        {"MOVD", {"MOVW", "MOVQD"}},          // not the word itself
        {"NOPE", {"NOP"}},                    // a letter too many
        {"NOOPS", {"NOP"}},
        {"XYZZY", {}},
        {"BRR", {}},                          // three letters: no guess
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(NEAREST_NAMES(c.word, names), c.near) << c.word;
}

TEST(Hints, NameForms) {
    const struct {
        std::string_view name;
        std::string hint;
    } cases[] = {
        {"R8", "registers are R0..R7"},
        {"R10", "registers are R0..R7"},
        {"F9", "floating-point registers are F0..F7"},
        {"F3", "F0..F7 are floating-point registers: an integer operand takes R0..R7"},
        {"0X1F", "hexadecimal is written X'1F"},
        {"0x0", "hexadecimal is written X'0"},
        {"0B0101", "binary is written B'101"},
        {"0FFH", "hexadecimal is written X'FF"},
        {"%11", "binary is written B'11"},
        {"#12", "an immediate is written without '#': 12"},
        {"0O17", "octal numbers are not read: write X'F or 15"},
        // no hint: names, and forms with a digit that does not belong
        {"RX", ""}, {"R", ""}, {"LOOP", ""}, {"0X", ""}, {"0XG", ""}, {"0B102", ""}, {"FFH", ""}, {"0O8", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NAME_HINT(c.name), c.hint) << c.name;
}

}  // namespace
}  // namespace velmot
