// Peephole merges through the real binary: with .OPT_ON a move into a register
// followed directly by an instruction reading that register becomes one
// instruction written over the move. Every source is assembled into a raw
// binary image of exactly its own size (-bin -0); the image bytes and the
// summary line (image size and opcode count) show what was merged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// The summary line, on a line of its own, for an image of `bytes` (hexadecimal
// pairs) and `opcodes` instruction statements.
std::string summary_of(const std::string& bytes, int opcodes) {
    const long size = bytes.empty() ? 0 : static_cast<long>(bytes.size() + 1) / 3;
    return std::string(1, '\n').append(summary_line(size, opcodes, 0));
}

struct OptCase {
    const char* source;
    const char* bytes;  // the whole image in image order
    int opcodes;        // instruction statements after the merges
};

void expect_image(const std::string& source, const OptCase& c) {
    const Assembly a = assemble_bin(source + "\n");
    EXPECT_EQ(a.status, 0) << source << "\n" << a.console;
    ASSERT_TRUE(a.has_image) << source << "\n" << a.console;
    EXPECT_EQ(a.image, c.bytes) << source;
    EXPECT_NE(a.console.find(summary_of(c.bytes, c.opcodes)), std::string::npos)
        << source << "\nexpected summary:" << summary_of(c.bytes, c.opcodes) << "console:\n" << a.console;
    EXPECT_EQ(a.console.find("Error in line"), std::string::npos) << source << "\n" << a.console;
}

// ---------------------------------------------------------------------------
// Merges; each source runs with .OPT_ON before it.
const OptCase kMerges[] = {
    // quick merge: ADD/CMP after MOVQ (explicit or the quick form of MOV)
    {"MOVQD 3,R0\nADDD R0,R1", "8F 09", 1},
    {"MOVD 3,R0\nADDD R0,R1", "8F 09", 1},
    {"MOVQD 3,R0\nCMPD R0,R1", "9F 09", 1},
    {"MOVQB 3,R0\nADDB R0,R1", "8C 09", 1},
    {"MOVW 5,R2\nADDW R2,R3", "8D 1A", 1},
    // quick merge into SUB: ADDQ with the negated value
    {"MOVQD 3,R0\nSUBD R0,R1", "8F 0E", 1},
    {"MOVD 3,R0\nSUBD R0,R1", "8F 0E", 1},
    {"MOVQD -7,R0\nSUBD R0,R1", "8F 0B", 1},
    // two-byte merge
    {"MOVD 8(FP),R0\nADDD R0,R5", "43 C1 08", 1},
    {"MOVD 8(FP),R0\nCMPD R0,R3", "C7 C0 08", 1},
    {"MOVD 8(FP),R0\nSUBD R0,R7", "E3 C1 08", 1},
    {"MOVD 8(FP),R0\nANDD R0,R2", "AB C0 08", 1},
    // three-byte merge: one byte longer than the move
    {"MOVD 8(FP),R0\nNEGD R0,R2", "4E A3 C0 08", 1},
    {"MOVD 8(FP),R0\nMOVDF R0,F2", "3E 87 C0 08", 1},
    // floating merge
    {"MOVF 4(SB),F0\nADDF F0,F6", "BE 81 D1 04", 1},
    {"MOVF 1.0,F0\nADDF F0,F1", "BE 41 A0 3F 80 00 00", 1},
    {"MOVL 8(FP),F2\nMULL F2,F4", "BE 30 C1 08", 1},
    {"MOVF 8(FP),F0\nMOVFL F0,F2", "3E 9B C0 08", 1},
    {"MOVL 8(FP),F0\nMOVLF F0,F2", "3E 96 C0 08", 1},
    {"MOVF 8(FP),F1\nTRUNCFD F1,R3", "3E EF C0 08", 1},
    // shift merge: MUL/DIV after a move of a power of two
    {"MOVD 16,R0\nMULD R0,R1", "4E 57 A0 04", 1},
    {"MOVQD 4,R0\nDIVD R0,R6", "4E 87 A1 FE", 1},
    {"MOVD 4,R0\nDIVD R0,R6", "4E 87 A1 FE", 1},
    {"MOVW 16,R0\nMULW R0,R1", "4E 55 A0 04", 1},
    // no power of two, or no immediate: the three-byte merge
    {"MOVD 12,R0\nMULD R0,R1", "CE 63 A0 00 00 00 0C", 1},
    {"MOVD 8(FP),R0\nMULD R0,R1", "CE 63 C0 08", 1},
    // an absolute source (gen1 21) is no immediate, although it holds a power of two
    {"MOVD @8,R0\nMULD R0,R1", "CE 63 A8 08", 1},
    // CHECK merge: the CHECK takes the move's source operand
    {"MOVD 8(FP),R3\nCHECKD R0,4(SB),R3", "EE 03 D6 04 08", 1},
    // a scaled-index source: its index byte goes along with it
    {"MOVD 4(SB)[R1:D],R0\nADDD R0,R2", "83 F0 D1 04", 1},
    {"MOVD 4(SB)[R1:D],R0\nNEGD R0,R2", "4E A3 F0 D1 04", 1},
    {"MOVD 4(SB)[R1:D],R3\nCHECKD R0,8(FP),R3", "EE 83 C7 D1 08 04", 1},
};

TEST(Peephole, MergesIntoThePrecedingMove) {
    for (const OptCase& c : kMerges) expect_image(std::string(".OPT_ON\n") + c.source, c);
}

// A label operand of the move stays with the merged instruction: its field
// still reaches the label, also when the merged instruction is one byte
// longer and when the CHECK is written anew over the move.
const OptCase kMergedLabels[] = {
    {".OPT_ON\nMOVD LAB,R0\nADDD R0,R1\nNOP\nLAB: NOP", "43 D8 04 A2 A2", 3},
    {".OPT_ON\nMOVD LAB,R0\nNEGD R0,R2\nNOP\nLAB: NOP", "4E A3 D8 05 A2 A2", 3},
    {".OPT_ON\nLAB: NOP\nMOVD LAB,R0\nNEGD R0,R2", "A2 4E A3 D8 7F", 2},
    {".OPT_ON\nMOVD LAB,R3\nCHECKD R0,4(SB),R3\nLAB: NOP", "EE C3 D6 04 05 A2", 2},
    {".OPT_ON\nMOVF LAB,F0\nADDF F0,F1\nLAB: NOP", "BE 41 D8 04 A2", 2},
    // the move's local reference is withdrawn and the CHECK's bounds take
    // its place first: each field still reaches its own label
    {".OPT_ON\n1: NOP\nLAB: NOP\nMOVD 1B,R3\nCHECKD R0,LAB,R3", "A2 A2 EE C3 DE 7F 7E", 3},
};

TEST(Peephole, LabelReferenceOfTheMoveStillResolves) {
    for (const OptCase& c : kMergedLabels) expect_image(c.source, c);
}

// ---------------------------------------------------------------------------
// Pairs that stay two instructions.
const OptCase kNoMerge[] = {
    // optimisation not switched on, or switched off again
    {"MOVQD 3,R0\nADDD R0,R1", "DF 01 43 00", 2},
    {".OPT_ON\n.OPT_OFF\nMOVQD 3,R0\nADDD R0,R1", "DF 01 43 00", 2},
    {".OPT_ON\n.OPT_OFF\nMOVD 8(FP),R0\nNEGD R0,R2", "17 C0 08 4E A3 00", 2},
    // a label definition, an instruction or a directive between the two
    {".OPT_ON\nMOVQD 3,R0\nL: ADDD R0,R1", "DF 01 43 00", 2},
    {".OPT_ON\nMOVD 8(FP),R0\nL: NEGD R0,R2", "17 C0 08 4E A3 00", 2},
    {".OPT_ON\nMOVQD 3,R0\nNOP\nADDD R0,R1", "DF 01 A2 43 00", 3},
    {".OPT_ON\nMOVQD 3,R0\n.BYTE 1\nADDD R0,R1", "DF 01 01 43 00", 2},
    // operand sizes differ
    {".OPT_ON\nMOVW 8(FP),R0\nADDD R0,R1", "15 C0 08 43 00", 2},
    {".OPT_ON\nMOVQW 3,R0\nADDD R0,R1", "DD 01 43 00", 2},
    {".OPT_ON\nMOVQB 4,R0\nMULD R0,R1", "5C 02 CE 63 00", 2},
    {".OPT_ON\nMOVF 8(FP),F0\nADDL F0,F1", "BE 05 C0 08 BE 40 00", 2},
    // the destination is not a register
    {".OPT_ON\nMOVD 8(FP),R0\nADDD R0,4(SB)", "17 C0 08 83 06 04", 2},
    {".OPT_ON\nMOVQD 3,R0\nADDD R0,4(SB)", "DF 01 83 06 04", 2},
    {".OPT_ON\nMOVF 4(SB),F0\nADDF F0,8(FP)", "BE 05 D0 04 BE 01 06 08", 2},
    // another register is read
    {".OPT_ON\nMOVD 8(FP),R0\nADDD R1,R2", "17 C0 08 83 08", 2},
    {".OPT_ON\nMOVD 8(FP),R3\nCHECKD R0,4(SB),R4", "D7 C0 08 EE 03 D1 04", 2},
    // the move's destination is not a register (a register base with an index)
    {".OPT_ON\nMOVD 8(FP),R0[R1:B]\nADDD R0,R2", "17 C7 01 08 83 00", 2},
    // ... or is register relative, with the very mode (8) that the next instruction reads
    {".OPT_ON\nMOVD 8(FP),0(R0)\nADDD 0(R0),R1", "17 C2 08 00 43 40 00", 2},
    // the last move was a floating one, or the move was an integer one
    {".OPT_ON\nMOVD 8(FP),R1\nMOVF 4(SB),F2\nADDD R2,R3", "57 C0 08 BE 85 D0 04 C3 10", 3},
    {".OPT_ON\nMOVD 8(FP),R0\nADDF F0,F1", "17 C0 08 BE 41 00", 2},
    // MOVQ -8 cannot become ADDQ 8
    {".OPT_ON\nMOVQD -8,R0\nSUBD R0,R1", "5F 04 63 00", 2},
    {".OPT_ON\nMOVD -8,R0\nSUBD R0,R1", "5F 04 63 00", 2},
    // MOVQ of no power of two before MUL
    {".OPT_ON\nMOVQD 3,R0\nMULD R0,R1", "DF 01 CE 63 00", 2},
    // a move is no merge point, and a merged instruction merges no further
    {".OPT_ON\nMOVD 8(FP),R0\nMOVD R0,R1", "17 C0 08 57 00", 2},
    {".OPT_ON\nMOVQD 3,R0\nADDD R0,R1\nADDD R1,R2", "8F 09 83 08", 2},
};

TEST(Peephole, PairsThatAreNotMerged) {
    for (const OptCase& c : kNoMerge) expect_image(c.source, c);
}

// A routine with several merges in a row, a backward branch over merged
// instructions and a data label behind them: every distance is computed from
// the merged sizes.
TEST(Peephole, MergedRoutineKeepsItsBranchAndDataDistances) {
    Workspace ws;
    ws.copy_fixture("opt_routine.s", "prog.s");
    const Assembly a = assemble_in(ws);
    const char* const bytes =
        "43 C0 08 "      // ADDD 8(FP),R1
        "8F 1F "         // LOOP: ADDQD -1,R3
        "4E 23 C1 0C "   // NEGD 12(FP),R4
        "87 D9 13 "      // CMPD TABLE,R6
        "1A 77 "         // BNE LOOP
        "BE 81 D0 04 "   // ADDF 4(SB),F2
        "4E D7 A1 04 "   // LSHD 4,R7
        "DF 01 43 00 "   // MOVQD 3,R0 / ADDD R0,R1 after .OPT_OFF
        "12 00 "         // RET 0
        "01 00 00 00";   // TABLE: .DOUBLE 1
    EXPECT_EQ(a.status, 0) << a.console;
    EXPECT_EQ(a.image, bytes);
    EXPECT_NE(a.console.find("\n     2 Source-Labels.\n"), std::string::npos) << a.console;
    EXPECT_NE(a.console.find(std::string(1, '\n').append(summary_line(32, 10, 0))), std::string::npos) << a.console;
}

}  // namespace
}  // namespace velmot::e2e
