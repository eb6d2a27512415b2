// The whole vocabulary through the real binary: every instruction mnemonic of
// the opcode table, written in lower case, with operands its class takes, is
// found and counted in the summary's opcodes, and reads exactly like the same
// source in capitals.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// Ties a mnemonic to the number that picks its operand text in operands_for. The test never
// compares the class with the program's own table, so a wrong class shows only when the operands
// it brings are refused.
struct Mnemonic {
    const char* name;
    // Several mnemonics share a class and still need different operands; operands_for catches
    // those by name first, so this number alone does not settle the operands.
    int cls;  // statement class
};

// Every instruction row of the opcode table, in table order.
const Mnemonic kInstructions[] = {
    {"MOVZBW", 21}, {"MOVZWD", 21}, {"MOVZBD", 21}, {"MOVXBW", 21}, {"MOVXWD", 21}, {"MOVXBD", 21},
    {"MOVWL", 13}, {"MOVWF", 13}, {"MOVW", 29}, {"DIVW", 33}, {"EXTW", 16}, {"ROTW", 21}, {"NOTW", 21},
    {"SLTW", 5}, {"SGTW", 5}, {"INSW", 16}, {"SLSW", 5}, {"SHSW", 5}, {"SFSW", 5}, {"FFSW", 21}, {"SCSW", 5},
    {"ABSW", 21}, {"SPRW", 10}, {"LPRW", 10}, {"XORW", 23}, {"SEQW", 5}, {"CMPW", 0}, {"QUOW", 21},
    {"SLOW", 5}, {"COMW", 21}, {"REMW", 21}, {"MULW", 33}, {"SHIW", 5}, {"MEIW", 12}, {"DEIW", 12},
    {"LSHW", 21}, {"ASHW", 21}, {"NEGW", 21}, {"SNEW", 5}, {"SLEW", 5}, {"SGEW", 5}, {"MODW", 21},
    {"ANDW", 23}, {"ADDW", 0}, {"BICW", 23}, {"SFCW", 5}, {"SCCW", 5}, {"SUBW", 22}, {"ACBW", 7},
    {"MOVUSW", 21}, {"MOVUSD", 21}, {"MOVUSB", 21}, {"RETT", 2}, {"RESTORE", 4}, {"EXIT", 4}, {"TBITW", 23},
    {"TBITD", 23}, {"TBITB", 23}, {"SBITIW", 21}, {"SBITID", 21}, {"SBITIB", 21}, {"SBITW", 21}, {"SBITD", 21},
    {"SBITB", 21}, {"IBITW", 21}, {"IBITD", 21}, {"IBITB", 21}, {"CBITIW", 21}, {"CBITID", 21}, {"CBITIB", 21},
    {"CBITW", 21}, {"CBITD", 21}, {"CBITB", 21}, {"WAIT", 3}, {"MOVSUW", 21}, {"MOVSUD", 21}, {"MOVSUB", 21},
    {"MOVSW", 9}, {"MOVST", 9}, {"MOVSD", 9}, {"MOVSB", 9}, {"EXTSW", 19}, {"EXTSD", 19}, {"EXTSB", 19},
    {"INSSW", 19}, {"INSSD", 19}, {"INSSB", 19}, {"CMPSW", 9}, {"CMPST", 9}, {"CMPSD", 9}, {"CMPSB", 9},
    {"SKPSW", 9}, {"SKPST", 9}, {"SKPSD", 9}, {"SKPSB", 9}, {"ADJSPW", 5}, {"ADJSPD", 5}, {"ADJSPB", 5},
    {"SFSR", 28}, {"LFSR", 27}, {"ADDR", 23}, {"MOVQW", 7}, {"MOVQD", 7}, {"MOVQB", 7}, {"CMPQW", 7},
    {"CMPQD", 7}, {"CMPQB", 7}, {"ADDQW", 7}, {"ADDQD", 7}, {"ADDQB", 7}, {"CVTP", 20}, {"BISPSRW", 5},
    {"BISPSRB", 5}, {"JUMP", 5}, {"ADDPW", 21}, {"ADDPD", 21}, {"ADDPB", 21}, {"BICPSRW", 5}, {"BICPSRB", 5},
    {"SUBPW", 21}, {"SUBPD", 21}, {"SUBPB", 21}, {"FLOORLW", 15}, {"FLOORFW", 15}, {"FLOORLD", 15},
    {"FLOORFD", 15}, {"FLOORLB", 15}, {"FLOORFB", 15}, {"TRUNCLW", 15}, {"TRUNCFW", 15}, {"TRUNCLD", 15},
    {"TRUNCFD", 15}, {"TRUNCLB", 15}, {"TRUNCFB", 15}, {"ROUNDLW", 15}, {"ROUNDFW", 15}, {"ROUNDLD", 15},
    {"ROUNDFD", 15}, {"ROUNDLB", 15}, {"ROUNDFB", 15}, {"MOVMW", 11}, {"MOVMD", 11}, {"MOVMB", 11},
    {"CMPMW", 11}, {"CMPMD", 11}, {"CMPMB", 11}, {"MOVLF", 25}, {"MOVL", 30}, {"DIVL", 14}, {"ABSL", 14},
    {"CMPL", 18}, {"MULL", 14}, {"NEGL", 14}, {"ADDL", 14}, {"SUBL", 14}, {"RETI", 3}, {"FLAG", 3},
    {"MOVFL", 24}, {"MOVF", 30}, {"DIVF", 14}, {"ABSF", 14}, {"CMPF", 18}, {"MULF", 14}, {"NEGF", 14},
    {"ADDF", 14}, {"SUBF", 14}, {"SAVE", 4}, {"ENTER", 4}, {"CASEW", 5}, {"CASED", 5}, {"CASEB", 5},
    {"INDEXW", 18}, {"INDEXD", 18}, {"INDEXB", 18}, {"MOVDL", 13}, {"MOVDF", 13}, {"MOVD", 29}, {"DIVD", 33},
    {"EXTD", 16}, {"ROTD", 21}, {"NOTD", 21}, {"SLTD", 5}, {"SGTD", 5}, {"INSD", 16}, {"SLSD", 5}, {"SHSD", 5},
    {"SFSD", 5}, {"FFSD", 21}, {"SCSD", 5}, {"ABSD", 21}, {"SPRD", 10}, {"LPRD", 10}, {"XORD", 23},
    {"SEQD", 5}, {"CXPD", 5}, {"CMPD", 0}, {"QUOD", 21}, {"SLOD", 5}, {"COMD", 21}, {"REMD", 21}, {"MULD", 33},
    {"SHID", 5}, {"MEID", 12}, {"DEID", 12}, {"LSHD", 21}, {"ASHD", 21}, {"NEGD", 21}, {"SNED", 5},
    {"SLED", 5}, {"SGED", 5}, {"MODD", 21}, {"ANDD", 23}, {"ADDD", 0}, {"BICD", 23}, {"SFCD", 5}, {"SCCD", 5},
    {"SUBD", 22}, {"ACBD", 7}, {"SETCFG", 17}, {"CHECKW", 8}, {"CHECKD", 8}, {"CHECKB", 8}, {"ADDCW", 23},
    {"ADDCD", 23}, {"ADDCB", 23}, {"SUBCW", 23}, {"SUBCD", 23}, {"SUBCB", 23}, {"MOVBL", 13}, {"MOVBF", 13},
    {"MOVB", 29}, {"DIVB", 33}, {"EXTB", 16}, {"ROTB", 21}, {"NOTB", 21}, {"SLTB", 5}, {"SGTB", 5},
    {"INSB", 16}, {"SLSB", 5}, {"SHSB", 5}, {"SFSB", 5}, {"FFSB", 21}, {"SCSB", 5}, {"ABSB", 21}, {"SPRB", 10},
    {"LPRB", 10}, {"XORB", 23}, {"SEQB", 5}, {"CMPB", 0}, {"QUOB", 21}, {"SLOB", 5}, {"COMB", 21},
    {"REMB", 21}, {"MULB", 33}, {"SHIB", 5}, {"MEIB", 12}, {"DEIB", 12}, {"LSHB", 21}, {"ASHB", 21},
    {"NEGB", 21}, {"SNEB", 5}, {"SLEB", 5}, {"SGEB", 5}, {"MODB", 21}, {"ANDB", 23}, {"ADDB", 0}, {"BICB", 23},
    {"SFCB", 5}, {"SCCB", 5}, {"SUBB", 22}, {"ACBB", 7}, {"WRVAL", 27}, {"RDVAL", 27}, {"ORW", 23}, {"BPT", 3},
    {"BLT", 1}, {"BGT", 1}, {"RET", 2}, {"BLS", 1}, {"BHS", 1}, {"BFS", 1}, {"BCS", 1}, {"JSR", 5}, {"BSR", 1},
    {"SMR", 26}, {"LMR", 26}, {"BEQ", 1}, {"RXP", 2}, {"CXP", 6}, {"NOP", 3}, {"BLO", 1}, {"BHI", 1},
    {"BNE", 1}, {"BLE", 1}, {"BGE", 1}, {"ORD", 23}, {"SVC", 3}, {"BFC", 1}, {"BCC", 1}, {"ORB", 23},
    {"DIA", 3}, {"BR", 31}, {"CINV", 32}, {"SCALBF", 14}, {"SCALBL", 14}, {"LOGBF", 14}, {"LOGBL", 14},
    {"DOTF", 18}, {"DOTL", 18}, {"POLYF", 18}, {"POLYL", 18}, {"CCV0DB", 15}, {"CCV0DW", 15}, {"CCAL0D", 14},
    {"CCAL1D", 14}, {"CCAL2D", 14}, {"CCAL3D", 14}, {"CMOV0D", 14}, {"CMOV2D", 14}, {"CMOV1D", 14},
    {"CCAL0Q", 14}, {"CCAL1Q", 14}, {"CCAL2Q", 14}, {"CCAL3Q", 14}, {"CMOV0Q", 14}, {"CMOV2Q", 14},
    {"CMOV1Q", 14}, {"CCV0DD", 15}, {"CCV0QB", 15}, {"CCV0QW", 15}, {"CCV0QD", 15},
};

// Operands that an instruction of the class accepts.
std::string operands_for(const Mnemonic& m) {
    // A std::string, so that the comparisons below look at the characters and not at pointers. The
    // name tests must stay ahead of the switch: INDEXW has class 18 like CMPF, and would otherwise
    // be given the two operands "f1,f2" in place of its three.
    const std::string name = m.name;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test: it
    // takes INDEXW, INDEXD and INDEXB together.
    if (name.rfind("INDEX", 0) == 0) return "r0,r1,r2";
    // ACBW, ACBD and ACBB share class 7 with MOVQ, CMPQ and ADDQ, but need a branch target as a
    // third operand.
    if (name.rfind("ACB", 0) == 0) return "-1,r0,l";
    // SAVE, RESTORE and EXIT, also of class 4, take the register list alone; ENTER takes a
    // constant after it.
    if (name == "ENTER") return "[r0,r2],8";
    if (name.rfind("CCV0", 0) == 0) return "f1,r2";
    switch (m.cls) {
        case 0: return "8(fp),r1";
        // The label l stands ahead of the first instruction of the test's source, so these
        // branches go backwards, over a longer distance with each row.
        case 1: case 31: return "l";
        case 2: return "4";
        case 3: return "";
        case 4: return "[r0,r2]";
        case 5: return "r2";
        // This name is usable because the test's source opens with ".externals putc"; the two
        // spellings must agree.
        case 6: return "putc";
        // The constant of these instructions is a signed field of four bits, -8 to 7, so a
        // replacement for 3 has to stay in that range.
        case 7: return "3,r1";
        case 8: return "r1,4(sb),r2";
        case 9: return "[b]";
        case 10: return "sb,r0";
        case 11: return "0(r0),0(r1),2";
        // Integer source and floating-point destination, as in MOVWL; class 15 below is the other
        // direction, as in FLOORLW, and so has the register kinds swapped.
        case 13: return "r1,f2";
        case 14: case 18: case 24: case 25: case 30: return "f1,f2";
        case 15: return "f1,r2";
        // Three general operands and then a constant field length. The short forms of class 19
        // have two general operands, and both the offset (3) and the length (5) as constants.
        case 16: return "r0,r1,r2,8";
        case 17: return "[i]";
        case 19: return "r1,r2,3,5";
        case 20: return "r1,8(sb),r2";
        case 26: return "msr,r1";
        case 32: return "a,r3";
        case 27: case 28: return "r1";
        // A class number without a case of its own lands here too, so a row with a new class gets
        // two registers without any complaint from this function.
        default: return "r1,r2";  // 12, 21, 22, 23, 29, 33
    }
}

// Works on its own copy of the text. The cast to unsigned char is needed because tolower is
// undefined for negative values other than EOF, which a plain char can hold.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The test applies this to the whole source, so labels, registers and the directive change case
// along with the mnemonics; digits, punctuation and line ends stay as they are.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Puts all rows into one source, assembles it in lower case and in capitals, and compares the two
// runs. A refused mnemonic therefore shows as a missing count or an error text on the console,
// which is printed with the failure.
TEST(Vocabulary, EveryMnemonicIsFoundAndCounted) {
    // Both names the operands refer to are introduced before the first instruction: putc for class
    // 6, and l for the branches and the ACB rows.
    std::string source = ".externals putc\r\nl:\r\n";
    for (const Mnemonic& m : kInstructions) {
        // The row {"ACBW", 7} becomes "  acbw -1,r0,l"; a row of class 3 has no operands and ends
        // in a blank after the mnemonic.
        source += "  " + lower(m.name) + " " + operands_for(m) + "\r\n";
    }
    // The same number stands in the summary text expected below, so a row added to the table means
    // changing both. A wrong count ends the test here, before the program is started.
    ASSERT_EQ(std::size(kInstructions), 331u);

    Workspace ws;
    ws.write("low.s", source);
    ws.write("up.s", upper(source));
    // Each run names its own image, so that the second run does not replace the first one's and
    // both can be compared at the end.
    const Result low = ws.run({"low.s", "-bin", "-0", "low.bin"});
    const Result up = ws.run({"up.s", "-bin", "-0", "up.bin"});
    EXPECT_EQ(low.status, 0) << low.console;
    EXPECT_EQ(low.console.find("Error in line"), std::string::npos) << low.console;
    EXPECT_EQ(low.console.find("not defined"), std::string::npos) << low.console;
    // The text starts at the blank before "bytes", which leaves the size of the image open. Every
    // row counts as one opcode; the label and the .externals line add nothing, and no constants
    // are defined.
    EXPECT_NE(low.console.find(" bytes , 331 opcodes , 0 consts.\n"), std::string::npos) << low.console;
    // The runs differ in the names of source and image, so equal consoles also require that
    // neither name is printed.
    EXPECT_EQ(low.console, up.console);
    // An assertion, because comparing the contents says nothing unless an image was written.
    ASSERT_TRUE(ws.exists("low.bin"));
    EXPECT_EQ(ws.read("low.bin"), ws.read("up.bin"));
}

}  // namespace
}  // namespace velmot::e2e
