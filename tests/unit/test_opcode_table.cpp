// The opcode table and the small constant tables beside it: every row with
// its mnemonic, pattern, size, class and immediate size, the mnemonic search
// with blank-filled 8-character keys, the register names, the register-mask
// bits and the powers of two.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "encoding/opcode_table.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

// The expected values of one opcode row, written out independently of the table, so that a changed
// entry in the table shows up as a difference instead of being compared with itself.
struct Row {
    // The number that OPCODE_ROW takes and FIND_OPCODE returns. It starts at 1, so row no stands
    // at kRows[no - 1], and 0 stays free to mean that a mnemonic was not found.
    int no;
    // The blanks are part of the value. The search tests pass it on as a key unchanged, and
    // NoOtherKeyMatches overwrites each of the positions 0 to 7, so a shorter string here would be
    // written to beyond its end.
    const char* mnemonic;  // blank-filled to 8 characters
    // The pattern alone does not identify a row: ADDB has pattern 0 with size 2, and the
    // directives have pattern 0 with size 0.
    int32_t pattern;
    // An instruction has size 1, 2 or 3 and a directive 0. Patterns of size 1 fit in 8 bits and
    // those of size 2 in 11; those of size 3 stay within 16 bits, the largest being 0x8C0E of
    // SKPST.
    int size;
    // Instructions use the classes 0 to 33 and directives 40 to 53. The operand kind test depends
    // on directives lying above the instructions, because it tells them apart with one comparison
    // against DIR_INCLUDE.
    int klass;
    // Either 0, for a row without an immediate size, or 1, 2, 4 or 8. It need not follow the last
    // letter of the mnemonic: MOVD has 4, but ROTD, LSHD and ASHD have 1, and FLOORLB has 8.
    int imm;
};

// The rows stand in number order without gaps: 1 to 331 are instructions, 332 to 353 directives. A
// row put in between shifts the numbers of all rows after it, and with them the numbers in
// SelectedKeys; a changed row count also alters the expected messages of
// IndexBeyondTheTablesStopsTheRun.
const Row kRows[] = {
    {  1, "MOVZBW  ", 0x14CE, 3, 21, 1},
    {  2, "MOVZWD  ", 0x19CE, 3, 21, 2},
    {  3, "MOVZBD  ", 0x18CE, 3, 21, 1},
    {  4, "MOVXBW  ", 0x10CE, 3, 21, 1},
    {  5, "MOVXWD  ", 0x1DCE, 3, 21, 2},
    {  6, "MOVXBD  ", 0x1CCE, 3, 21, 1},
    {  7, "MOVWL   ", 0x13E , 3, 13, 2},
    {  8, "MOVWF   ", 0x53E , 3, 13, 2},
    {  9, "MOVW    ", 0x15  , 2, 29, 2},
    { 10, "DIVW    ", 0x3DCE, 3, 33, 2},
    { 11, "EXTW    ", 0x12E , 3, 16, 0},
    { 12, "ROTW    ", 0x14E , 3, 21, 1},
    { 13, "NOTW    ", 0x254E, 3, 21, 2},
    { 14, "SLTW    ", 0x63D , 2,  5, 0},
    { 15, "SGTW    ", 0x33D , 2,  5, 0},
    { 16, "INSW    ", 0x1AE , 3, 16, 2},
    { 17, "SLSW    ", 0x2BD , 2,  5, 0},
    { 18, "SHSW    ", 0x5BD , 2,  5, 0},
    { 19, "SFSW    ", 0x43D , 2,  5, 0},
    { 20, "FFSW    ", 0x56E , 3, 21, 0},
    { 21, "SCSW    ", 0x13D , 2,  5, 0},
    { 22, "ABSW    ", 0x314E, 3, 21, 2},
    { 23, "SPRW    ", 0x2D  , 2, 10, 0},
    { 24, "LPRW    ", 0x6D  , 2, 10, 2},
    { 25, "XORW    ", 0x39  , 2, 23, 2},
    { 26, "SEQW    ", 0x3D  , 2,  5, 0},
    { 27, "CMPW    ", 0x5   , 2,  0, 2},
    { 28, "QUOW    ", 0x31CE, 3, 21, 2},
    { 29, "SLOW    ", 0x53D , 2,  5, 0},
    { 30, "COMW    ", 0x354E, 3, 21, 2},
    { 31, "REMW    ", 0x35CE, 3, 21, 2},
    { 32, "MULW    ", 0x21CE, 3, 33, 2},
    { 33, "SHIW    ", 0x23D , 2,  5, 0},
    { 34, "MEIW    ", 0x25CE, 3, 12, 2},
    { 35, "DEIW    ", 0x2DCE, 3, 12, 2},
    { 36, "LSHW    ", 0x154E, 3, 21, 1},
    { 37, "ASHW    ", 0x54E , 3, 21, 1},
    { 38, "NEGW    ", 0x214E, 3, 21, 2},
    { 39, "SNEW    ", 0xBD  , 2,  5, 0},
    { 40, "SLEW    ", 0x3BD , 2,  5, 0},
    { 41, "SGEW    ", 0x6BD , 2,  5, 0},
    { 42, "MODW    ", 0x39CE, 3, 21, 2},
    { 43, "ANDW    ", 0x29  , 2, 23, 2},
    { 44, "ADDW    ", 0x1   , 2,  0, 2},
    { 45, "BICW    ", 0x9   , 2, 23, 2},
    { 46, "SFCW    ", 0x4BD , 2,  5, 0},
    { 47, "SCCW    ", 0x1BD , 2,  5, 0},
    { 48, "SUBW    ", 0x21  , 2, 22, 2},
    { 49, "ACBW    ", 0x4D  , 2,  7, 0},
    { 50, "MOVUSW  ", 0x1DAE, 3, 21, 0},
    { 51, "MOVUSD  ", 0x1FAE, 3, 21, 0},
    { 52, "MOVUSB  ", 0x1CAE, 3, 21, 0},
    { 53, "RETT    ", 0x42  , 1,  2, 0},
    { 54, "RESTORE ", 0x72  , 1,  4, 0},
    { 55, "EXIT    ", 0x92  , 1,  4, 0},
    { 56, "TBITW   ", 0x35  , 2, 23, 2},
    { 57, "TBITD   ", 0x37  , 2, 23, 4},
    { 58, "TBITB   ", 0x34  , 2, 23, 1},
    { 59, "SBITIW  ", 0x1D4E, 3, 21, 2},
    { 60, "SBITID  ", 0x1F4E, 3, 21, 4},
    { 61, "SBITIB  ", 0x1C4E, 3, 21, 1},
    { 62, "SBITW   ", 0x194E, 3, 21, 2},
    { 63, "SBITD   ", 0x1B4E, 3, 21, 4},
    { 64, "SBITB   ", 0x184E, 3, 21, 1},
    { 65, "IBITW   ", 0x394E, 3, 21, 2},
    { 66, "IBITD   ", 0x3B4E, 3, 21, 4},
    { 67, "IBITB   ", 0x384E, 3, 21, 1},
    { 68, "CBITIW  ", 0xD4E , 3, 21, 2},
    { 69, "CBITID  ", 0xF4E , 3, 21, 4},
    { 70, "CBITIB  ", 0xC4E , 3, 21, 1},
    { 71, "CBITW   ", 0x94E , 3, 21, 2},
    { 72, "CBITD   ", 0xB4E , 3, 21, 4},
    { 73, "CBITB   ", 0x84E , 3, 21, 1},
    { 74, "WAIT    ", 0xB2  , 1,  3, 0},
    { 75, "MOVSUW  ", 0xDAE , 3, 21, 0},
    { 76, "MOVSUD  ", 0xFAE , 3, 21, 0},
    { 77, "MOVSUB  ", 0xCAE , 3, 21, 0},
    { 78, "MOVSW   ", 0x10E , 3,  9, 0},
    { 79, "MOVST   ", 0x800E, 3,  9, 0},
    { 80, "MOVSD   ", 0x30E , 3,  9, 0},
    { 81, "MOVSB   ", 0xE   , 3,  9, 0},
    { 82, "EXTSW   ", 0xDCE , 3, 19, 0},
    { 83, "EXTSD   ", 0xFCE , 3, 19, 0},
    { 84, "EXTSB   ", 0xCCE , 3, 19, 0},
    { 85, "INSSW   ", 0x9CE , 3, 19, 2},
    { 86, "INSSD   ", 0xBCE , 3, 19, 4},
    { 87, "INSSB   ", 0x8CE , 3, 19, 1},
    { 88, "CMPSW   ", 0x50E , 3,  9, 0},
    { 89, "CMPST   ", 0x840E, 3,  9, 0},
    { 90, "CMPSD   ", 0x70E , 3,  9, 0},
    { 91, "CMPSB   ", 0x40E , 3,  9, 0},
    { 92, "SKPSW   ", 0xD0E , 3,  9, 0},
    { 93, "SKPST   ", 0x8C0E, 3,  9, 0},
    { 94, "SKPSD   ", 0xF0E , 3,  9, 0},
    { 95, "SKPSB   ", 0xC0E , 3,  9, 0},
    { 96, "ADJSPW  ", 0x57D , 2,  5, 2},
    { 97, "ADJSPD  ", 0x57F , 2,  5, 4},
    { 98, "ADJSPB  ", 0x57C , 2,  5, 1},
    { 99, "SFSR    ", 0x373E, 3, 28, 0},
    {100, "LFSR    ", 0xF3E , 3, 27, 4},
    {101, "ADDR    ", 0x27  , 2, 23, 0},
    {102, "MOVQW   ", 0x5D  , 2,  7, 0},
    {103, "MOVQD   ", 0x5F  , 2,  7, 0},
    {104, "MOVQB   ", 0x5C  , 2,  7, 0},
    {105, "CMPQW   ", 0x1D  , 2,  7, 0},
    {106, "CMPQD   ", 0x1F  , 2,  7, 0},
    {107, "CMPQB   ", 0x1C  , 2,  7, 0},
    {108, "ADDQW   ", 0xD   , 2,  7, 0},
    {109, "ADDQD   ", 0xF   , 2,  7, 0},
    {110, "ADDQB   ", 0xC   , 2,  7, 0},
    {111, "CVTP    ", 0x36E , 3, 20, 0},
    {112, "BISPSRW ", 0x37D , 2,  5, 2},
    {113, "BISPSRB ", 0x37C , 2,  5, 1},
    {114, "JUMP    ", 0x27F , 2,  5, 0},
    {115, "ADDPW   ", 0x3D4E, 3, 21, 2},
    {116, "ADDPD   ", 0x3F4E, 3, 21, 4},
    {117, "ADDPB   ", 0x3C4E, 3, 21, 1},
    {118, "BICPSRW ", 0x17D , 2,  5, 2},
    {119, "BICPSRB ", 0x17C , 2,  5, 1},
    {120, "SUBPW   ", 0x2D4E, 3, 21, 2},
    {121, "SUBPD   ", 0x2F4E, 3, 21, 4},
    {122, "SUBPB   ", 0x2C4E, 3, 21, 1},
    {123, "FLOORLW ", 0x393E, 3, 15, 8},
    {124, "FLOORFW ", 0x3D3E, 3, 15, 4},
    {125, "FLOORLD ", 0x3B3E, 3, 15, 8},
    {126, "FLOORFD ", 0x3F3E, 3, 15, 4},
    {127, "FLOORLB ", 0x383E, 3, 15, 8},
    {128, "FLOORFB ", 0x3C3E, 3, 15, 4},
    {129, "TRUNCLW ", 0x293E, 3, 15, 8},
    {130, "TRUNCFW ", 0x2D3E, 3, 15, 4},
    {131, "TRUNCLD ", 0x2B3E, 3, 15, 8},
    {132, "TRUNCFD ", 0x2F3E, 3, 15, 4},
    {133, "TRUNCLB ", 0x283E, 3, 15, 8},
    {134, "TRUNCFB ", 0x2C3E, 3, 15, 4},
    {135, "ROUNDLW ", 0x213E, 3, 15, 8},
    {136, "ROUNDFW ", 0x253E, 3, 15, 4},
    {137, "ROUNDLD ", 0x233E, 3, 15, 8},
    {138, "ROUNDFD ", 0x273E, 3, 15, 4},
    {139, "ROUNDLB ", 0x203E, 3, 15, 8},
    {140, "ROUNDFB ", 0x243E, 3, 15, 4},
    {141, "MOVMW   ", 0x1CE , 3, 11, 0},
    {142, "MOVMD   ", 0x3CE , 3, 11, 0},
    {143, "MOVMB   ", 0xCE  , 3, 11, 0},
    {144, "CMPMW   ", 0x5CE , 3, 11, 0},
    {145, "CMPMD   ", 0x7CE , 3, 11, 0},
    {146, "CMPMB   ", 0x4CE , 3, 11, 0},
    {147, "MOVLF   ", 0x163E, 3, 25, 8},
    {148, "MOVL    ", 0x4BE , 3, 30, 8},
    {149, "DIVL    ", 0x20BE, 3, 14, 8},
    {150, "ABSL    ", 0x34BE, 3, 14, 8},
    {151, "CMPL    ", 0x8BE , 3, 18, 8},
    {152, "MULL    ", 0x30BE, 3, 14, 8},
    {153, "NEGL    ", 0x14BE, 3, 14, 8},
    {154, "ADDL    ", 0xBE  , 3, 14, 8},
    {155, "SUBL    ", 0x10BE, 3, 14, 8},
    {156, "RETI    ", 0x52  , 1,  3, 0},
    {157, "FLAG    ", 0xD2  , 1,  3, 0},
    {158, "MOVFL   ", 0x1B3E, 3, 24, 4},
    {159, "MOVF    ", 0x5BE , 3, 30, 4},
    {160, "DIVF    ", 0x21BE, 3, 14, 4},
    {161, "ABSF    ", 0x35BE, 3, 14, 4},
    {162, "CMPF    ", 0x9BE , 3, 18, 4},
    {163, "MULF    ", 0x31BE, 3, 14, 4},
    {164, "NEGF    ", 0x15BE, 3, 14, 4},
    {165, "ADDF    ", 0x1BE , 3, 14, 4},
    {166, "SUBF    ", 0x11BE, 3, 14, 4},
    {167, "SAVE    ", 0x62  , 1,  4, 0},
    {168, "ENTER   ", 0x82  , 1,  4, 0},
    {169, "CASEW   ", 0x77D , 2,  5, 2},
    {170, "CASED   ", 0x77F , 2,  5, 4},
    {171, "CASEB   ", 0x77C , 2,  5, 1},
    {172, "INDEXW  ", 0x52E , 3, 18, 2},
    {173, "INDEXD  ", 0x72E , 3, 18, 4},
    {174, "INDEXB  ", 0x42E , 3, 18, 1},
    {175, "MOVDL   ", 0x33E , 3, 13, 4},
    {176, "MOVDF   ", 0x73E , 3, 13, 4},
    {177, "MOVD    ", 0x17  , 2, 29, 4},
    {178, "DIVD    ", 0x3FCE, 3, 33, 4},
    {179, "EXTD    ", 0x32E , 3, 16, 0},
    {180, "ROTD    ", 0x34E , 3, 21, 1},
    {181, "NOTD    ", 0x274E, 3, 21, 4},
    {182, "SLTD    ", 0x63F , 2,  5, 0},
    {183, "SGTD    ", 0x33F , 2,  5, 0},
    {184, "INSD    ", 0x3AE , 3, 16, 4},
    {185, "SLSD    ", 0x2BF , 2,  5, 0},
    {186, "SHSD    ", 0x5BF , 2,  5, 0},
    {187, "SFSD    ", 0x43F , 2,  5, 0},
    {188, "FFSD    ", 0x76E , 3, 21, 0},
    {189, "SCSD    ", 0x13F , 2,  5, 0},
    {190, "ABSD    ", 0x334E, 3, 21, 4},
    {191, "SPRD    ", 0x2F  , 2, 10, 0},
    {192, "LPRD    ", 0x6F  , 2, 10, 4},
    {193, "XORD    ", 0x3B  , 2, 23, 4},
    {194, "SEQD    ", 0x3F  , 2,  5, 0},
    {195, "CXPD    ", 0x7F  , 2,  5, 0},
    {196, "CMPD    ", 0x7   , 2,  0, 4},
    {197, "QUOD    ", 0x33CE, 3, 21, 4},
    {198, "SLOD    ", 0x53F , 2,  5, 0},
    {199, "COMD    ", 0x374E, 3, 21, 4},
    {200, "REMD    ", 0x37CE, 3, 21, 4},
    {201, "MULD    ", 0x23CE, 3, 33, 4},
    {202, "SHID    ", 0x23F , 2,  5, 0},
    {203, "MEID    ", 0x27CE, 3, 12, 4},
    {204, "DEID    ", 0x2FCE, 3, 12, 4},
    {205, "LSHD    ", 0x174E, 3, 21, 1},
    {206, "ASHD    ", 0x74E , 3, 21, 1},
    {207, "NEGD    ", 0x234E, 3, 21, 4},
    {208, "SNED    ", 0xBF  , 2,  5, 0},
    {209, "SLED    ", 0x3BF , 2,  5, 0},
    {210, "SGED    ", 0x6BF , 2,  5, 0},
    {211, "MODD    ", 0x3BCE, 3, 21, 4},
    {212, "ANDD    ", 0x2B  , 2, 23, 4},
    {213, "ADDD    ", 0x3   , 2,  0, 4},
    {214, "BICD    ", 0xB   , 2, 23, 4},
    {215, "SFCD    ", 0x4BF , 2,  5, 0},
    {216, "SCCD    ", 0x1BF , 2,  5, 0},
    {217, "SUBD    ", 0x23  , 2, 22, 4},
    {218, "ACBD    ", 0x4F  , 2,  7, 0},
    {219, "SETCFG  ", 0xB0E , 3, 17, 0},
    {220, "CHECKW  ", 0x1EE , 3,  8, 2},
    {221, "CHECKD  ", 0x3EE , 3,  8, 4},
    {222, "CHECKB  ", 0xEE  , 3,  8, 1},
    {223, "ADDCW   ", 0x11  , 2, 23, 2},
    {224, "ADDCD   ", 0x13  , 2, 23, 4},
    {225, "ADDCB   ", 0x10  , 2, 23, 1},
    {226, "SUBCW   ", 0x31  , 2, 23, 2},
    {227, "SUBCD   ", 0x33  , 2, 23, 4},
    {228, "SUBCB   ", 0x30  , 2, 23, 1},
    {229, "MOVBL   ", 0x3E  , 3, 13, 1},
    {230, "MOVBF   ", 0x43E , 3, 13, 1},
    {231, "MOVB    ", 0x14  , 2, 29, 1},
    {232, "DIVB    ", 0x3CCE, 3, 33, 1},
    {233, "EXTB    ", 0x2E  , 3, 16, 0},
    {234, "ROTB    ", 0x4E  , 3, 21, 1},
    {235, "NOTB    ", 0x244E, 3, 21, 1},
    {236, "SLTB    ", 0x63C , 2,  5, 0},
    {237, "SGTB    ", 0x33C , 2,  5, 0},
    {238, "INSB    ", 0xAE  , 3, 16, 1},
    {239, "SLSB    ", 0x2BC , 2,  5, 0},
    {240, "SHSB    ", 0x5BC , 2,  5, 0},
    {241, "SFSB    ", 0x43C , 2,  5, 0},
    {242, "FFSB    ", 0x46E , 3, 21, 0},
    {243, "SCSB    ", 0x13C , 2,  5, 0},
    {244, "ABSB    ", 0x304E, 3, 21, 1},
    {245, "SPRB    ", 0x2C  , 2, 10, 0},
    {246, "LPRB    ", 0x6C  , 2, 10, 1},
    {247, "XORB    ", 0x38  , 2, 23, 1},
    {248, "SEQB    ", 0x3C  , 2,  5, 0},
    {249, "CMPB    ", 0x4   , 2,  0, 1},
    {250, "QUOB    ", 0x30CE, 3, 21, 1},
    {251, "SLOB    ", 0x53C , 2,  5, 0},
    {252, "COMB    ", 0x344E, 3, 21, 1},
    {253, "REMB    ", 0x34CE, 3, 21, 1},
    {254, "MULB    ", 0x20CE, 3, 33, 1},
    {255, "SHIB    ", 0x23C , 2,  5, 0},
    {256, "MEIB    ", 0x24CE, 3, 12, 1},
    {257, "DEIB    ", 0x2CCE, 3, 12, 1},
    {258, "LSHB    ", 0x144E, 3, 21, 1},
    {259, "ASHB    ", 0x44E , 3, 21, 1},
    {260, "NEGB    ", 0x204E, 3, 21, 1},
    {261, "SNEB    ", 0xBC  , 2,  5, 0},
    {262, "SLEB    ", 0x3BC , 2,  5, 0},
    {263, "SGEB    ", 0x6BC , 2,  5, 0},
    {264, "MODB    ", 0x38CE, 3, 21, 1},
    {265, "ANDB    ", 0x28  , 2, 23, 1},
    {266, "ADDB    ", 0x0   , 2,  0, 1},
    {267, "BICB    ", 0x8   , 2, 23, 1},
    {268, "SFCB    ", 0x4BC , 2,  5, 0},
    {269, "SCCB    ", 0x1BC , 2,  5, 0},
    {270, "SUBB    ", 0x20  , 2, 22, 1},
    {271, "ACBB    ", 0x4C  , 2,  7, 0},
    {272, "WRVAL   ", 0x71E , 3, 27, 0},
    {273, "RDVAL   ", 0x31E , 3, 27, 0},
    {274, "ORW     ", 0x19  , 2, 23, 2},
    {275, "BPT     ", 0xF2  , 1,  3, 0},
    {276, "BLT     ", 0xCA  , 1,  1, 0},
    {277, "BGT     ", 0x6A  , 1,  1, 0},
    {278, "RET     ", 0x12  , 1,  2, 0},
    {279, "BLS     ", 0x5A  , 1,  1, 0},
    {280, "BHS     ", 0xBA  , 1,  1, 0},
    {281, "BFS     ", 0x8A  , 1,  1, 0},
    {282, "BCS     ", 0x2A  , 1,  1, 0},
    {283, "JSR     ", 0x67F , 2,  5, 0},
    {284, "BSR     ", 0x2   , 1,  1, 0},
    {285, "SMR     ", 0xF1E , 3, 26, 0},
    {286, "LMR     ", 0xB1E , 3, 26, 4},
    {287, "BEQ     ", 0xA   , 1,  1, 0},
    {288, "RXP     ", 0x32  , 1,  2, 0},
    {289, "CXP     ", 0x22  , 1,  6, 0},
    {290, "NOP     ", 0xA2  , 1,  3, 0},
    {291, "BLO     ", 0xAA  , 1,  1, 0},
    {292, "BHI     ", 0x4A  , 1,  1, 0},
    {293, "BNE     ", 0x1A  , 1,  1, 0},
    {294, "BLE     ", 0x7A  , 1,  1, 0},
    {295, "BGE     ", 0xDA  , 1,  1, 0},
    {296, "ORD     ", 0x1B  , 2, 23, 4},
    {297, "SVC     ", 0xE2  , 1,  3, 0},
    {298, "BFC     ", 0x9A  , 1,  1, 0},
    {299, "BCC     ", 0x3A  , 1,  1, 0},
    {300, "ORB     ", 0x18  , 2, 23, 1},
    {301, "DIA     ", 0xC2  , 1,  3, 0},
    {302, "BR      ", 0xEA  , 1, 31, 0},
    {303, "CINV    ", 0x271E, 3, 32, 4},
    {304, "SCALBF  ", 0x11FE, 3, 14, 4},
    {305, "SCALBL  ", 0x10FE, 3, 14, 8},
    {306, "LOGBF   ", 0x15FE, 3, 14, 4},
    {307, "LOGBL   ", 0x14FE, 3, 14, 8},
    {308, "DOTF    ", 0xDFE , 3, 18, 4},
    {309, "DOTL    ", 0xCFE , 3, 18, 8},
    {310, "POLYF   ", 0x9FE , 3, 18, 4},
    {311, "POLYL   ", 0x8FE , 3, 18, 8},
    {312, "CCV0DB  ", 0x3C36, 3, 15, 4},
    {313, "CCV0DW  ", 0x3D36, 3, 15, 4},
    {314, "CCAL0D  ", 0x1B6 , 3, 14, 4},
    {315, "CCAL1D  ", 0x11B6, 3, 14, 4},
    {316, "CCAL2D  ", 0x31B6, 3, 14, 4},
    {317, "CCAL3D  ", 0x21B6, 3, 14, 4},
    {318, "CMOV0D  ", 0x5B6 , 3, 14, 4},
    {319, "CMOV2D  ", 0x35B6, 3, 14, 4},
    {320, "CMOV1D  ", 0x15B6, 3, 14, 4},
    {321, "CCAL0Q  ", 0xB6  , 3, 14, 8},
    {322, "CCAL1Q  ", 0x10B6, 3, 14, 8},
    {323, "CCAL2Q  ", 0x30B6, 3, 14, 8},
    {324, "CCAL3Q  ", 0x20B6, 3, 14, 8},
    {325, "CMOV0Q  ", 0x4B6 , 3, 14, 8},
    {326, "CMOV2Q  ", 0x34B6, 3, 14, 8},
    {327, "CMOV1Q  ", 0x14B6, 3, 14, 8},
    {328, "CCV0DD  ", 0x3F36, 3, 15, 4},
    {329, "CCV0QB  ", 0x3836, 3, 15, 8},
    {330, "CCV0QW  ", 0x3936, 3, 15, 8},
    {331, "CCV0QD  ", 0x3B36, 3, 15, 8},
    {332, ".INCLUDE", 0x0   , 0, 40, 0},
    {333, ".EXTERNA", 0x0   , 0, 41, 0},
    {334, ".TITLE  ", 0x0   , 0, 42, 0},
    {335, ".MODULE ", 0x0   , 0, 42, 0},
    {336, ".PROGRAM", 0x0   , 0, 43, 0},
    {337, ".ALIGN  ", 0x0   , 0, 44, 0},
    {338, ".BYTE   ", 0x0   , 0, 45, 1},
    {339, ".WORD   ", 0x0   , 0, 45, 2},
    {340, ".DOUBLE ", 0x0   , 0, 45, 4},
    {341, ".QUAD   ", 0x0   , 0, 45, 8},
    {342, ".FLOAT  ", 0x0   , 0, 46, 4},
    {343, ".LONG   ", 0x0   , 0, 46, 8},
    {344, ".OPT_ON ", 0x0   , 0, 47, 0},
    {345, ".DEBUG  ", 0x0   , 0, 48, 0},
    {346, ".OPT_OFF", 0x0   , 0, 49, 0},
    {347, ".ASCII  ", 0x0   , 0, 50, 0},
    {348, ".GLOBL  ", 0x0   , 0, 51, 0},
    {349, ".LCOMM  ", 0x0   , 0, 52, 0},
    {350, "#NO_APP ", 0x0   , 0, 53, 0},
    {351, ".TEXT   ", 0x0   , 0, 53, 0},
    {352, ".TYPE   ", 0x0   , 0, 53, 0},
    {353, ".SIZE   ", 0x0   , 0, 53, 0},
};

// Derived from the array, so it follows when rows are added; it is 353 now. The cast turns the
// unsigned result of sizeof into an int, the type the row numbers use.
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

// Fetches each row by its printed number and compares all five values, so a wrong value and a row
// at the wrong number both fail.
TEST(OpcodeTable, EveryRowAsPrinted) {
    // This has to be an ASSERT and come first. With fewer rows in the table, the loop would ask
    // OPCODE_ROW for a number outside it, which stops the run; with more rows, the surplus would
    // go unnoticed, since the loop visits only kRows.
    ASSERT_EQ(kRowCount, OP_ZAHL);
    for (const Row& r : kRows) {
        // The checks below name only the field that differs; the trace adds the row to each
        // failure message until the end of this pass of the loop.
        SCOPED_TRACE("row " + std::to_string(r.no) + " " + r.mnemonic);
        const OpcodeRow& row = OPCODE_ROW(r.no);
        // Going through std::string compares the characters and not addresses. Trailing blanks
        // count, so a table entry "MOVD" without its four blanks would differ.
        EXPECT_EQ(std::string(row.OPCODE), r.mnemonic);
        EXPECT_EQ(row.OP_PATT, r.pattern);
        EXPECT_EQ(row.OP_SIZE, r.size);
        EXPECT_EQ(row.OP_TYPUS, r.klass);
        EXPECT_EQ(row.OP_IMM, r.imm);
    }
}

// Checks the search in both directions: from the printed names to their numbers, and from the
// table's own names back to the rows they were read from.
TEST(OpcodeTable, EveryMnemonicIsFoundAtItsOwnRow) {
    for (const Row& r : kRows) EXPECT_EQ(FIND_OPCODE(r.mnemonic), r.no) << r.mnemonic;
    // This also shows that no mnemonic stands in the table twice: of two rows with the same name,
    // the search could return only one number, and the other row would fail here.
    for (int i = 1; i <= OP_ZAHL; ++i) EXPECT_EQ(FIND_OPCODE(OPCODE_ROW(i).OPCODE), i);
}

// Hand-picked hits and near misses. The misses cover a name with a letter too many (MOVDX), a bare
// prefix (MOV), small letters, a leading blank, an all-blank key, a name lacking its last letter
// (.EXTERN for .EXTERNA) and a stray character in the last position (MOVD with X as the eighth).
TEST(OpcodeTable, SelectedKeys) {
    const struct {
        // Eight characters in each case, misses included, so that a miss comes from the characters
        // and not from the length of the key.
        const char* key;
        // The value 0 means not found; it cannot be confused with a hit because the rows begin at
        // 1.
        int row;
    } cases[] = {
        {"MOVD    ", 177}, {"MOVZBW  ", 1},   {".SIZE   ", 353}, {".EXTERNA", 333},
        {".INCLUDE", 332}, {"#NO_APP ", 350}, {"BR      ", 302}, {"ADDD    ", 213},
        {"MOVDX   ", 0},   {"MOV     ", 0},   {"movd    ", 0},   {" MOVD   ", 0},
        {"        ", 0},   {".EXTERN ", 0},   {"ADDQ    ", 0},   {"B       ", 0},
        {"MOVD   X", 0},   {".INCLUD ", 0},   {"NO_APP  ", 0},   {"BR     .", 0},
    };
    // The quotes in the message make leading and trailing blanks visible, which is often the only
    // difference between two keys.
    for (const auto& c : cases) EXPECT_EQ(FIND_OPCODE(c.key), c.row) << '"' << c.key << '"';
}

// Every key that differs from a mnemonic in one position is found only when
// it is itself one of the printed mnemonics.
TEST(OpcodeTable, NoOtherKeyMatches) {
    // The expected answers come from this map of the printed names, since changing one character
    // can produce another valid mnemonic: "MOVD    " with W at position 3 is "MOVW    ", row 9,
    // and must be found there.
    std::map<std::string, int> printed;
    for (const Row& r : kRows) printed[r.mnemonic] = r.no;
    // The 45 characters include those that occur in the mnemonics, and beyond them $, the colon,
    // two small letters and a tab, which occur in none.
    const std::string alphabet = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._#$:az\t";
    int probes = 0;
    for (const Row& r : kRows) {
        // Covers the whole key, so that a search which ignored one of the eight positions would
        // report a false hit for some probe.
        for (int pos = 0; pos < 8; ++pos) {
            for (char ch : alphabet) {
                // A fresh copy for each probe keeps the difference to one position; changes made
                // to a shared key would pile up.
                std::string key = r.mnemonic;
                // When ch is the character already there, the key stays the mnemonic itself, so
                // the probes contain hits as well as misses.
                key[pos] = ch;
                const auto it = printed.find(key);
                // Looking up with find leaves the map as it is, whereas printed[key] would add an
                // entry for each key that misses.
                const int expected = it == printed.end() ? 0 : it->second;
                EXPECT_EQ(FIND_OPCODE(key), expected) << '"' << key << '"';
                ++probes;
            }
        }
    }
    // Guards against loops that quietly run too little, for example after the alphabet is
    // shortened. At present there are 353 rows * 8 positions * 45 characters = 127080 probes.
    EXPECT_GT(probes, 100000);
}

// The position of a name is what counts here: UPSR has to stand at index 0, FP at 8 and MOD at 15.
// A name dropped from the middle would move the later ones and fail at each of their indexes.
TEST(OpcodeTable, DedicatedRegisterNames) {
    const char* expected[16] = {"UPSR", "DCR", "BPC", "DSR", "CAR", "", "", "",
                                "FP",   "SP",  "SB",  "USP", "CFG", "PSR", "INTBASE", "MOD"};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(std::string(PROC_REG[i]), expected[i]) << i;
}

// The same check for the second name table, whose names fill the indexes 9 to 15, from MCR at 9 to
// IVAR1 at 15.
TEST(OpcodeTable, MemoryManagementRegisterNames) {
    const char* expected[16] = {"", "", "", "", "", "", "", "", "",
                                "MCR", "MSR", "TEAR", "PTB0", "PTB1", "IVAR0", "IVAR1"};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(std::string(MMU_REG[i]), expected[i]) << i;
}

// The table holds the same eight bits twice, the second time in reverse. For r from 0 to 7, entry
// r is 1 << r and entry 8 + r is 128 >> r: for r = 1 that gives RMASK[1] = 2 and RMASK[9] = 64.
// Swapping the halves would mirror a mask.
TEST(OpcodeTable, RegisterMaskBits) {
    const int32_t expected[16] = {1, 2, 4, 8, 16, 32, 64, 128, 128, 64, 32, 16, 8, 4, 2, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(RMASK[i], expected[i]) << i;
}

// INC_VALUE(k) has to be 2 to the power k for each k from 0 to 30, both ends included.
TEST(OpcodeTable, PowersOfTwo) {
    // 64 bits are needed although the table values fit in 32: the loop doubles once more after k =
    // 30 and reaches 2147483648, which would overflow a signed 32-bit integer.
    int64_t power = 1;
    for (int k = 0; k <= 30; ++k, power *= 2) EXPECT_EQ(INC_VALUE(k), power) << k;
    // Checks the last entry against a written number, independently of the doubling in the loop.
    EXPECT_EQ(INC_VALUE(30), 1073741824);
}

// An index outside a table must end the run with status 201 and a message naming the index, the
// table, its range and its capacity. The cases lie directly next to the valid ranges, where a
// bound that is off by one would show.
TEST(OpcodeTable, IndexBeyondTheTablesStopsTheRun) {
    struct Case {
        // The access is stored as a function and not carried out while the cases are set up, so
        // that it happens inside run_until_stop, which reports the stop as a return value.
        std::function<void()> access;
        const char* message;
    };
    // INC_VALUE counts from 0, so its capacity 31 ends at index 30; OPCODE counts from 1, so 0 is
    // already outside and 353 is the last valid row. The second index follows OP_ZAHL, but the
    // numbers in the messages are fixed text and must be changed along with the row count.
    const Case cases[] = {
        {[] { INC_VALUE(31); }, "index 31 outside table INC_VALUE (0..30, capacity 31)"},
        {[] { OPCODE_ROW(OP_ZAHL + 1); }, "index 354 outside table OPCODE (1..353, capacity 353)"},
        {[] { OPCODE_ROW(0); }, "index 0 outside table OPCODE (1..353, capacity 353)"},
    };
    for (const Case& c : cases) {
        std::string console;
        EXPECT_EQ(run_until_stop(c.access, console), 201) << c.message;
        // The whole output is compared, so the line break before the message, the one after it and
        // the absence of further output are part of what is checked.
        EXPECT_EQ(console, std::string("\nRange check error : ") + c.message + "\n");
    }
}

}  // namespace
}  // namespace velmot::testing

namespace velmot {
namespace {

// A general operand that reads a number as an immediate must have the row's
// immediate size to write it in (else its bytes would be lost), and a row
// that has none must refuse it; the kinds end with the last operand.
TEST(OpcodeTable, OperandKindsAgreeWithTheImmediateSize) {
    // Runs over the table itself and not over kRows, because Row has no operand kinds to compare
    // with.
    for (int i = 1; i <= OP_ZAHL; ++i) {
        const OpcodeRow& row = OPCODE_ROW(i);
        SCOPED_TRACE(row.OPCODE);
        // Lists the accepted sizes one by one, so that an odd value such as 3 would not pass as a
        // size merely for being different from 0.
        const bool sized = row.OP_IMM == 1 || row.OP_IMM == 2 || row.OP_IMM == 4 || row.OP_IMM == 8;
        // Starts anew for each row; kept across rows, the first NONE would make the operands of
        // all later rows fail.
        bool ended = false;
        for (const OperandKind k : row.OP_KINDS) {
            // Set before the check below, which therefore lets NONE itself pass and fails for a
            // real kind that follows it. The kinds VALUE, NONE, NONE pass; VALUE, NONE, LOCATION
            // fail at the third.
            if (k == OperandKind::NONE) ended = true;
            EXPECT_TRUE(k == OperandKind::NONE || !ended) << "a kind after the last operand";
            // Directives have no operand kinds at all, so each entry must be NONE, the first one
            // included.
            if (row.OP_TYPUS >= DIR_INCLUDE) {
                EXPECT_EQ(k, OperandKind::NONE);
            }
            // An operand that may be an immediate needs a size of 1, 2, 4 or 8 in its row; with 0
            // the test fails.
            if (HAS(k, kind_bit::IMMEDIATE_OK)) {
                EXPECT_TRUE(sized);
            }
            // The reverse condition: an operand that is read but may not be an immediate requires
            // size 0. Together with the check above, this rules out a row that mixes both sorts of
            // source operand. A kind with neither bit puts no condition on the size.
            if (HAS(k, kind_bit::SOURCE_READER) && !HAS(k, kind_bit::IMMEDIATE_OK)) {
                EXPECT_EQ(row.OP_IMM, 0);
            }
        }
    }
}

// KIND_FAULT returns 0 when the kind accepts the operand and a fault number otherwise. The value
// 20 is refused with 17 by NO_IMMEDIATE and LOCATION but accepted by VALUE and COMPARED, so the
// answer depends on the kind and not on the operand alone.
TEST(OpcodeTable, KindFaults) {
    EXPECT_EQ(KIND_FAULT(OperandKind::NO_IMMEDIATE, 20), 17);
    EXPECT_EQ(KIND_FAULT(OperandKind::VALUE, 20), 0);
    EXPECT_EQ(KIND_FAULT(OperandKind::COMPARED, 20), 0);
    EXPECT_EQ(KIND_FAULT(OperandKind::LOCATION, 20), 17);
    // Of the registers 0 to 7, the odd ones 1, 3, 5 and 7 give fault 7 and the even ones 0, 2, 4
    // and 6 give none.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(KIND_FAULT(OperandKind::EVEN_LOCATION, r), r % 2 == 1 ? 7 : 0) << r;
    // The value 9 is odd too, yet it is accepted: the even rule applies to registers and not to
    // memory operands, so a plain test for an odd number would be wrong.
    EXPECT_EQ(KIND_FAULT(OperandKind::EVEN_LOCATION, 9), 0);  // 0(R1): memory
    // An odd register is fine for LOCATION, which shows that the even rule belongs to
    // EVEN_LOCATION alone.
    EXPECT_EQ(KIND_FAULT(OperandKind::LOCATION, 3), 0);
}

}  // namespace
}  // namespace velmot
