// The bit and byte helpers every writer of the code image shares: SHIFT and
// INTEGER_BYTE, the displacement forms of the NS32K (the length in the top
// bits of the first byte, most significant byte first) and the values in
// both byte orders with their out-of-range warnings.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "image/code_image.h"
#include "state/state.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

// Reads the image directly, without moving MEM_POI. The bytes are returned as int so that they
// compare with plain number lists and a failure prints numbers, not characters.
std::vector<int> bytes_at(int32_t pos, int n) {
    std::vector<int> v;
    for (int i = 0; i < n; ++i) v.push_back(G.MEM_AR[pos + i]);
    return v;
}

// A positive count shifts left, a negative one right. Counts of 32 and more, either way, must give
// 0; the bare C++ operators are undefined there.
TEST(CodeImageHelpers, ShiftBothWays) {
    EXPECT_EQ(SHIFT(0x12345678, 0), 0x12345678);
    EXPECT_EQ(SHIFT(1, 1), 2);
    // 3 is binary 11; seven places up it is 384, or 0x180. The last check of this test takes it
    // back down.
    EXPECT_EQ(SHIFT(3, 7), 0x180);
    EXPECT_EQ(SHIFT(1, 31), INT32_MIN);
    EXPECT_EQ(SHIFT(1, 32), 0);
    EXPECT_EQ(SHIFT(1, 33), 0);
    // right as an unsigned value: zeros come in at the top
    EXPECT_EQ(SHIFT(-1, -1), 0x7FFFFFFF);
    // Only the top bit is left, as 1. A shift that copied the sign would give -1.
    EXPECT_EQ(SHIFT(-1, -31), 1);
    EXPECT_EQ(SHIFT(-1, -32), 0);
    EXPECT_EQ(SHIFT(-1, -40), 0);
    EXPECT_EQ(SHIFT(0x180, -7), 3);
}

TEST(CodeImageHelpers, IntegerBytesLowFirst) {
    uint8_t b3, b2, b1, b0;
    // The four results come back through the arguments, most significant byte first.
    INTEGER_BYTE(0x12345678, b3, b2, b1, b0);
    EXPECT_EQ(std::vector<int>({b3, b2, b1, b0}), std::vector<int>({0x12, 0x34, 0x56, 0x78}));
    INTEGER_BYTE(-2, b3, b2, b1, b0);
    EXPECT_EQ(std::vector<int>({b3, b2, b1, b0}), std::vector<int>({0xFF, 0xFF, 0xFF, 0xFE}));
}

// One byte holds 7 bits of value, -64 to 63; two bytes hold 14 bits after the top bits 10, -8192
// to 8191; four bytes hold 30 bits after 11. So 64 becomes 0x8000 + 0x0040, bytes 80 40, and -65,
// whose low 14 bits are 0x3FBF, becomes BF BF. The cases stand on both sides of each limit.
TEST(CodeImageHelpers, DisplacementFormsAtEveryBoundary) {
    const struct {
        int32_t value;
        std::vector<int> bytes;
    } cases[] = {
        {0, {0x00}},
        {63, {0x3F}},
        {64, {0x80, 0x40}},
        {-1, {0x7F}},
        {-64, {0x40}},
        {-65, {0xBF, 0xBF}},
        {8191, {0x9F, 0xFF}},
        {-8192, {0xA0, 0x00}},
        {8192, {0xC0, 0x00, 0x20, 0x00}},
        {-8193, {0xFF, 0xFF, 0xDF, 0xFF}},
        {100000, {0xC0, 0x01, 0x86, 0xA0}},
        {536870911, {0xDF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        RESET_RUN_STATE();
        std::ostringstream out;
        SET_CONSOLE(&out);
        // A start other than 0 shows that WR_DISP writes at MEM_POI and moves it on by the length
        // written.
        G.MEM_POI = 10;
        WR_DISP(c.value);
        SET_CONSOLE(nullptr);
        // The size foretold must equal the number of bytes WR_DISP really writes, since both are
        // held against the same list.
        EXPECT_EQ(DISP_SIZE(c.value), static_cast<int32_t>(c.bytes.size())) << c.value;
        EXPECT_EQ(G.MEM_POI, 10 + static_cast<int32_t>(c.bytes.size())) << c.value;
        EXPECT_EQ(bytes_at(10, static_cast<int>(c.bytes.size())), c.bytes) << c.value;
        EXPECT_FALSE(G.ERROR) << c.value;
        // The four-byte form of the same value, as a long field keeps it.
        PATCH_DISP(20, c.value, 4);
        // Unsigned, so that the shifts bring in zeros. The mask 0x3F leaves room for the length
        // bits: 63, a single byte in its short form, is C0 00 00 3F here, and -1 is FF FF FF FF.
        const uint32_t u = static_cast<uint32_t>(c.value);
        const std::vector<int> four = {0xC0 | static_cast<int>((u >> 24) & 0x3F), static_cast<int>((u >> 16) & 0xFF),
                                       static_cast<int>((u >> 8) & 0xFF), static_cast<int>(u & 0xFF)};
        EXPECT_EQ(bytes_at(20, 4), four) << c.value;
    }
    RESET_RUN_STATE();
}

// A byte is accepted from -256 to 255 and a word from -65536 to 65535. Beyond that the low bits
// are still stored and a warning is printed, but G.ERROR stays unset: 256 leaves 00, and -257,
// which is 0xFFFFFEFF, leaves FF. With eight bytes the order runs over the whole value, high word
// included, not over each word by itself.
TEST(CodeImageHelpers, ValuesInBothByteOrders) {
    const struct {
        int32_t low, high, size;
        ByteOrder order;
        std::vector<int> bytes;
        const char* warning;  // "" for none
    } cases[] = {
        {0x1234, 0, 2, ByteOrder::MSB_FIRST, {0x12, 0x34}, ""},
        {0x1234, 0, 2, ByteOrder::LSB_FIRST, {0x34, 0x12}, ""},
        {0x12345678, 0, 4, ByteOrder::MSB_FIRST, {0x12, 0x34, 0x56, 0x78}, ""},
        {0x12345678, 0, 4, ByteOrder::LSB_FIRST, {0x78, 0x56, 0x34, 0x12}, ""},
        {0, 0x3FF00000, 8, ByteOrder::MSB_FIRST, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, ""},
        {0, 0x3FF00000, 8, ByteOrder::LSB_FIRST, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, ""},
        {255, 0, 1, ByteOrder::MSB_FIRST, {0xFF}, ""},
        {-256, 0, 1, ByteOrder::LSB_FIRST, {0x00}, ""},
        {256, 0, 1, ByteOrder::MSB_FIRST, {0x00}, "\rWarning in line 0 : Byte out-of-range \n"},
        {-257, 0, 1, ByteOrder::LSB_FIRST, {0xFF}, "\rWarning in line 0 : Byte out-of-range \n"},
        {65535, 0, 2, ByteOrder::MSB_FIRST, {0xFF, 0xFF}, ""},
        {-65536, 0, 2, ByteOrder::LSB_FIRST, {0x00, 0x00}, ""},
        {65536, 0, 2, ByteOrder::MSB_FIRST, {0x00, 0x00}, "\rWarning in line 0 : Word out-of-range \n"},
        {-65537, 0, 2, ByteOrder::LSB_FIRST, {0xFF, 0xFF}, "\rWarning in line 0 : Word out-of-range \n"},
    };
    for (const auto& c : cases) {
        // Clears the state the previous case left, so that position and error flag belong to this
        // case alone.
        RESET_RUN_STATE();
        std::ostringstream out, diagnostics;
        SET_CONSOLE(&out);
        // Diagnostics are caught as well, to keep them out of the test's own output; only the
        // console text is compared.
        SET_DIAGNOSTICS(&diagnostics);
        G.MEM_POI = 5;
        WR_VALUE(c.low, c.high, c.size, c.order, SourcePlace{});
        SET_CONSOLE(nullptr);
        SET_DIAGNOSTICS(nullptr);
        EXPECT_EQ(G.MEM_POI, 5 + c.size) << c.low;
        EXPECT_EQ(bytes_at(5, c.size), c.bytes) << c.low;
        // For a value in range the expected text is empty, so this also checks that nothing is
        // printed.
        EXPECT_EQ(out.str(), c.warning) << c.low;
        EXPECT_FALSE(G.ERROR) << c.low;
    }
    // The state is shared by the whole test program; the next test should not find this one's
    // bytes.
    RESET_RUN_STATE();
}

}  // namespace
}  // namespace velmot::testing
