// Labels through the real binary: references and their resolution, the count
// lines of the closing phase, displacement shrinking, branch folding and
// alignment. Every source is assembled into a raw binary image of exactly its
// own size (-bin -0; alignment gaps are filled with FF).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// `n` copies of a statement, one per line.
std::string lines_of(const std::string& statement, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.append(statement).append("\n");
    return s;
}

long count_lines(const std::string& source) { return std::count(source.begin(), source.end(), '\n'); }

long count_bytes(const std::string& image) { return image.empty() ? 0 : (long)(image.size() + 1) / 3; }

struct LabelCase {
    const char* what;
    std::string source;
    std::string bytes;
    int dests;              // label definitions
    int folds;              // branch foldings
    int sources;            // label references
    std::vector<int> passes;  // fields shrunk per displacement pass
    int opcodes;
};

void expect_case(const LabelCase& c) {
    const Assembly a = assemble_bin(c.source);
    EXPECT_EQ(a.status, 0) << c.what << "\n" << a.console;
    ASSERT_TRUE(a.has_image) << c.what << "\n" << a.console;
    EXPECT_EQ(a.image, c.bytes) << c.what;
    // -0 sets no ROM size: the image alone, no message.
    EXPECT_EQ(a.console, ok_console({.lines = count_lines(c.source),
                                     .labels = c.dests,
                                     .folds = c.folds,
                                     .refs = c.sources,
                                     .passes = c.passes,
                                     .bytes = count_bytes(c.bytes),
                                     .opcodes = c.opcodes}))
        << c.what;
}

// ---------------------------------------------------------------------------
// Undefined labels are reported once per reference, after the counts line.

TEST(LabelResolution, EveryReferenceToAnUndefinedLabelIsReported) {
    Workspace ws;
    ws.write("code.bin", "old image");
    const std::string source = "START: NOP\nMOVD NOWHERE,NOWHERE\nBEQ START\nBR NOWHERE\n";
    ws.write("prog.s", source);
    const Result r = ws.run({"prog.s", "-bin", "-0"});
    const std::string missing = "Error : Destination of NOWHERE      not defined !\n";
    EXPECT_EQ(r.console, std::string(kBanner) + kProgress + "\r     4\n" + "     1 Destination-Labels\n" + missing +
                             missing + missing + kSorry);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ws.read("code.bin"), "old image");
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"code.bin", "prog.s"}));
}

TEST(LabelResolution, UndefinedNamesArePrintedInTwelveColumns) {
    struct Case {
        const char* source;
        const char* name;  // twelve characters as printed, or a longer name whole
    };
    const Case cases[] = {
        {"BR ABCDEFGHIJKLMNOP\n", "ABCDEFGHIJKLMNOP"},
        {"L: NOP\nbr l2\n", "L2          "},
        // an operand of two characters has no suffix: it is a name of its own
        {"BR :D\n", ":D          "},
    };
    for (const Case& c : cases) {
        Workspace ws;
        ws.write("prog.s", c.source);
        const Result r = ws.run({"prog.s", "-bin", "-0"});
        const std::string line = std::string("Error : Destination of ") + c.name + " not defined !\n" + kSorry;
        EXPECT_EQ(r.status, 1) << c.source;
        ASSERT_GE(r.console.size(), line.size()) << c.source;
        EXPECT_EQ(r.console.substr(r.console.size() - line.size()), line) << c.source << r.console;
        EXPECT_FALSE(ws.exists("code.bin")) << c.source;
    }
}

// Faults found while label operands and definitions are read.
TEST(LabelResolution, MalformedLabelsAreReadingErrors) {
    struct Case {
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {"L: NOP\nBR L:X\n", "Error in line 3 : *L:X* Syntax Error (prog.s)"},
        {"BR $X\n", "Error in line 2 : *$X* Syntax Error (prog.s)"},
        {"BR ,\n", "Error in line 2 : ** Syntax Error (prog.s)"},
        {"BR\n", "Error in line 2 : ** Syntax Error (prog.s)"},
        {"L: NOP\nL: NOP\n", "Error in line 2 : *L           * Label already defined (prog.s)"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345: NOP\n", "Error in line 1 : *ABCDEFGHIJKLMNOPQRSTUVWXYZ012345:* Label to long (prog.s)"},
        {"NOP\nBR ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\nNOP", "Error in line 3 : *ABCDEFGHIJKLMNOPQRSTUVWXYZ012345* Name longer than 31 characters (prog.s)"},
    };
    for (const Case& c : cases) {
        const Assembly a = assemble_bin(c.source);
        EXPECT_EQ(a.status, 1) << c.source;
        EXPECT_FALSE(a.has_image) << c.source;
        EXPECT_EQ(a.console, error_console(c.line)) << c.source;
    }
}

// ---------------------------------------------------------------------------
// Names, count lines and the passes of the displacement optimisation.

TEST(LabelResolution, NamesAndCounts) {
    const LabelCase cases[] = {
        {"no references", "A: NOP\nB: NOP\nC: NOP\n", "A2 A2 A2", 3, 0, 0, {}, 3},
        {"definitions counted, not references", "A: NOP\nB: NOP\nC: NOP\nBR A\nBNE A\n",
         "A2 A2 A2 EA 7D 1A 7B", 3, 0, 2, {2}, 5},
        {"capitals and small letters", "loop: NOP\nBR LOOP\n", "A2 EA 7F", 1, 0, 1, {1}, 2},
        {"31 significant characters", "ABCDEFGHIJKL: NOP\nABCDEFGHIJKLXYZ: NOP\nBR ABCDEFGHIJKLXYZ\nBR ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\nABCDEFGHIJKLMNOPQRSTUVWXYZ01234: NOP\n",
         "A2 A2 EA 7F EA 02 A2", 3, 0, 2, {2}, 5},
        {"label on its own line", "NOP\nL:\nNOP\nBEQ L\n", "A2 A2 0A 7F", 1, 0, 1, {1}, 3},
        {"two labels on one record", "A:\nB: NOP\nBEQ A\nBEQ B\n", "A2 0A 7F 0A 7D", 2, 0, 2, {2}, 3},
        {"label after the last statement is the end address", "BEQ E\nNOP\nE:\n", "0A 03 A2", 1, 0, 1, {1}, 2},
    };
    for (const LabelCase& c : cases) expect_case(c);
}

// A field that takes two bytes in the first pass can take one in the next,
// when the fields between it and its label have shrunk too.
TEST(DisplacementPasses, ShrinkingRepeatsUntilNothingChanges) {
    const std::string source = "BR T\n" + lines_of("BEQ T", 12) + "T: NOP\n";
    std::string bytes = "EA 1A";
    for (int k = 0; k < 12; ++k) {
        char b[8];
        std::snprintf(b, sizeof b, " 0A %02X", 24 - 2 * k);
        bytes += b;
    }
    bytes += " A2";
    expect_case({"multi-pass", source, bytes, 1, 0, 13, {13, 1}, 14});
}

TEST(DisplacementPasses, FieldTakesTheShortestFormForItsDistance) {
    const LabelCase cases[] = {
        {"backward over 10 bytes", "L: " + lines_of("NOP", 10) + "BR L\n", join({repeat_bytes("A2", 10), "EA 76"}), 1,
         0, 1, {1}, 11},
        {"backward over 100 bytes", "L: " + lines_of("NOP", 100) + "BR L\n", join({repeat_bytes("A2", 100), "EA BF 9C"}),
         1, 0, 1, {1}, 101},
        {"backward over 10000 bytes", "L: " + lines_of("NOP", 10000) + "BR L\n",
         join({repeat_bytes("A2", 10000), "EA FF FF D8 F0"}), 1, 0, 1, {}, 10001},
        {"forward over 10 bytes", "BR L\n" + lines_of("NOP", 10) + "L: NOP\n", join({"EA 0C", repeat_bytes("A2", 11)}), 1,
         0, 1, {1}, 12},
        {"forward over 100 bytes", "BR L\n" + lines_of("NOP", 100) + "L: NOP\n",
         join({"EA 80 67", repeat_bytes("A2", 101)}), 1, 0, 1, {1}, 102},
        {"forward over 10000 bytes", "BR L\n" + lines_of("NOP", 10000) + "L: NOP\n",
         join({"EA C0 00 27 15", repeat_bytes("A2", 10001)}), 1, 0, 1, {}, 10002},
        {"branch to itself", "L: BEQ L\n", "0A 00", 1, 0, 1, {1}, 1},
        {"long suffix backward", "L: NOP\nBR L:D\n", "A2 EA FF FF FF FF", 1, 0, 1, {}, 2},
        {"long suffix forward", "BSR L:d\nL: NOP\n", "02 C0 00 00 05 A2", 1, 0, 1, {}, 2},
        {"dollar forms need no label", "BR $+100\nBEQ $\nBNE $-64\nBCS $-65\n", "EA 80 64 0A 00 1A 40 2A BF BF", 0,
         0, 0, {}, 4},
        {"label in a general operand", "JSR SUB\nNOP\nSUB: RET 0\n", "7F DE 04 A2 12 00", 1, 0, 1, {1}, 3},
        {"label operand after a displacement", "L: ACBD -2,4(R1),L\n", "4F 4F 04 00", 1, 0, 1, {1}, 1},
        {"label in a floating-point operand", "XVAL: NOP\nMOVF XVAL,F0\n", "A2 BE 05 D8 7F", 1, 0, 1, {1}, 2},
        {"label in a three-byte instruction", "NOP\nL: MOVZBD L,R0\n", "A2 CE 18 D8 00", 1, 0, 1, {1}, 2},
    };
    for (const LabelCase& c : cases) expect_case(c);
}

// Every condition code with a backward branch to the same label.
TEST(DisplacementPasses, ConditionalBranchesCarryTheirOpcode) {
    const char* const branches[] = {"BEQ", "BNE", "BCS", "BCC", "BHI", "BLS", "BGT", "BLE",
                                    "BFS", "BFC", "BLO", "BHS", "BLT", "BGE", "BSR", "BR"};
    const char* const opcodes[] = {"0A", "1A", "2A", "3A", "4A", "5A", "6A", "7A",
                                   "8A", "9A", "AA", "BA", "CA", "DA", "02", "EA"};
    std::string source = "T: NOP\n";
    std::string bytes = "A2";
    for (int i = 0; i < 16; ++i) {
        source += std::string(branches[i]) + " T\n";
        char b[16];
        std::snprintf(b, sizeof b, " %s %02X", opcodes[i], (unsigned)(-(1 + 2 * i)) & 0x7F);
        bytes += b;
    }
    expect_case({"conditions", source, bytes, 1, 0, 16, {16, 3}, 17});
}

// Two label fields in one record: when the first shrinks, the second moves
// with it and is written at its new place.
TEST(DisplacementPasses, TwoLabelOperandsInOneInstruction) {
    const LabelCase cases[] = {
        {"both one byte", "MOVD L1,L2\nL1: NOP\nL2: NOP\n", "D7 DE 04 05 A2 A2", 2, 0, 2, {2}, 3},
        {"two bytes then one", "MOVD L2,L1\nL1: " + lines_of("NOP", 100) + "L2: NOP\n",
         join({"D7 DE 80 69 05", repeat_bytes("A2", 101)}), 2, 0, 2, {2}, 102},
        {"one byte then long", "MOVD L1,L2:D\nL1: NOP\nL2: NOP\n", "D7 DE 07 C0 00 00 08 A2 A2", 2, 0, 2, {1}, 3},
    };
    for (const LabelCase& c : cases) expect_case(c);
}

// ---------------------------------------------------------------------------
// Branch folding: earlier references to a label that stands on a BR are
// redirected to the BR's own target.

TEST(BranchFolding, EarlierReferencesGoStraightToTheTarget) {
    const LabelCase cases[] = {
        {"one label on a BR", "BEQ L1\nL1: BR L2\nNOP\nL2: NOP\n", "0A 05 EA 03 A2 A2", 2, 1, 2, {2}, 4},
        {"the reference just before a RET is still folded", "BEQ L1\nRET 0\nL1: BR L2\nNOP\nL2: NOP\n",
         "0A 07 12 00 EA 03 A2 A2", 2, 1, 2, {2}, 5},
        {"references before that are not", "BEQ L1\nBNE L3\nRET 0\nL1: BR L2\nL3: NOP\nL2: NOP\n",
         "0A 06 1A 06 12 00 EA 03 A2 A2", 3, 1, 3, {3}, 6},
        // a return before any reference leaves nothing to fold, and no fault
        {"a BR after a return that no reference precedes", "L: RET 0\nH: BR L\n", "12 00 EA 7E", 2, 1, 1, {1}, 2},
        {"two labels on lines of their own", "BR A\nBR B\nA:\nB:\nBR C\nC: NOP\n", "EA 06 EA 04 EA 02 A2", 3, 2, 3,
         {3}, 4},
        {"a chain in source order", "BR L1\nL1: BR L2\nL2: BR L3\nL3: NOP\n", "EA 06 EA 04 EA 02 A2", 3, 2, 3, {3},
         4},
        {"any label operand", "MOVD L1,R0\nL1: BR L2\nL2: NOP\n", "17 D8 05 EA 02 A2", 2, 1, 2, {2}, 3},
        {"later references keep their label", "L1: BR L2\nNOP\nBEQ L1\nL2: NOP\n", "EA 05 A2 0A 7D A2", 2, 1, 2,
         {2}, 4},
        {"BR $ folds nothing", "BEQ L1\nL1: BR $\n", "0A 02 EA 00", 1, 0, 1, {1}, 2},
        {"a label on another branch is no fold", "BEQ L1\nL1: BNE L2\nL2: NOP\n", "0A 02 1A 02 A2", 2, 0, 2, {2},
         3},
    };
    for (const LabelCase& c : cases) expect_case(c);
}

// ---------------------------------------------------------------------------
// Alignment.

TEST(Alignment, RecordsAreMovedToTheirMultiple) {
    const LabelCase cases[] = {
        {"before the first statement", ".ALIGN 4\nNOP\n", "A2", 0, 0, 0, {}, 1},
        {"to a multiple of 4", "NOP\n.ALIGN 4\nNOP\n", "A2 FF FF FF A2", 0, 0, 0, {}, 2},
        {"to a multiple of 3", "NOP\n.ALIGN 3\nNOP\n", "A2 FF FF A2", 0, 0, 0, {}, 2},
        {"already aligned", "NOP\nNOP\n.ALIGN 2\nNOP\n", "A2 A2 A2", 0, 0, 0, {}, 3},
        {"two directives on one record", "NOP\n.ALIGN 4\n.ALIGN 3\nNOP\n", "A2 FF FF FF FF FF A2", 0, 0, 0, {}, 2},
        {"label before the directive", "NOP\nL:\n.ALIGN 4\nNOP\nBR L\n", "A2 FF FF FF A2 EA 7F", 1, 0, 1, {1}, 3},
        {"after the last statement", "NOP\n.ALIGN 8\n", "A2 FF FF FF FF FF FF FF", 0, 0, 0, {}, 1},
        {"end label after the alignment", "BR E\nNOP\n.ALIGN 8\nE:\n", "EA 08 A2 FF FF FF FF FF", 1, 0, 1, {1}, 2},
        {"shrunk code before it", "BR L\nNOP\nNOP\nNOP\n.ALIGN 8\nL: NOP\n", "EA 08 A2 A2 A2 FF FF FF A2", 1, 0, 1,
         {1}, 5},
    };
    for (const LabelCase& c : cases) expect_case(c);
}

TEST(Alignment, ValueMustBeAPositiveNumber) {
    struct Case {
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {".ALIGN X\nNOP\n", "Error in line 2 : *X* Constant expected (prog.s)"},
        {".ALIGN 0\nNOP\n", "Error in line 2 : *0* Constant out of range (prog.s)"},
        // the number reader drops the sign from the token
        {".ALIGN -4\nNOP\n", "Error in line 2 : *4* Constant out of range (prog.s)"},
    };
    for (const Case& c : cases) {
        const Assembly a = assemble_bin(c.source);
        EXPECT_EQ(a.status, 1) << c.source;
        EXPECT_FALSE(a.has_image) << c.source;
        EXPECT_EQ(a.console, error_console(c.line)) << c.source;
    }
}

// When the code in front of an aligned record shrinks, the fill grows and a
// distance across it can need a longer field than the pass before. The field
// is rewritten in the longer form and never shortened again.
TEST(Alignment, FieldAcrossTheFillGrows) {
    struct GrowCase {
        const char* what;
        std::string source;
        std::string bytes;
    };
    const GrowCase cases[] = {
        // pass 1: distance 62 (one byte); pass 2: 68 (two bytes)
        {"branch", "BEQ A1\nA1: BEQ A2\nA2: BEQ T\n" + lines_of("NOP", 50) + ".ALIGN 72\nT: NOP\n",
         join({"0A 02 0A 02 0A 80 44", repeat_bytes("A2", 50), repeat_bytes("FF", 15), "A2"})},
        // the byte behind the field moves up with it
        {"field with bytes behind it", "BEQ A1\nA1: BEQ A2\nA2: MOVD T,4(R1)\n" + lines_of("NOP", 50) +
                                           ".ALIGN 72\nT: NOP\n",
         join({"0A 02 0A 02 57 DA 80 44 04", repeat_bytes("A2", 50), repeat_bytes("FF", 13), "A2"})},
        // the second field of the record moves up behind the grown first one
        {"two fields in the record", "BEQ A1\nA1: BEQ A2\nA2: MOVD T,A2\n" + lines_of("NOP", 50) +
                                         ".ALIGN 72\nT: NOP\n",
         join({"0A 02 0A 02 D7 DE 80 44 00", repeat_bytes("A2", 50), repeat_bytes("FF", 13), "A2"})},
        // pass 1: distance 8190 (two bytes); pass 2: 8196 (four bytes)
        {"two bytes to four", "BEQ A1\nA1: BEQ A2\nA2: BEQ T\nNOP\n.ALIGN 8200\nT: NOP\n",
         join({"0A 02 0A 02 0A C0 00 20 04 A2", repeat_bytes("FF", 8190), "A2"})},
        // both fields grow in the same pass; then the second one's distance is
        // 63 again, but it keeps its two bytes
        {"no shortening after growth", "BEQ A1\nA1: BEQ A2\nA2: BEQ T\nBEQ T\n" + lines_of("NOP", 40) +
                                           ".ALIGN 70\nT: NOP\n",
         join({"0A 02 0A 02 0A 80 42 0A 80 3F", repeat_bytes("A2", 40), repeat_bytes("FF", 20), "A2"})},
    };
    for (const GrowCase& c : cases) {
        const Assembly a = assemble_bin(c.source);
        EXPECT_EQ(a.status, 0) << c.what << "\n" << a.console;
        EXPECT_EQ(a.image, c.bytes) << c.what;
        EXPECT_EQ(a.console.find("Optimization error"), std::string::npos) << c.what << "\n" << a.console;
        std::string summary(1, ' ');
        summary.append(std::to_string(count_bytes(c.bytes))).append(" bytes , ");
        EXPECT_NE(a.console.find(summary), std::string::npos) << c.what << "\n" << a.console;
    }
}

// The passes need the element after the last record (its end address) and
// after the last reference (the end entry): one record or reference more
// than a successful run can have stops the run there.
TEST(DisplacementPasses, LastRecordAndLastReferenceNeedTheirEndElement) {
    const struct {
        const char* what;
        std::string fits, stops;
        std::string message;
    } cases[] = {
        {"records", lines_of("NOP", kRecords - 1), lines_of("NOP", kRecords),
         "\nRange check error : index " + std::to_string(kRecords + 1) + " outside table INST_ADR (1.." +
             std::to_string(kRecords) + ", capacity " + std::to_string(kRecords) + ")\n"},
        {"references", "L: NOP\n" + lines_of("BR L", kReferences - 1), "L: NOP\n" + lines_of("BR L", kReferences),
         "\nRange check error : index " + std::to_string(kReferences + 1) + " outside table SOURCE_INS (1.." +
             std::to_string(kReferences) + ", capacity " + std::to_string(kReferences) + ")\n"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("fits.s", c.fits);
        ws.write("stops.s", c.stops);
        const Result fits = ws.run({"fits.s", "-bin", "-0"});
        EXPECT_EQ(fits.status, 0) << c.what << "\n" << fits.console;
        EXPECT_TRUE(ws.exists("code.bin")) << c.what;
        const Result stops = ws.run({"stops.s", "-bin", "-0", "stops.bin"});
        EXPECT_EQ(stops.status, 201) << c.what << "\n" << stops.console;
        EXPECT_TRUE(stops.console.ends_with(c.message)) << c.what << "\n" << stops.console;
        EXPECT_FALSE(ws.exists("stops.bin")) << c.what;
    }
}

}  // namespace
}  // namespace velmot::e2e
