// With -k, after a label has been defined twice the label table inserts and
// finds names by its halving search. Every label defined after that is still
// found by every reference to it, whatever the order of the names: only the
// second definition is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

TEST(KeepGoingLabelSearch, EveryLabelIsFoundAfterADuplicate) {
    for (int labels : {3, 7, 8, 9, 20, 33, 64, 100}) {
        std::string source = "DUP: NOP\r\nDUP: NOP\r\n";
        std::vector<std::string> names;
        for (int i = 0; i < labels; ++i) {
            // Names in no order: ascending, descending and mixed parts.
            const int k = (i * 37 + 11) % 101;
            std::string name(1, i % 2 ? 'Z' : 'A');
            name += std::to_string(k);
            if (i % 3) name += 'Q';
            names.push_back(name);
        }
        for (const std::string& n : names) source += n + ": NOP\r\n";
        for (const std::string& n : names) source += " BR " + n + "\r\n";
        source += " BR DUP\r\n";
        Workspace ws;
        ws.write("prog.s", source);
        const Result r = ws.run({"prog.s", "-k"});
        const long lines = 3 + 2L * labels;
        EXPECT_EQ(r.status, 1) << labels;
        EXPECT_EQ(r.console, kBanner + kProgress + "\r" + error_line(2, pad12("DUP"), " Label already defined") +
                                 "\n\r" + col6(lines) + "\n" + col6(labels + 2) + " Destination-Labels\n" + kSorry)
            << labels;
    }
}

}  // namespace
}  // namespace velmot::e2e
