// The temporary an output is written to lies beside its target, hidden,
// and named after it: ".NAME.velmot-XXXXXX".
#include <gtest/gtest.h>

#include <string>

#include "output/output_files.h"

namespace velmot::testing {
namespace {

TEST(OutputFiles, TemporaryLiesBesideItsTargetNamedAfterIt) {
    const struct {
        const char* target;
        const char* pattern;
    } cases[] = {
        {"code.bin", ".code.bin.velmot-XXXXXX"},
        {"out/rom.hex", "out/.rom.hex.velmot-XXXXXX"},
        {"/abs/dir/x", "/abs/dir/.x.velmot-XXXXXX"},
        {"/top", "/.top.velmot-XXXXXX"},
    };
    for (const auto& c : cases) EXPECT_EQ(TEMPORARY_PATTERN(c.target), c.pattern) << c.target;
}

}  // namespace
}  // namespace velmot::testing
