// A quoted item read by the token reader ends at its closing quote, also
// when a bracketed item follows later in the text: a string item, then on
// the next line a scaled-index operand. MOVD 0(R0)[R1:B],R2 is 17 with the
// scaled mode 28 in bits 11-15 and R2 in bits 6-10 (97 E0), the index byte
// 0(R0) base mode 8 times 8 plus R1 (41), then the displacement 00.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(QuotedItemThenBracket, EachItemWhole) {
    expect_images({
        {".BYTE 'ab'\r\n MOVD 0(R0)[R1:B],R2\r\n", "61 62 97 E0 41 00"},
        {".BYTE 'ab', 'c'\r\n MOVD 0(R0)[R1:B],R2\r\n", "61 62 63 97 E0 41 00"},
    });
}

}  // namespace
}  // namespace velmot::e2e
