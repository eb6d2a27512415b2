// Numeric local labels through the real binary: "1:" may be defined any
// number of times, "1B" names the nearest definition before the reference,
// "1F" the nearest after it. Each source is assembled beside the same source
// written with named labels; both must give the bytes worked out here from
// the NS32K formats (branch displacements relative to the branch's first
// byte, in the shortest form) and the same console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

std::string lines_of(const std::string& statement, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.append(statement).append("\n");
    return s;
}

struct Twin {
    const char* what;
    std::string local;  // written with 1:, 1B and 1F
    std::string named;  // the same with a name for each definition
    std::string bytes;
};

void expect_twin(const Twin& c) {
    const Assembly local = assemble_bin(c.local);
    const Assembly named = assemble_bin(c.named);
    ASSERT_EQ(named.status, 0) << c.what << "\n" << named.console;
    EXPECT_EQ(named.image, c.bytes) << c.what << " (named)";
    EXPECT_EQ(local.status, 0) << c.what << "\n" << local.console;
    EXPECT_EQ(local.image, c.bytes) << c.what;
    // The same counts of labels, foldings, references and shrunk fields.
    EXPECT_EQ(local.console, named.console) << c.what;
}

TEST(LocalLabels, GiveTheBytesOfNamedLabels) {
    std::string shrinking_bytes = "EA 1A";  // BR over twelve BEQ: 2 bytes, then 1
    for (int k = 0; k < 12; ++k) shrinking_bytes += " 0A " + hex2(24 - 2 * k);
    shrinking_bytes += " A2";
    const Twin cases[] = {
        {"back and forward", "1: NOP\nBR 1B\nBR 1F\n1: NOP\n", "A: NOP\nBR A\nBR B\nB: NOP\n", "A2 EA 7F EA 02 A2"},
        {"small letters", "1: nop\nbr 1b\nbr 1f\n1: nop\n", "a: nop\nbr a\nbr b\nb: nop\n", "A2 EA 7F EA 02 A2"},
        // a 1: on the referring statement stands before the reference
        {"one number defined four times", "1: NOP\n1: NOP\nBEQ 1B\n1: BNE 1B\nBR 1F\nNOP\n1: NOP\n",
         "A: NOP\nB: NOP\nBEQ B\nC: BNE C\nBR D\nNOP\nD: NOP\n", "A2 A2 0A 7F 1A 00 EA 03 A2 A2"},
        {"two numbers interleaved", "1: NOP\n2: NOP\nBR 1B\nBR 2B\nBR 2F\n1: NOP\n2: NOP\n",
         "A1: NOP\nA2: NOP\nBR A1\nBR A2\nBR B2\nB1: NOP\nB2: NOP\n", "A2 A2 EA 7E EA 7D EA 03 A2 A2"},
        // MOVD label(PC),R0: 17 D8 and the field; MOVD R0,label: D7 06
        {"general operands", "1: .DOUBLE 5\nMOVD 1B(PC),R0\nMOVD R0,1F\n1: NOP\n",
         "X: .DOUBLE 5\nMOVD X(PC),R0\nMOVD R0,Y\nY: NOP\n", "05 00 00 00 17 D8 7C D7 06 03 A2"},
        {"constant offsets", "1: NOP\nMOVD 1F+4,R0\nBR 1B+1\n1: NOP\n", "A: NOP\nMOVD B+4,R0\nBR A+1\nB: NOP\n",
         "A2 17 D8 09 EA 7D A2"},
        // 1F - 1B = 13 hex, in sums, a group and eight bytes
        {"data items", "1: NOP\n.DOUBLE 1F-1B,1B+2\n.WORD (1F-1B)/2\n.QUAD 1F-1B\n1: NOP\n",
         "A: NOP\n.DOUBLE B-A,A+2\n.WORD (B-A)/2\n.QUAD B-A\nB: NOP\n",
         "A2 13 00 00 00 02 00 00 00 09 00 13 00 00 00 00 00 00 00 A2"},
        {"a field of two bytes backward", "1: " + lines_of("NOP", 100) + "BR 1B\n",
         "L: " + lines_of("NOP", 100) + "BR L\n", join({repeat_bytes("A2", 100), "EA BF 9C"})},
        {"fields that shrink in two passes", "BR 1F\n" + lines_of("BEQ 1F", 12) + "1: NOP\n",
         "BR T\n" + lines_of("BEQ T", 12) + "T: NOP\n", shrinking_bytes},
        {"the long form", "1: NOP\nBR 1B:D\n", "L: NOP\nBR L:D\n", "A2 EA FF FF FF FF"},
        {"the example of the manual",
         "        MOVQD 5,R0\n1:      ACBD  -1,R0,1B\n        BR    1F\n        .DOUBLE 1F-1B\n1:      NOP\n",
         "        MOVQD 5,R0\nA:      ACBD  -1,R0,A\n        BR    B\n        .DOUBLE B-A\nB:      NOP\n",
         "DF 02 CF 07 00 EA 06 09 00 00 00 A2"},
    };
    for (const Twin& c : cases) expect_twin(c);
}

// A BR that carries a 1: folds the earlier references to that very
// definition: the 1F written since the 1: before it, not a 1B.
TEST(LocalLabels, BranchFoldingFollowsTheDefinitions) {
    const Twin cases[] = {
        {"a 1F before the BR", "BEQ 1F\n1: BR 2F\nNOP\n2: NOP\n", "BEQ L1\nL1: BR L2\nNOP\nL2: NOP\n",
         "0A 05 EA 03 A2 A2"},
        {"a 1B before it names another definition", "1: NOP\nBEQ 1B\nBNE 1F\n1: BR 2F\nNOP\n2: NOP\n",
         "A: NOP\nBEQ A\nBNE B\nB: BR C\nNOP\nC: NOP\n", "A2 0A 7F 1A 05 EA 03 A2 A2"},
        {"the BR goes to the next 1", "BEQ 1F\n1: BR 1F\nNOP\nNOP\n1: NOP\n", "BEQ A\nA: BR B\nNOP\nNOP\nB: NOP\n",
         "0A 06 EA 04 A2 A2 A2"},
        {"the BR goes to itself", "BR 1F\n1: BR 1B\n", "BR L\nL: BR L\n", "EA 02 EA 00"},
        {"a chain in source order", "BR 1F\n1: BR 2F\n2: BR 3F\n3: NOP\n", "BR L1\nL1: BR L2\nL2: BR L3\nL3: NOP\n",
         "EA 06 EA 04 EA 02 A2"},
    };
    for (const Twin& c : cases) expect_twin(c);
}

// Names keep the meaning they have without local labels: a number defined
// once is a label of that name, and labels named 1B: and 1F: are what 1B
// and 1F name, also beside local labels and where the local reference
// would name another label.
TEST(LocalLabels, NamesThatAreLabelsKeepTheirMeaning) {
    struct Case {
        const char* what;
        const char* source;
        const char* bytes;
    };
    const Case cases[] = {
        {"a number defined once, referred to as the number", "1: NOP\nBR 1\nBEQ 1\n", "A2 EA 7F 0A 7D"},
        {"numbers count as written", "01: NOP\n1: NOP\nBR 01\nBR 1\n", "A2 A2 EA 7E EA 7D"},
        {"labels named 1B and 1F beside local ones", "1B: NOP\n1: NOP\nBR 1B\nBR 1F\n1F: NOP\n1: NOP\n",
         "A2 A2 EA 7E EA 02 A2 A2"},
        // the 1: on the BR is no label of the name 1F: nothing is folded
        {"a label named 1F after a 1: on a BR", "BR 1F\n1: BR L2\nL2: NOP\n1F: NOP\n", "EA 05 EA 02 A2 A2"},
        {"data terms of labels named 1B and 1F", "1: NOP\n.DOUBLE 1F-1B\n1B: NOP\n1F: NOP\n",
         "A2 01 00 00 00 A2 A2"},
    };
    for (const Case& c : cases) {
        const Assembly a = assemble_bin(c.source);
        EXPECT_EQ(a.status, 0) << c.what << "\n" << a.console;
        EXPECT_EQ(a.image, c.bytes) << c.what;
    }
}

// Every expansion of a macro or a repetition defines its 1: again. Each BR
// on a 1: folds the branches before it into its own target, the NOP.
TEST(LocalLabels, MacrosAndRepetitionsDefineThemAgain) {
    const std::string source =
        "        .MACRO  DELAY N\n"
        "        MOVQD   \\N,R0\n"
        "1:      ACBD    -1,R0,1B\n"
        "        .ENDM\n"
        "        DELAY   3\n"
        "        DELAY   5\n"
        "        BR      1F\n"
        "        .REPT   2\n"
        "1:      BR      1F\n"
        "        .ENDR\n"
        "1:      NOP\n";
    const Assembly a = assemble_bin(source);
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, "DF 01 CF 07 00 DF 02 CF 07 00 EA 06 EA 04 EA 02 A2");
}

TEST(LocalLabels, ReferencesWithoutTheirDefinitionAreErrors) {
    struct Case {
        const char* what;
        const char* source;
        std::string closing;  // the console from the count of lines on
        const char* errors;   // standard error
    };
    const Case cases[] = {
        {"forward with no later definition, backward with none before, a number defined twice",
         "BR 3B\n3: NOP\nBR 3B\nBR 3F\n1: NOP\n1: NOP\nBEQ 1\n",
         "\r     7\n     3 Destination-Labels\n"
         "Error : Destination of 3B           not defined !\n"
         "Error : Destination of 3F           not defined !\n"
         "Error : Destination of 1            is ambiguous !\n",
         "prog.s:1:4: error: Destination of 3B not defined\n"
         "prog.s:4:4: error: Destination of 3F not defined\n"
         "prog.s:7:5: error: Destination of 1 is ambiguous: 1: is defined 2 times (write 1B or 1F)\n"},
        // only B and F after the number make a local reference
        {"a number with another letter", "1: NOP\nBR 1X\n",
         "\r     2\n     1 Destination-Labels\n"
         "Error : Destination of 1X           not defined !\n",
         "prog.s:2:4: error: Destination of 1X not defined\n"},
        // the search for the name as written fails at position 0 of a
        // table of one label (LIMES 0, START 1)
        {"a data term", "4: .DOUBLE 4F-4B\n",
         "\r     1\n     1 Destination-Labels\n     0 times Branch-folding.\n     0 Source-Labels.\n"
         "Error in calculation :     0    0    1\n4F           not defined !\n",
         "prog.s:1:12: error: Error in calculation: 4F not defined\n"},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.console, kBanner + kProgress + c.closing + kSorry) << c.what;
        EXPECT_EQ(r.errors, c.errors) << c.what;
        EXPECT_FALSE(ws.exists("code.bin")) << c.what;
    }
}

TEST(LocalLabels, EveryDefinitionIsALineOfTheSymbolFile) {
    Workspace ws;
    ws.write("prog.s", "1: NOP\n1:\n1: NOP\n2: NOP\n1234567890123: NOP\n1234567890123: NOP\n");
    const Result r = ws.run({"prog.s", "-bin", "-0", "-sym"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read("prog.s.SYM"), crlf({"00000000 L 1", "00000001 L 1", "00000002 L 2",
                                           "00000003 L 1234567890123", "00000004 L 1234567890123"}));
}

}  // namespace
}  // namespace velmot::e2e
