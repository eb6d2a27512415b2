// The hexadecimal digits of the text outputs as a processor without SSE2
// forms them: the header's portable code, compiled here with the vector
// code switched off (in a namespace of its own, beside the vector code the
// program uses). Every function against digits formed one at a time.
#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#undef __SSE2__
namespace portable {
#include "output/hex_text.h"
}  // namespace portable

namespace velmot::testing {
namespace {

namespace hex = portable::velmot;

std::string digits_of(const std::vector<uint8_t>& bytes) {
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X", v);
        s += b;
    }
    return s;
}

// Bytes that use every digit in both places.
std::vector<uint8_t> sample(std::size_t n, unsigned seed) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 37 + seed * 101 + 0x5A) & 0xFF);
    return v;
}

TEST(HexDigitsPortable, EveryByteValue) {
    for (int b = 0; b < 256; ++b) {
        char o[2];
        EXPECT_EQ(hex::PUT_HEX_BYTE(o, static_cast<uint8_t>(b)), o + 2);
        EXPECT_EQ(std::string(o, 2), digits_of({static_cast<uint8_t>(b)})) << b;
    }
}

TEST(HexDigitsPortable, EightBytesAndWords) {
    for (unsigned seed = 0; seed < 64; ++seed) {
        const std::vector<uint8_t> b = sample(8, seed);
        char o[16];
        EXPECT_EQ(hex::PUT_HEX_BYTES_8(o, b.data()), o + 16);
        EXPECT_EQ(std::string(o, 16), digits_of(b)) << seed;
        // Two words, each its most significant byte first.
        const std::string words = digits_of({b[3], b[2], b[1], b[0], b[7], b[6], b[5], b[4]});
        char d[16];
        hex::HEX_WORDS_2(d, b.data());
        EXPECT_EQ(std::string(d, 16), words) << seed;
        char lines[20];
        EXPECT_EQ(hex::PUT_HEX_LINES_2(lines, b.data()), lines + 20);
        EXPECT_EQ(std::string(lines, 20), words.substr(0, 8) + "\r\n" + words.substr(8) + "\r\n") << seed;
        const uint32_t w = hex::LOAD_LE32(b.data());
        EXPECT_EQ(w, uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
        char o8[8];
        EXPECT_EQ(hex::PUT_HEX_WORD(o8, w), o8 + 8);
        EXPECT_EQ(std::string(o8, 8), words.substr(0, 8)) << seed;
    }
}

TEST(HexDigitsPortable, RunsOfEveryLengthWithTheirSum) {
    for (std::size_t n = 0; n <= 40; ++n) {
        const std::vector<uint8_t> b = sample(n, static_cast<unsigned>(n));
        std::vector<char> o(2 * n + 16, '.');
        uint32_t sum = 7;
        EXPECT_EQ(hex::PUT_HEX_BYTES_SUM(o.data(), b.data(), n, sum), o.data() + 2 * n);
        uint32_t want = 7;
        for (uint8_t v : b) want += v;
        EXPECT_EQ(sum, want) << n;
        EXPECT_EQ(std::string(o.data(), 2 * n), digits_of(b)) << n;
        std::vector<char> p(2 * n + 16, '.');
        EXPECT_EQ(hex::PUT_HEX_BYTES(p.data(), b.data(), n), p.data() + 2 * n);
        EXPECT_EQ(std::string(p.data(), 2 * n), digits_of(b)) << n;
        EXPECT_EQ(p[2 * n], '.') << n;
    }
}

}  // namespace
}  // namespace velmot::testing
