// File names as make reads them in a rule: what -MD writes must name the
// very files read, whatever characters their names hold.
#include <gtest/gtest.h>

#include <string>

#include "output/make_rule.h"

namespace velmot::testing {
namespace {

TEST(MakeRule, NamesEscapedAsMakeReadsThem) {
    struct Case {
        const char* name;
        const char* written;
    };
    const Case cases[] = {
        {"plain/name.s", "plain/name.s"},
        {"a b.inc", "a\\ b.inc"},
        {"tab\there", "tab\\\there"},
        {"cost$1.s", "cost$$1.s"},
        {"no#1.s", "no\\#1.s"},
        // A backslash before a blank would escape it: it is doubled, then
        // the blank escaped. Elsewhere a backslash is as it is.
        {"dir\\ x", "dir\\\\\\ x"},
        {"dir\\\\ x", "dir\\\\\\\\\\ x"},
        {"win\\path", "win\\path"},
    };
    for (const Case& c : cases) EXPECT_EQ(MAKE_ESCAPED(c.name), c.written) << c.name;
}

}  // namespace
}  // namespace velmot::testing
