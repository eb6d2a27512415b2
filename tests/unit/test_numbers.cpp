// Number literals: integer constants through GET_ZAHL, floating-point
// constants through GET_FLOAT, with the substitution of .EQU constants.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "reader/numbers.h"
#include "reader/token_reader.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

constexpr int32_t kUntouched = 0x5A5A5A5A;

struct ZahlCase {
    std::string token;
    bool number;
    int32_t value;      // when number
    const char* st;     // ST afterwards, nullptr: not checked
    bool error = false;  // reported as an error (the value is then what the run keeps)
};

const ZahlCase kZahlCases[] = {
    {"0", true, 0, "0"},
    {"1234", true, 1234, nullptr},
    {"2147483647", true, 2147483647, nullptr},
    {"-2147483648", true, INT32_MIN, "2147483648"},
    {"2147483648", true, INT32_MIN, nullptr},
    {"4294967295", true, -1, nullptr},
    // a literal wider than 32 bits is an error; its low 32 bits are kept
    {"4294967296", true, 0, nullptr, true},
    {"99999999999", true, 1215752191, nullptr, true},
    {"0000000000004294967295", true, -1, nullptr},  // leading zeros widen nothing
    {"12A", false, 0, nullptr},
    {"1.5", false, 0, nullptr},
    {"X'1F", true, 31, nullptr},
    {"X'80000000", true, INT32_MIN, nullptr},
    {"X'FFFFFFFF", true, -1, nullptr},
    {"X'123456789", true, 0x23456789, nullptr, true},
    {"X'000000000FFFFFFFF", true, -1, nullptr},
    {"B'100000000000000000000000000000000", true, 0, nullptr, true},
    {"X'0", true, 0, nullptr},
    {"X'1G", false, 0, nullptr},
    {"X'1F'", false, 0, nullptr},
    {"X'", false, 0, nullptr},
    {"X", false, 0, nullptr},
    {"XVAL", false, 0, nullptr},
    {"X1F", false, 0, nullptr},
    {"B'101", true, 5, nullptr},
    {"B'0", true, 0, nullptr},
    {"B'102", false, 0, nullptr},
    {"B'", false, 0, nullptr},
    {"BX'1", false, 0, nullptr},
    {"'A'", true, 65, nullptr},
    {"'AB'", true, 16706, nullptr},
    {"'ab'", true, 0x6162, nullptr},
    {"'ABCD'", true, 1094861636, nullptr},
    {"' '", true, 32, nullptr},
    {"'ABCDE'", false, 0, nullptr},
    {"''", true, 0, nullptr},
    {"+5", true, 5, "5"},
    {"-5", true, -5, "5"},
    {"-0", true, 0, nullptr},
    {"+", true, 0, ""},
    {"-", true, 0, ""},
    {"-X'10", true, -16, "X'10"},
    {"-B'11", true, -3, nullptr},
    {"-'A'", true, -65, nullptr},
    // a second sign makes the token a constant expression of unary operators
    {"--5", true, 5, "--5"},
    {"+-5", true, -5, "+-5"},
    {"5-", true, 0, "5-", true},  // an expression without its last term: a syntax error
    {"5*", true, 0, "5*", true},
    // a character constant is a term like a number, keeping its case
    {"'A'+1", true, 66, "'A'+1"},
    {"'a'-'A'", true, 32, nullptr},
    {"(2+3)*4", true, 20, nullptr},
    {"-(2+1)*2", true, -6, nullptr},
    {"((2+3)*4)", true, 20, nullptr},
    {"(1<<4)|1", true, 17, nullptr},
    {"(2+3", true, 0, nullptr, true},
    // comparisons and logic of C give 1 or 0, with C's precedence
    {"3==3", true, 1, nullptr},
    {"3!=3", true, 0, nullptr},
    {"2<3", true, 1, nullptr},
    {"3<=2", true, 0, nullptr},
    {"5>=5", true, 1, nullptr},
    {"4>5", true, 0, nullptr},
    {"1<<2>3", true, 1, nullptr},         // << before >
    {"2&3==3", true, 0, nullptr},         // == before &: 2&1
    {"1==1==1", true, 1, nullptr},
    {"-1<0", true, 1, nullptr},           // signed
    {"X'FFFFFFFF<0", true, 1, nullptr},   // -1 in 32 bits
    {"1&&0", true, 0, nullptr},
    {"0||2", true, 1, nullptr},
    {"0||1", true, 1, nullptr},
    {"0||0", true, 0, nullptr},
    {"3&&1", true, 1, nullptr},
    {"1+1==2&&3>2", true, 1, nullptr},
    {"!0", true, 1, nullptr},
    {"!5+1", true, 1, nullptr},           // unary before +
    {"0&&1/0", true, 0, nullptr},         // the right side of a decided && divides by nothing
    {"1||1/0", true, 1, nullptr},
    {"1&&1/0", true, 0, nullptr, true},
    {"", false, 0, nullptr},  // an empty token is no number
};

void run_zahl(std::string_view token) {
    G.ST.assign(token);
    G.ZAHL = kUntouched;
    GET_ZAHL();
}

TEST(Numbers, IntegerConstants) {
    for (const ZahlCase& tc : kZahlCases) {
        SCOPED_TRACE("token " + tc.token);
        load_source("");
        run_zahl(tc.token);
        EXPECT_EQ(G.KONSTANTE, tc.number);
        EXPECT_EQ(G.ZAHL, tc.number ? tc.value : kUntouched);  // left alone when no number
        if (tc.st) {
            EXPECT_EQ(G.ST, tc.st);
        }
        EXPECT_EQ(G.ERROR, tc.error);
    }
}

TEST(Numbers, HexDigitsAreFoldedByTheReader) {
    load_source("x'1f x'ff");
    GETST();
    run_zahl(G.ST.view());
    EXPECT_TRUE(G.KONSTANTE);
    EXPECT_EQ(G.ZAHL, 31);
    GETST();
    run_zahl(G.ST.view());
    EXPECT_EQ(G.ZAHL, 255);
}

void define_constant(std::string_view name, std::string_view value) {
    ++G.KONSTS;
    G.KONST_AR[G.KONSTS].assign(name);
    G.KONST_WERT[G.KONSTS].assign(value);
    G.KONST_INDEX.emplace(G.KONST_AR[G.KONSTS].str(), G.KONSTS);
}

void define_constants() {
    define_constant("FIVE", "5");
    define_constant("MASK", "X'FF");
    define_constant("ALIAS", "FIVE");    // the value is not looked up again
    define_constant("NEG", "-7");
    define_constant("PI", "3.5");
    define_constant("PAT", "X'3F800000");
    define_constant("FIVE", "6");        // a later duplicate is never reached
    define_constant("LONGCONSTANTNAME", "9");  // significant to 31 characters
    define_constant("SQ", "2*8");
    define_constant("SQ1", "SQ+1");
}

struct ConstCase {
    const char* token;
    bool number;
    int32_t value;
    const char* st;
};

TEST(Numbers, ConstantsAreSubstitutedInGetZahl) {
    const ConstCase cases[] = {
        {"FIVE", true, 5, "5"},
        {"MASK", true, 255, "X'FF"},
        {"NEG", true, -7, "7"},
        {"ALIAS", false, 0, "FIVE"},
        {"-FIVE", true, -5, "-FIVE"},  // a sign in front of a name: the expression's value
        {"-NEG", true, 7, nullptr},
        {"SQ", true, 16, "SQ"},       // a value that is an expression
        {"SQ1", true, 17, "SQ1"},     // defined by another constant
        {"-SQ", true, -16, nullptr},
        {"FIVEX", false, 0, "FIVEX"},
        {"FIV", false, 0, "FIV"},
        {"LONGCONSTANTNAME", true, 9, "9"},
        {"LONGCONSTANT", false, 0, "LONGCONSTANT"},
    };
    for (const ConstCase& tc : cases) {
        SCOPED_TRACE(tc.token);
        load_source("");
        define_constants();
        run_zahl(tc.token);
        EXPECT_EQ(G.KONSTANTE, tc.number);
        if (tc.number) {
            EXPECT_EQ(G.ZAHL, tc.value);
        }
        if (tc.st) {
            EXPECT_EQ(G.ST, tc.st);
        }
    }
}

struct FloatCase {
    const char* token;
    int imme;
    bool number;
    uint32_t high;  // DISP2_S for IMME 8
    uint32_t low;   // ZAHL
};

// Expected patterns are the IEEE 754 values nearest to the decimal literal.
const FloatCase kFloatCases[] = {
    {"1.0", 4, true, 0, 0x3F800000},
    {"-2.5", 4, true, 0, 0xC0200000},
    {"+2.5", 4, true, 0, 0x40200000},
    {"1E3", 4, true, 0, 0x447A0000},
    {"1.5E-2", 4, true, 0, 0x3C75C28F},
    {".5", 4, true, 0, 0x3F000000},
    {"5.", 4, true, 0, 0x40A00000},
    {"0.1", 4, true, 0, 0x3DCCCCCD},
    {"1E-3", 4, true, 0, 0x3A83126F},
    {"0", 4, true, 0, 0},
    {"3.4028235E38", 4, true, 0, 0x7F7FFFFF},
    {"1E38", 4, true, 0, 0x7E967699},
    // Ties go to the even neighbour; just above a tie rounds up, which a
    // detour through the 64-bit value would lose.
    {"16777217", 4, true, 0, 0x4B800000},
    {"16777219", 4, true, 0, 0x4B800002},
    {"16777217.000000001", 4, true, 0, 0x4B800001},
    {"1.000000059604644775390625", 4, true, 0, 0x3F800000},
    {"1.00000005960464477539062500000000000000000000001", 4, true, 0, 0x3F800001},
    {"3.14159265358979323846264338327950288", 4, true, 0, 0x40490FDB},
    {"0.333333333333333333333333333333333333333333333333333333333", 4, true, 0, 0x3EAAAAAB},

    {"1.0", 8, true, 0x3FF00000, 0},
    {"-2.5", 8, true, 0xC0040000, 0},
    {"0.1", 8, true, 0x3FB99999, 0x9999999A},
    {"1.5E-2", 8, true, 0x3F8EB851, 0xEB851EB8},
    {"1E308", 8, true, 0x7FE1CCF3, 0x85EBC8A0},
    {"1.7976931348623157E308", 8, true, 0x7FEFFFFF, 0xFFFFFFFF},
    {"1E39", 8, true, 0x48078287, 0xF49C4A1D},
    {"9007199254740993", 8, true, 0x43400000, 0x00000000},
    {"9007199254740995", 8, true, 0x43400000, 0x00000002},
    {"9007199254740993.0000000001", 8, true, 0x43400000, 0x00000001},
    {"1.00000000000000011102230246251565404236316680908203125", 8, true, 0x3FF00000, 0},
    {"1.000000000000000111022302462515654042363166809082031250001", 8, true, 0x3FF00000, 1},
    {"3.14159265358979323846264338327950288", 8, true, 0x400921FB, 0x54442D18},
    {"0.333333333333333333333333333333333333333333333333333333333", 8, true, 0x3FD55555, 0x55555555},

    // Bit patterns, most significant digit first.
    {"X'3F800000", 4, true, 0, 0x3F800000},
    {"X'400921FB54442D18", 8, true, 0x400921FB, 0x54442D18},
    {"X'3F80000G", 4, false, 0, 0},

    // No numbers.
    {"1.5X", 4, false, 0, 0},
    {"E3", 4, false, 0, 0},
    {"1E", 4, false, 0, 0},
    {"1E+", 8, false, 0, 0},
    {".", 4, false, 0, 0},
    {"-", 4, false, 0, 0},
    {"1.2.3", 8, false, 0, 0},
    {"XVAL", 4, false, 0, 0},
    {"XVAL", 8, false, 0, 0},
    {"X3F800000", 4, false, 0, 0},
    {"", 4, false, 0, 0},
    {"", 8, false, 0, 0},
};

void run_float(std::string_view token, int imme) {
    G.ST.assign(token);
    G.IMME = imme;
    G.ZAHL_HIGH = kUntouched;
    G.ZAHL = kUntouched;
    GET_FLOAT();
}

// Converts the token in a fresh run state; returns what went to the console.
std::string float_console(std::string_view token, int imme) {
    load_source("");
    std::ostringstream console;
    SET_CONSOLE(&console);
    run_float(token, imme);
    SET_CONSOLE(nullptr);
    return console.str();
}

TEST(Numbers, FloatingPointConstants) {
    for (const FloatCase& tc : kFloatCases) {
        SCOPED_TRACE(std::string(tc.token) + " IMME " + std::to_string(tc.imme));
        const std::string console = float_console(tc.token, tc.imme);
        EXPECT_EQ(G.KONSTANTE, tc.number);
        if (tc.number) {
            EXPECT_EQ(static_cast<uint32_t>(G.ZAHL), tc.low);
            if (tc.imme == 8) {
                EXPECT_EQ(static_cast<uint32_t>(G.ZAHL_HIGH), tc.high);
            }
        }
        EXPECT_FALSE(G.ERROR) << console;
        EXPECT_EQ(console, "");
    }
}

// Decimal literals on both sides of every limit of the short conversion
// (15 significant digits, 2^24 for a float, powers of ten up to 10^10 for a
// float and 10^22 for a double, leading and trailing zeros, signs) convert
// to the value the C library rounds correctly to each format.
TEST(Numbers, DecimalLiteralsAreRoundedCorrectly) {
    const char* const literals[] = {
        "1.5", "3.0", "6.5E3", "-2.5", "0.1", "0.3", ".5", "5.", "-0.0", "0", "+7.25",
        "123456789012345", "1234567890123456", "999999999999999", "9007199254740993",
        "0.000123456789012345", "1.23456789012345E-5", "12345678901234.5678",
        "16777216", "16777217", "16777218", "16777219", "33554431", "8388609.5", "1677721.7", "3355443.3",
        "9007199254740993E1",
        "1E10", "1E11", "1E-10", "1E-11", "3E10", "7E-11", "1E22", "1E23", "1E-22", "1E-23",
        "4.5E22", "123E-22", "0.0000000000000000000001", "100000000000000000000000",
        "4.9E-324", "2.2250738585072014E-308", "3.4028235E38",
        "1.4E-45", "1.17549435E-38", "0.1E1", "0.01E+2", "10E-1", "1e3",
    };
    for (const char* literal : literals) {
        std::string token = literal;
        for (char& c : token)
            if (c == 'e') c = 'E';  // as the reader folds it
        SCOPED_TRACE(token);
        const double d = std::strtod(token.c_str(), nullptr);
        uint64_t d_bits;
        std::memcpy(&d_bits, &d, 8);
        const float f = std::strtof(token.c_str(), nullptr);
        uint32_t f_bits;
        std::memcpy(&f_bits, &f, 4);
        float_console(token, 8);
        EXPECT_TRUE(G.KONSTANTE);
        EXPECT_EQ(static_cast<uint32_t>(G.ZAHL_HIGH), static_cast<uint32_t>(d_bits >> 32));
        EXPECT_EQ(static_cast<uint32_t>(G.ZAHL), static_cast<uint32_t>(d_bits));
        float_console(token, 4);
        EXPECT_TRUE(G.KONSTANTE);
        EXPECT_EQ(static_cast<uint32_t>(G.ZAHL), f_bits);
        EXPECT_EQ(static_cast<uint32_t>(G.ZAHL_HIGH), static_cast<uint32_t>(d_bits >> 32));
    }
}

struct FloatErrorCase {
    const char* token;
    int imme;
    const char* message;
};

TEST(Numbers, FloatErrors) {
    const FloatErrorCase cases[] = {
        {"X'3F80000", 4, " Syntax Error"},           // 7 digits
        {"X'3F8000000", 4, " Syntax Error"},         // 9 digits
        {"X'3F800000", 8, " Syntax Error"},          // 8 digits for 8 bytes
        {"X'400921FB54442D180", 8, " Syntax Error"},
        {"1E39", 4, " Constant out of range"},
        {"-1E39", 4, " Constant out of range"},
        {"3.5E38", 4, " Constant out of range"},
        {"1E309", 8, " Constant out of range"},
        {"-2E308", 8, " Constant out of range"},
    };
    for (const FloatErrorCase& tc : cases) {
        SCOPED_TRACE(std::string(tc.token) + " IMME " + std::to_string(tc.imme));
        const std::string console = float_console(tc.token, tc.imme);
        EXPECT_TRUE(G.ERROR);
        EXPECT_NE(console.find(std::string(tc.message) + " (prog.s)\n"), std::string::npos) << console;
    }
}

TEST(Numbers, ConstantsAreSubstitutedInGetFloat) {
    const FloatCase cases[] = {
        {"PI", 4, true, 0, 0x40600000},
        {"PI", 8, true, 0x400C0000, 0},
        {"PAT", 4, true, 0, 0x3F800000},
        {"FIVE", 4, true, 0, 0x40A00000},
        {"ALIAS", 4, false, 0, 0},
    };
    for (const FloatCase& tc : cases) {
        SCOPED_TRACE(std::string(tc.token) + " IMME " + std::to_string(tc.imme));
        load_source("");
        define_constants();
        run_float(tc.token, tc.imme);
        EXPECT_EQ(G.KONSTANTE, tc.number);
        if (tc.number) {
            EXPECT_EQ(static_cast<uint32_t>(G.ZAHL), tc.low);
            if (tc.imme == 8) {
                EXPECT_EQ(static_cast<uint32_t>(G.ZAHL_HIGH), tc.high);
            }
        }
        EXPECT_FALSE(G.ERROR);
    }
}

TEST(Numbers, PatternHelpers) {
    EXPECT_EQ(static_cast<uint32_t>(SINGLE_INT(-2.5f)), 0xC0200000u);
    int32_t ms = 0, ls = 0;
    DOUBLE_INT(-2.5, ms, ls);
    EXPECT_EQ(static_cast<uint32_t>(ms), 0xC0040000u);
    EXPECT_EQ(ls, 0);
    DOUBLE_INT(0.1, ms, ls);
    EXPECT_EQ(static_cast<uint32_t>(ms), 0x3FB99999u);
    EXPECT_EQ(static_cast<uint32_t>(ls), 0x9999999Au);
}

}  // namespace
}  // namespace velmot::testing
