// The quick forms at the ends of their ranges: ADDi, CMPi and MOVi with an
// immediate of -8..7 become ADDQi, CMPQi and MOVQi (0F, 1F, 5F for the
// double word, the four-bit value in bits 7-10, the destination in bits
// 11-15); SUBi takes -7..8 and becomes ADDQi of the negated value. Outside
// the range the general form stays: the pattern (ADDD 03, CMPD 07, MOVD 17,
// SUBD 23), the immediate source (mode 20) in bits 11-15, the immediate most
// significant byte first.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(QuickFormRanges, EndsOfEachRange) {
    expect_images({
        {"MOVD 7,R0\r\n", "DF 03"},
        {"MOVD -8,R0\r\n", "5F 04"},
        {"MOVD 8,R0\r\n", "17 A0 00 00 00 08"},
        {"MOVD -9,R0\r\n", "17 A0 FF FF FF F7"},
        {"ADDD 7,R0\r\n", "8F 03"},
        {"ADDD -8,R0\r\n", "0F 04"},
        {"ADDD 8,R0\r\n", "03 A0 00 00 00 08"},
        {"ADDD -9,R0\r\n", "03 A0 FF FF FF F7"},
        {"CMPD 7,R0\r\n", "9F 03"},
        {"CMPD -8,R0\r\n", "1F 04"},
        {"CMPD 8,R0\r\n", "07 A0 00 00 00 08"},
        {"CMPD -9,R0\r\n", "07 A0 FF FF FF F7"},
        {"SUBD 8,R0\r\n", "0F 04"},    // ADDQD -8
        {"SUBD -7,R0\r\n", "8F 03"},   // ADDQD 7
        {"SUBD 9,R0\r\n", "23 A0 00 00 00 09"},
        {"SUBD -8,R0\r\n", "23 A0 FF FF FF F8"},
    });
}

}  // namespace
}  // namespace velmot::e2e
