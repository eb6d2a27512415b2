// The displacement passes write every field in every pass when a distance
// could reach beyond the four-byte form: here an alignment of 2^28 before the
// first statement (address 0 is a multiple of it, so it moves nothing) makes
// that bound. The image and the count lines are those of the same source
// without it: each pass's fields are overwritten by the next, and the last
// pass writes the final distances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// The bytes of "8F 0A ..." as one char each.
std::string raw(const std::string& hex) {
    std::string s;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 3) s.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return s;
}

std::string lines_of(const std::string& statement, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += statement + "\n";
    return s;
}

struct Case {
    const char* what;
    std::string source;
    std::string bytes;
    int labels;
    int refs;
    std::vector<int> passes;
    int opcodes;
};

TEST(DisplacementFieldsWrittenEveryPass, SameImageAsWrittenOnce) {
    // BR T, then twelve BEQ T: the first pass gives the BR two bytes (T is
    // 65 bytes on while every field has four) and each BEQ one; the second
    // gives the BR its one byte (T at 26).
    std::string twelve = "EA 1A";
    for (int k = 0; k < 12; ++k) twelve += " 0A " + hex2(24 - 2 * k);
    const Case cases[] = {
        {"shrinking over two passes", "BR T\n" + lines_of("BEQ T", 12) + "T: NOP\n", twelve + " A2", 1, 13, {13, 1},
         14},
        // MOVD L2,L1: 17 with both gen fields 27 (D7 DE); L2 is 105 bytes on
        // (80 69), L1 5 (05)
        {"two fields in one record", "MOVD L2,L1\nL1: " + lines_of("NOP", 100) + "L2: NOP\n",
         join({"D7 DE 80 69 05", repeat_bytes("A2", 101)}), 2, 2, {2}, 102},
        {"a long field keeps four bytes", "MOVD L1,L2:D\nL1: NOP\nL2: NOP\n", "D7 DE 07 C0 00 00 08 A2 A2", 2, 2,
         {1}, 3},
        // the displacement to TAB (3), plus 4
        {"a label with an offset", "MOVD TAB+4,R0\nTAB: .DOUBLE 1,2\n", "17 D8 07 01 00 00 00 02 00 00 00", 1, 1,
         {1}, 1},
        // pass 1: distance 62 (one byte); pass 2: the fill grows, 68 (two
        // bytes); the second field moves up behind the grown first one
        {"a field grows across an alignment fill",
         "BEQ A1\nA1: BEQ A2\nA2: MOVD T,A2\n" + lines_of("NOP", 50) + ".ALIGN 72\nT: NOP\n",
         join({"0A 02 0A 02 D7 DE 80 44 00", repeat_bytes("A2", 50), repeat_bytes("FF", 13), "A2"}), 3, 4, {4}, 54},
        // both BEQ T grow in pass 2 (66 and 64); in pass 3 the second one's
        // distance is 63 again, but a grown field keeps its two bytes
        {"a grown field is not shortened again",
         "BEQ A1\nA1: BEQ A2\nA2: BEQ T\nBEQ T\n" + lines_of("NOP", 40) + ".ALIGN 70\nT: NOP\n",
         join({"0A 02 0A 02 0A 80 42 0A 80 3F", repeat_bytes("A2", 40), repeat_bytes("FF", 20), "A2"}), 3, 4, {4},
         45},
    };
    for (const Case& c : cases) {
        for (const std::string& head : {std::string(), std::string(".ALIGN 268435456\n")}) {
            const std::string source = head + c.source;
            Workspace ws;
            ws.write("prog.s", source);
            const Result r = ws.run({"prog.s", "-bin"});
            const std::string what = std::string(c.what) + (head.empty() ? "" : ", fields written every pass");
            EXPECT_EQ(r.status, 0) << what << "\n" << r.console;
            EXPECT_EQ(ws.read("code.bin"), image_file(Format::Bin, raw(c.bytes), 1024)) << what;
            long lines = 0;
            for (char ch : source) lines += ch == '\n';
            const long bytes = static_cast<long>(c.bytes.size() + 1) / 3;
            EXPECT_EQ(r.console, ok_console({.lines = lines, .labels = c.labels, .refs = c.refs, .passes = c.passes,
                                             .bytes = bytes, .opcodes = c.opcodes}))
                << what;
        }
    }
}

}  // namespace
}  // namespace velmot::e2e
