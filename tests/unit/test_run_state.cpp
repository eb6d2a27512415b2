// RESET_RUN_STATE: after a run that wrote into every table, the next run
// starts from the initial state, table entries included (the tables keep
// their storage in pages that a reset hands back, and entries whose initial
// value is not zero bytes are built on first use).
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace velmot::testing {
namespace {

// Writes into every table: labels and references, constants, external
// routines, alignments, data with deferred calculations, a listing.
const char* const kBusySource =
    "K1      .equ 5\r\n"
    "K2      .equ X'20\r\n"
    "        .externa EA, EB\r\n"
    "START:  movd 4(fp),r1\r\n"
    "        addd K1,r2\r\n"
    "        cxp EB\r\n"
    "        br LATER\r\n"
    "        .align 8\r\n"
    "LATER:  bne START\r\n"
    "        .double LATER-START, START+4, K2\r\n"
    "        .ascii \"text\"\r\n"
    "        ret 0\r\n";

const char* const kSmallSource = "        nop\r\n        movqd 3,r0\r\n";

bool is_initial(const SourcePlace& p) {
    const SourcePlace initial{};
    return p.file == initial.file && p.line == initial.line && p.column == initial.column;
}

TEST(RunState, ResetAfterARunRestoresEveryTableEntry) {
    ScratchDir dir;
    ASSERT_EQ(assemble(dir, kBusySource, {"-list", "-code"}).status, 0);
    ASSERT_GT(G.LABELS, 0);
    ASSERT_GT(G.S_LABELS, 0);
    ASSERT_GT(G.RECH_ANZ, 0);
    RESET_RUN_STATE();

    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(G.LIST_MEM[i], '\0') << i;
        EXPECT_EQ(G.INST_MEM[i], 0) << i;
        EXPECT_EQ(G.INST_LENG[i], 0) << i;
        EXPECT_EQ(G.INST_ADR[i], 0) << i;
        EXPECT_EQ(G.LIST_INST[i], 0) << i;
        EXPECT_TRUE(G.KONST_AR[i].empty()) << i;
        EXPECT_TRUE(G.KONST_WERT[i].empty()) << i;
        EXPECT_EQ(G.RECH_DEF[i], 0) << i;
        EXPECT_EQ(G.RECH_VAR[i], 0) << i;
        EXPECT_TRUE(is_initial(G.RECH_PLACE[i])) << i;
        EXPECT_TRUE(G.EXT_ROUT[i - 1].empty()) << i;
        EXPECT_EQ(G.ALIGN_AR[i], 0) << i;
        EXPECT_EQ(G.HOCH[i], 0) << i;
        EXPECT_EQ(G.POINTER[i], 0) << i;
        EXPECT_EQ(G.LABEL_ADR[i], 0) << i;
        EXPECT_EQ(G.SOURCE_LAB[i], 0) << i;
        EXPECT_EQ(G.SOURCE_INS[i], 0) << i;
        EXPECT_TRUE(is_initial(G.SOURCE_PLACE[i])) << i;
    }
    for (int i = 0; i < 64; ++i) EXPECT_EQ(G.MEM_AR[i], 0) << i;
    // The sentinel of the label table, as the constructor sets it.
    EXPECT_EQ(G.HOCH[0], 0x20202020);
    EXPECT_EQ(G.UNTEN[0], 0x20202020);
    EXPECT_EQ(G.LABEL_ADR[0], -1);
    EXPECT_EQ(G.POINTER[0], 0);
    // An entry beyond those used first is initial too, and so are the ones
    // below it, built with it.
    EXPECT_TRUE(is_initial(G.SOURCE_PLACE[MAX_SLAB]));
    EXPECT_TRUE(is_initial(G.SOURCE_PLACE[MAX_SLAB / 2]));
    EXPECT_EQ(G.LABELS, 0);
    EXPECT_EQ(G.S_LABELS, 0);
    EXPECT_EQ(G.RECH_ANZ, 0);
}

TEST(RunState, ARunAfterABusyOneWritesWhatItWritesFirst) {
    ScratchDir dir;
    const RunResult first = assemble(dir, kSmallSource, {"-list", "-code"});
    const std::string image = dir.read("boot_rom.txt");
    const std::string listing = dir.read("prog.s.LST");
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(assemble(dir, kBusySource, {"-list", "-code"}).status, 0);
    const RunResult again = assemble(dir, kSmallSource, {"-list", "-code"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.console, first.console);
    EXPECT_EQ(dir.read("boot_rom.txt"), image);
    EXPECT_EQ(dir.read("prog.s.LST"), listing);
}

TEST(RunState, EveryTableIndexIsStillChecked) {
    RESET_RUN_STATE();
    std::string console;
    // The code image, the records and the label references hold a ROM of 512
    // kbytes full of code.
    EXPECT_EQ(run_until_stop([] { G.SOURCE_PLACE[MAX_SLAB + 1].line = 2; }, console), 201);
    EXPECT_EQ(console, "\nRange check error : index 262145 outside table SOURCE_PLACE (1..262144, capacity 262144)\n");
    EXPECT_EQ(run_until_stop([] { (void)G.MEM_AR.range(0, MAX_BYTE + 1); }, console), 201);
    EXPECT_EQ(console, "\nRange check error : index 2097152 outside table MEM_AR (0..2097151, capacity 2097152)\n");
    EXPECT_EQ(run_until_stop([] { (void)G.INST_MEM.range(0, 5); }, console), 201);
    EXPECT_EQ(console, "\nRange check error : index 0 outside table INST_MEM (1..524289, capacity 524289)\n");
}

}  // namespace
}  // namespace velmot::testing
