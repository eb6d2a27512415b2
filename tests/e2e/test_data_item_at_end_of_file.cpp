// A data item that ends the source, with no line end after it, is read
// whole: a .QUAD expression there is still evaluated in 64 bits.
#include <gtest/gtest.h>

#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(DataItemAtEndOfFile, ReadWhole) {
    expect_images({
        {".QUAD 1<<40", "00 00 00 00 00 01 00 00"},
        {".QUAD X'80000000*2", "00 00 00 00 01 00 00 00"},
        {".BYTE 1\r\n.QUAD 7,X'40000000*8", "01 07 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00"},
        {".DOUBLE 2*3", "06 00 00 00"},
    });
}

}  // namespace
}  // namespace velmot::e2e
