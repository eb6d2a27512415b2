// The opcode table row by row through the real binary: one typical statement
// per row, all 353 in table order, assembled as one source into a raw image of
// exactly its own size (-bin -0). The expected bytes are worked out from the
// NS32K instruction formats, so a wrong pattern, size, class or immediate size
// in any row shows up as a mismatch at that row. Where GNU objdump for the
// NS32K is found, the same image is decoded and every instruction must decode
// to its own mnemonic.
//
// How the expected bytes are formed (hexadecimal, in image order):
// - The opcode bytes are the row's pattern plus its fields, low byte first.
//   Two-byte formats: the first operand (gen1) in bits 11-15, the second (gen2)
//   in bits 6-10, a short field in bits 7-10. Three-byte formats: gen1 in bits
//   19-23, gen2 in bits 14-18, a register field in bits 11-13, options or a
//   short field in bits 15-18.
// - A gen field holds the addressing mode: R2 and F2 are 2, 0(R0) is 8, 0(R1)
//   and 8(R1) are 9, an immediate is 20, 8(FP) is 24, 4(SB) is 26.
// - After the opcode come the extensions of gen1, then of gen2: displacements
//   in the one-byte form (8 is 08, 10 is 0A), immediates most significant byte
//   first in the row's immediate size (100 is 64, 00 64 or 00 00 00 64; 1.0 is
//   3F 80 00 00 as 32 bits, 3F F0 00 00 00 00 00 00 as 64 bits).
//   Example: MOVZBW 100,R2 is 14CE + 2 x 2^14 + 20 x 2^19 = A094CE, so
//   CE 94 A0, then the immediate 64.
// - The immediate 100 is outside the quick range -8..7 and no power of two, so
//   ADD, CMP, SUB and MOV keep their general form and MUL and DIV stay; the
//   shift counts of ROT, LSH and ASH are 3. The floating-point rows read 1.0
//   and F2; the conversions to an integer write R2. Rows that take no
//   immediate read a register-relative or memory-space operand instead; Scond
//   and the other written single operands are R2.
// - Rows with further fields: the quick value in bits 7-10 (ADDQW 3,R2 is
//   0D + 3 x 2^7 + 2 x 2^11 = 118D: 8D 11; ACB -1 sets all four bits, and its
//   branch $+10 is the displacement 0A); branches, RET, RETT, RXP and ENTER end
//   in a displacement; register masks (SAVE [R0,R2,R7] is 85, the reversed
//   mask of RESTORE A1); CXP PUTC is routine 0; the string options [B,U] set
//   bits 16-18 (07 in the third byte), SETCFG [I,F,M,C] bits 15-18; LPR and SPR
//   put the register number (UPSR 0, SB 10, MOD 15) in bits 7-10, LMR and SMR
//   (MCR 9, PTB0 12) in bits 15-18; CINV A,I sets bits 16 and 17; CHECK, INDEX,
//   EXT, INS and CVTP put R3 in bits 11-13 (CHECK: the bounds in gen1, the
//   checked value in gen2, extensions in that order); EXT and INS end in the
//   length byte 08; EXTS and INSS in the byte 3 x 2^5 + 5 - 1 = 64; MOVM and
//   CMPM of 4 elements in (element size) x 3: 03, 06 or 0C.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

struct Row {
    int no;             // row number in the opcode table
    const char* line;   // the statement
    const char* bytes;  // its bytes, hexadecimal, in image order
    int align = 0;      // .ALIGN only: the image is filled with FF to a multiple of this
};

// CXP names routine 0, declared before the rows.
const char* const kPreamble = "  .EXTERNAL PUTC\r\n";
// What the .INCLUDE row reads.
const char* const kIncludeFile = "  .BYTE X'11,X'22\r\n";

const Row kRows[] = {
    {1, "MOVZBW 100,R2", "CE 94 A0 64"},
    {2, "MOVZWD 100,R2", "CE 99 A0 00 64"},
    {3, "MOVZBD 100,R2", "CE 98 A0 64"},
    {4, "MOVXBW 100,R2", "CE 90 A0 64"},
    {5, "MOVXWD 100,R2", "CE 9D A0 00 64"},
    {6, "MOVXBD 100,R2", "CE 9C A0 64"},
    {7, "MOVWL 100,F2", "3E 81 A0 00 64"},
    {8, "MOVWF 100,F2", "3E 85 A0 00 64"},
    {9, "MOVW 100,R2", "95 A0 00 64"},
    {10, "DIVW 100,R2", "CE BD A0 00 64"},
    {11, "EXTW R3,0(R1),R2,8", "2E 99 48 00 08"},
    {12, "ROTW 3,R2", "4E 81 A0 03"},
    {13, "NOTW 100,R2", "4E A5 A0 00 64"},
    {14, "SLTW R2", "3D 16"},
    {15, "SGTW R2", "3D 13"},
    {16, "INSW R3,100,0(R1),8", "AE 59 A2 00 64 00 08"},
    {17, "SLSW R2", "BD 12"},
    {18, "SHSW R2", "BD 15"},
    {19, "SFSW R2", "3D 14"},
    {20, "FFSW 8(FP),R2", "6E 85 C0 08"},
    {21, "SCSW R2", "3D 11"},
    {22, "ABSW 100,R2", "4E B1 A0 00 64"},
    {23, "SPRW MOD,R2", "AD 17"},
    {24, "LPRW MOD,100", "ED A7 00 64"},
    {25, "XORW 100,R2", "B9 A0 00 64"},
    {26, "SEQW R2", "3D 10"},
    {27, "CMPW 100,R2", "85 A0 00 64"},
    {28, "QUOW 100,R2", "CE B1 A0 00 64"},
    {29, "SLOW R2", "3D 15"},
    {30, "COMW 100,R2", "4E B5 A0 00 64"},
    {31, "REMW 100,R2", "CE B5 A0 00 64"},
    {32, "MULW 100,R2", "CE A1 A0 00 64"},
    {33, "SHIW R2", "3D 12"},
    {34, "MEIW 100,R2", "CE A5 A0 00 64"},
    {35, "DEIW 100,R2", "CE AD A0 00 64"},
    {36, "LSHW 3,R2", "4E 95 A0 03"},
    {37, "ASHW 3,R2", "4E 85 A0 03"},
    {38, "NEGW 100,R2", "4E A1 A0 00 64"},
    {39, "SNEW R2", "BD 10"},
    {40, "SLEW R2", "BD 13"},
    {41, "SGEW R2", "BD 16"},
    {42, "MODW 100,R2", "CE B9 A0 00 64"},
    {43, "ANDW 100,R2", "A9 A0 00 64"},
    {44, "ADDW 100,R2", "81 A0 00 64"},
    {45, "BICW 100,R2", "89 A0 00 64"},
    {46, "SFCW R2", "BD 14"},
    {47, "SCCW R2", "BD 11"},
    {48, "SUBW 100,R2", "A1 A0 00 64"},
    {49, "ACBW -1,R2,$+10", "CD 17 0A"},
    {50, "MOVUSW 8(FP),R2", "AE 9D C0 08"},
    {51, "MOVUSD 8(FP),R2", "AE 9F C0 08"},
    {52, "MOVUSB 8(FP),R2", "AE 9C C0 08"},
    {53, "RETT 8", "42 08"},
    {54, "RESTORE [R0,R2,R7]", "72 A1"},
    {55, "EXIT [R0,R1]", "92 C0"},
    {56, "TBITW 100,R2", "B5 A0 00 64"},
    {57, "TBITD 100,R2", "B7 A0 00 00 00 64"},
    {58, "TBITB 100,R2", "B4 A0 64"},
    {59, "SBITIW 100,R2", "4E 9D A0 00 64"},
    {60, "SBITID 100,R2", "4E 9F A0 00 00 00 64"},
    {61, "SBITIB 100,R2", "4E 9C A0 64"},
    {62, "SBITW 100,R2", "4E 99 A0 00 64"},
    {63, "SBITD 100,R2", "4E 9B A0 00 00 00 64"},
    {64, "SBITB 100,R2", "4E 98 A0 64"},
    {65, "IBITW 100,R2", "4E B9 A0 00 64"},
    {66, "IBITD 100,R2", "4E BB A0 00 00 00 64"},
    {67, "IBITB 100,R2", "4E B8 A0 64"},
    {68, "CBITIW 100,R2", "4E 8D A0 00 64"},
    {69, "CBITID 100,R2", "4E 8F A0 00 00 00 64"},
    {70, "CBITIB 100,R2", "4E 8C A0 64"},
    {71, "CBITW 100,R2", "4E 89 A0 00 64"},
    {72, "CBITD 100,R2", "4E 8B A0 00 00 00 64"},
    {73, "CBITB 100,R2", "4E 88 A0 64"},
    {74, "WAIT", "B2"},
    {75, "MOVSUW 8(FP),R2", "AE 8D C0 08"},
    {76, "MOVSUD 8(FP),R2", "AE 8F C0 08"},
    {77, "MOVSUB 8(FP),R2", "AE 8C C0 08"},
    {78, "MOVSW [B,U]", "0E 01 07"},
    {79, "MOVST [B,U]", "0E 80 07"},
    {80, "MOVSD [B,U]", "0E 03 07"},
    {81, "MOVSB [B,U]", "0E 00 07"},
    {82, "EXTSW 0(R1),R2,3,5", "CE 8D 48 00 64"},
    {83, "EXTSD 0(R1),R2,3,5", "CE 8F 48 00 64"},
    {84, "EXTSB 0(R1),R2,3,5", "CE 8C 48 00 64"},
    {85, "INSSW 100,0(R1),3,5", "CE 49 A2 00 64 00 64"},
    {86, "INSSD 100,0(R1),3,5", "CE 4B A2 00 00 00 64 00 64"},
    {87, "INSSB 100,0(R1),3,5", "CE 48 A2 64 00 64"},
    {88, "CMPSW [B,U]", "0E 05 07"},
    {89, "CMPST [B,U]", "0E 84 07"},
    {90, "CMPSD [B,U]", "0E 07 07"},
    {91, "CMPSB [B,U]", "0E 04 07"},
    {92, "SKPSW [B,U]", "0E 0D 07"},
    {93, "SKPST [B,U]", "0E 8C 07"},
    {94, "SKPSD [B,U]", "0E 0F 07"},
    {95, "SKPSB [B,U]", "0E 0C 07"},
    {96, "ADJSPW 100", "7D A5 00 64"},
    {97, "ADJSPD 100", "7F A5 00 00 00 64"},
    {98, "ADJSPB 100", "7C A5 64"},
    {99, "SFSR R2", "3E B7 00"},
    {100, "LFSR 100", "3E 0F A0 00 00 00 64"},
    {101, "ADDR 8(FP),R2", "A7 C0 08"},
    {102, "MOVQW 3,R2", "DD 11"},
    {103, "MOVQD 3,R2", "DF 11"},
    {104, "MOVQB 3,R2", "DC 11"},
    {105, "CMPQW 3,R2", "9D 11"},
    {106, "CMPQD 3,R2", "9F 11"},
    {107, "CMPQB 3,R2", "9C 11"},
    {108, "ADDQW 3,R2", "8D 11"},
    {109, "ADDQD 3,R2", "8F 11"},
    {110, "ADDQB 3,R2", "8C 11"},
    {111, "CVTP R3,8(SB),R2", "6E 9B D0 08"},
    {112, "BISPSRW 100", "7D A3 00 64"},
    {113, "BISPSRB 100", "7C A3 64"},
    {114, "JUMP 4(SB)", "7F D2 04"},
    {115, "ADDPW 100,R2", "4E BD A0 00 64"},
    {116, "ADDPD 100,R2", "4E BF A0 00 00 00 64"},
    {117, "ADDPB 100,R2", "4E BC A0 64"},
    {118, "BICPSRW 100", "7D A1 00 64"},
    {119, "BICPSRB 100", "7C A1 64"},
    {120, "SUBPW 100,R2", "4E AD A0 00 64"},
    {121, "SUBPD 100,R2", "4E AF A0 00 00 00 64"},
    {122, "SUBPB 100,R2", "4E AC A0 64"},
    {123, "FLOORLW 1.0,R2", "3E B9 A0 3F F0 00 00 00 00 00 00"},
    {124, "FLOORFW 1.0,R2", "3E BD A0 3F 80 00 00"},
    {125, "FLOORLD 1.0,R2", "3E BB A0 3F F0 00 00 00 00 00 00"},
    {126, "FLOORFD 1.0,R2", "3E BF A0 3F 80 00 00"},
    {127, "FLOORLB 1.0,R2", "3E B8 A0 3F F0 00 00 00 00 00 00"},
    {128, "FLOORFB 1.0,R2", "3E BC A0 3F 80 00 00"},
    {129, "TRUNCLW 1.0,R2", "3E A9 A0 3F F0 00 00 00 00 00 00"},
    {130, "TRUNCFW 1.0,R2", "3E AD A0 3F 80 00 00"},
    {131, "TRUNCLD 1.0,R2", "3E AB A0 3F F0 00 00 00 00 00 00"},
    {132, "TRUNCFD 1.0,R2", "3E AF A0 3F 80 00 00"},
    {133, "TRUNCLB 1.0,R2", "3E A8 A0 3F F0 00 00 00 00 00 00"},
    {134, "TRUNCFB 1.0,R2", "3E AC A0 3F 80 00 00"},
    {135, "ROUNDLW 1.0,R2", "3E A1 A0 3F F0 00 00 00 00 00 00"},
    {136, "ROUNDFW 1.0,R2", "3E A5 A0 3F 80 00 00"},
    {137, "ROUNDLD 1.0,R2", "3E A3 A0 3F F0 00 00 00 00 00 00"},
    {138, "ROUNDFD 1.0,R2", "3E A7 A0 3F 80 00 00"},
    {139, "ROUNDLB 1.0,R2", "3E A0 A0 3F F0 00 00 00 00 00 00"},
    {140, "ROUNDFB 1.0,R2", "3E A4 A0 3F 80 00 00"},
    {141, "MOVMW 0(R0),0(R1),4", "CE 41 42 00 00 06"},
    {142, "MOVMD 0(R0),0(R1),4", "CE 43 42 00 00 0C"},
    {143, "MOVMB 0(R0),0(R1),4", "CE 40 42 00 00 03"},
    {144, "CMPMW 0(R0),0(R1),4", "CE 45 42 00 00 06"},
    {145, "CMPMD 0(R0),0(R1),4", "CE 47 42 00 00 0C"},
    {146, "CMPMB 0(R0),0(R1),4", "CE 44 42 00 00 03"},
    {147, "MOVLF 1.0,F2", "3E 96 A0 3F F0 00 00 00 00 00 00"},
    {148, "MOVL 1.0,F2", "BE 84 A0 3F F0 00 00 00 00 00 00"},
    {149, "DIVL 1.0,F2", "BE A0 A0 3F F0 00 00 00 00 00 00"},
    {150, "ABSL 1.0,F2", "BE B4 A0 3F F0 00 00 00 00 00 00"},
    {151, "CMPL 1.0,F2", "BE 88 A0 3F F0 00 00 00 00 00 00"},
    {152, "MULL 1.0,F2", "BE B0 A0 3F F0 00 00 00 00 00 00"},
    {153, "NEGL 1.0,F2", "BE 94 A0 3F F0 00 00 00 00 00 00"},
    {154, "ADDL 1.0,F2", "BE 80 A0 3F F0 00 00 00 00 00 00"},
    {155, "SUBL 1.0,F2", "BE 90 A0 3F F0 00 00 00 00 00 00"},
    {156, "RETI", "52"},
    {157, "FLAG", "D2"},
    {158, "MOVFL 1.0,F2", "3E 9B A0 3F 80 00 00"},
    {159, "MOVF 1.0,F2", "BE 85 A0 3F 80 00 00"},
    {160, "DIVF 1.0,F2", "BE A1 A0 3F 80 00 00"},
    {161, "ABSF 1.0,F2", "BE B5 A0 3F 80 00 00"},
    {162, "CMPF 1.0,F2", "BE 89 A0 3F 80 00 00"},
    {163, "MULF 1.0,F2", "BE B1 A0 3F 80 00 00"},
    {164, "NEGF 1.0,F2", "BE 95 A0 3F 80 00 00"},
    {165, "ADDF 1.0,F2", "BE 81 A0 3F 80 00 00"},
    {166, "SUBF 1.0,F2", "BE 91 A0 3F 80 00 00"},
    {167, "SAVE [R0,R2,R7]", "62 85"},
    {168, "ENTER [R0,R1],16", "82 03 10"},
    {169, "CASEW 100", "7D A7 00 64"},
    {170, "CASED 100", "7F A7 00 00 00 64"},
    {171, "CASEB 100", "7C A7 64"},
    {172, "INDEXW R3,100,R2", "2E 9D A0 00 64"},
    {173, "INDEXD R3,100,R2", "2E 9F A0 00 00 00 64"},
    {174, "INDEXB R3,100,R2", "2E 9C A0 64"},
    {175, "MOVDL 100,F2", "3E 83 A0 00 00 00 64"},
    {176, "MOVDF 100,F2", "3E 87 A0 00 00 00 64"},
    {177, "MOVD 100,R2", "97 A0 00 00 00 64"},
    {178, "DIVD 100,R2", "CE BF A0 00 00 00 64"},
    {179, "EXTD R3,0(R1),R2,8", "2E 9B 48 00 08"},
    {180, "ROTD 3,R2", "4E 83 A0 03"},
    {181, "NOTD 100,R2", "4E A7 A0 00 00 00 64"},
    {182, "SLTD R2", "3F 16"},
    {183, "SGTD R2", "3F 13"},
    {184, "INSD R3,100,0(R1),8", "AE 5B A2 00 00 00 64 00 08"},
    {185, "SLSD R2", "BF 12"},
    {186, "SHSD R2", "BF 15"},
    {187, "SFSD R2", "3F 14"},
    {188, "FFSD 8(FP),R2", "6E 87 C0 08"},
    {189, "SCSD R2", "3F 11"},
    {190, "ABSD 100,R2", "4E B3 A0 00 00 00 64"},
    {191, "SPRD SB,R2", "2F 15"},
    {192, "LPRD SB,100", "6F A5 00 00 00 64"},
    {193, "XORD 100,R2", "BB A0 00 00 00 64"},
    {194, "SEQD R2", "3F 10"},
    {195, "CXPD 4(SB)", "7F D0 04"},
    {196, "CMPD 100,R2", "87 A0 00 00 00 64"},
    {197, "QUOD 100,R2", "CE B3 A0 00 00 00 64"},
    {198, "SLOD R2", "3F 15"},
    {199, "COMD 100,R2", "4E B7 A0 00 00 00 64"},
    {200, "REMD 100,R2", "CE B7 A0 00 00 00 64"},
    {201, "MULD 100,R2", "CE A3 A0 00 00 00 64"},
    {202, "SHID R2", "3F 12"},
    {203, "MEID 100,R2", "CE A7 A0 00 00 00 64"},
    {204, "DEID 100,R2", "CE AF A0 00 00 00 64"},
    {205, "LSHD 3,R2", "4E 97 A0 03"},
    {206, "ASHD 3,R2", "4E 87 A0 03"},
    {207, "NEGD 100,R2", "4E A3 A0 00 00 00 64"},
    {208, "SNED R2", "BF 10"},
    {209, "SLED R2", "BF 13"},
    {210, "SGED R2", "BF 16"},
    {211, "MODD 100,R2", "CE BB A0 00 00 00 64"},
    {212, "ANDD 100,R2", "AB A0 00 00 00 64"},
    {213, "ADDD 100,R2", "83 A0 00 00 00 64"},
    {214, "BICD 100,R2", "8B A0 00 00 00 64"},
    {215, "SFCD R2", "BF 14"},
    {216, "SCCD R2", "BF 11"},
    {217, "SUBD 100,R2", "A3 A0 00 00 00 64"},
    {218, "ACBD -1,R2,$+10", "CF 17 0A"},
    {219, "SETCFG [I,F,M,C]", "0E 8B 07"},
    {220, "CHECKW R3,4(SB),100", "EE 19 D5 04 00 64"},
    {221, "CHECKD R3,4(SB),100", "EE 1B D5 04 00 00 00 64"},
    {222, "CHECKB R3,4(SB),100", "EE 18 D5 04 64"},
    {223, "ADDCW 100,R2", "91 A0 00 64"},
    {224, "ADDCD 100,R2", "93 A0 00 00 00 64"},
    {225, "ADDCB 100,R2", "90 A0 64"},
    {226, "SUBCW 100,R2", "B1 A0 00 64"},
    {227, "SUBCD 100,R2", "B3 A0 00 00 00 64"},
    {228, "SUBCB 100,R2", "B0 A0 64"},
    {229, "MOVBL 100,F2", "3E 80 A0 64"},
    {230, "MOVBF 100,F2", "3E 84 A0 64"},
    {231, "MOVB 100,R2", "94 A0 64"},
    {232, "DIVB 100,R2", "CE BC A0 64"},
    {233, "EXTB R3,0(R1),R2,8", "2E 98 48 00 08"},
    {234, "ROTB 3,R2", "4E 80 A0 03"},
    {235, "NOTB 100,R2", "4E A4 A0 64"},
    {236, "SLTB R2", "3C 16"},
    {237, "SGTB R2", "3C 13"},
    {238, "INSB R3,100,0(R1),8", "AE 58 A2 64 00 08"},
    {239, "SLSB R2", "BC 12"},
    {240, "SHSB R2", "BC 15"},
    {241, "SFSB R2", "3C 14"},
    {242, "FFSB 8(FP),R2", "6E 84 C0 08"},
    {243, "SCSB R2", "3C 11"},
    {244, "ABSB 100,R2", "4E B0 A0 64"},
    {245, "SPRB UPSR,R2", "2C 10"},
    {246, "LPRB UPSR,100", "6C A0 64"},
    {247, "XORB 100,R2", "B8 A0 64"},
    {248, "SEQB R2", "3C 10"},
    {249, "CMPB 100,R2", "84 A0 64"},
    {250, "QUOB 100,R2", "CE B0 A0 64"},
    {251, "SLOB R2", "3C 15"},
    {252, "COMB 100,R2", "4E B4 A0 64"},
    {253, "REMB 100,R2", "CE B4 A0 64"},
    {254, "MULB 100,R2", "CE A0 A0 64"},
    {255, "SHIB R2", "3C 12"},
    {256, "MEIB 100,R2", "CE A4 A0 64"},
    {257, "DEIB 100,R2", "CE AC A0 64"},
    {258, "LSHB 3,R2", "4E 94 A0 03"},
    {259, "ASHB 3,R2", "4E 84 A0 03"},
    {260, "NEGB 100,R2", "4E A0 A0 64"},
    {261, "SNEB R2", "BC 10"},
    {262, "SLEB R2", "BC 13"},
    {263, "SGEB R2", "BC 16"},
    {264, "MODB 100,R2", "CE B8 A0 64"},
    {265, "ANDB 100,R2", "A8 A0 64"},
    {266, "ADDB 100,R2", "80 A0 64"},
    {267, "BICB 100,R2", "88 A0 64"},
    {268, "SFCB R2", "BC 14"},
    {269, "SCCB R2", "BC 11"},
    {270, "SUBB 100,R2", "A0 A0 64"},
    {271, "ACBB -1,R2,$+10", "CC 17 0A"},
    {272, "WRVAL 8(R1)", "1E 07 48 08"},
    {273, "RDVAL 8(R1)", "1E 03 48 08"},
    {274, "ORW 100,R2", "99 A0 00 64"},
    {275, "BPT", "F2"},
    {276, "BLT $+10", "CA 0A"},
    {277, "BGT $+10", "6A 0A"},
    {278, "RET 8", "12 08"},
    {279, "BLS $+10", "5A 0A"},
    {280, "BHS $+10", "BA 0A"},
    {281, "BFS $+10", "8A 0A"},
    {282, "BCS $+10", "2A 0A"},
    {283, "JSR 4(SB)", "7F D6 04"},
    {284, "BSR $+10", "02 0A"},
    {285, "SMR MCR,R2", "1E 8F 14"},
    {286, "LMR PTB0,100", "1E 0B A6 00 00 00 64"},
    {287, "BEQ $+10", "0A 0A"},
    {288, "RXP 8", "32 08"},
    {289, "CXP PUTC", "22 00"},
    {290, "NOP", "A2"},
    {291, "BLO $+10", "AA 0A"},
    {292, "BHI $+10", "4A 0A"},
    {293, "BNE $+10", "1A 0A"},
    {294, "BLE $+10", "7A 0A"},
    {295, "BGE $+10", "DA 0A"},
    {296, "ORD 100,R2", "9B A0 00 00 00 64"},
    {297, "SVC", "E2"},
    {298, "BFC $+10", "9A 0A"},
    {299, "BCC $+10", "3A 0A"},
    {300, "ORB 100,R2", "98 A0 64"},
    {301, "DIA", "C2"},
    {302, "BR $+10", "EA 0A"},
    {303, "CINV A,I,8(R1)", "1E 27 4B 08"},
    {304, "SCALBF 1.0,F2", "FE 91 A0 3F 80 00 00"},
    {305, "SCALBL 1.0,F2", "FE 90 A0 3F F0 00 00 00 00 00 00"},
    {306, "LOGBF 1.0,F2", "FE 95 A0 3F 80 00 00"},
    {307, "LOGBL 1.0,F2", "FE 94 A0 3F F0 00 00 00 00 00 00"},
    {308, "DOTF 1.0,F2", "FE 8D A0 3F 80 00 00"},
    {309, "DOTL 1.0,F2", "FE 8C A0 3F F0 00 00 00 00 00 00"},
    {310, "POLYF 1.0,F2", "FE 89 A0 3F 80 00 00"},
    {311, "POLYL 1.0,F2", "FE 88 A0 3F F0 00 00 00 00 00 00"},
    {312, "CCV0DB 1.0,R2", "36 BC A0 3F 80 00 00"},
    {313, "CCV0DW 1.0,R2", "36 BD A0 3F 80 00 00"},
    {314, "CCAL0D 1.0,F2", "B6 81 A0 3F 80 00 00"},
    {315, "CCAL1D 1.0,F2", "B6 91 A0 3F 80 00 00"},
    {316, "CCAL2D 1.0,F2", "B6 B1 A0 3F 80 00 00"},
    {317, "CCAL3D 1.0,F2", "B6 A1 A0 3F 80 00 00"},
    {318, "CMOV0D 1.0,F2", "B6 85 A0 3F 80 00 00"},
    {319, "CMOV2D 1.0,F2", "B6 B5 A0 3F 80 00 00"},
    {320, "CMOV1D 1.0,F2", "B6 95 A0 3F 80 00 00"},
    {321, "CCAL0Q 1.0,F2", "B6 80 A0 3F F0 00 00 00 00 00 00"},
    {322, "CCAL1Q 1.0,F2", "B6 90 A0 3F F0 00 00 00 00 00 00"},
    {323, "CCAL2Q 1.0,F2", "B6 B0 A0 3F F0 00 00 00 00 00 00"},
    {324, "CCAL3Q 1.0,F2", "B6 A0 A0 3F F0 00 00 00 00 00 00"},
    {325, "CMOV0Q 1.0,F2", "B6 84 A0 3F F0 00 00 00 00 00 00"},
    {326, "CMOV2Q 1.0,F2", "B6 B4 A0 3F F0 00 00 00 00 00 00"},
    {327, "CMOV1Q 1.0,F2", "B6 94 A0 3F F0 00 00 00 00 00 00"},
    {328, "CCV0DD 1.0,R2", "36 BF A0 3F 80 00 00"},
    {329, "CCV0QB 1.0,R2", "36 B8 A0 3F F0 00 00 00 00 00 00"},
    {330, "CCV0QW 1.0,R2", "36 B9 A0 3F F0 00 00 00 00 00 00"},
    {331, "CCV0QD 1.0,R2", "36 BB A0 3F F0 00 00 00 00 00 00"},
    // Directives. The include file gives a record of its own; .ALIGN 4 fills
    // the image with FF up to the next multiple of four; data items are
    // stored least significant byte first; the others produce no bytes.
    {332, ".INCLUDE 'inc.s'", "11 22"},
    {333, ".EXTERNAL GETC", ""},
    {334, ".TITLE demo", ""},
    {335, ".MODULE m1", ""},
    {336, ".PROGRAM", ""},
    {337, ".ALIGN 4", "", 4},
    {338, ".BYTE 1,2", "01 02"},
    {339, ".WORD X'1234", "34 12"},
    {340, ".DOUBLE X'12345678", "78 56 34 12"},
    {341, ".QUAD 1", "01 00 00 00 00 00 00 00"},
    {342, ".FLOAT 1.0", "00 00 80 3F"},
    {343, ".LONG 1.0", "00 00 00 00 00 00 F0 3F"},
    {344, ".OPT_ON", ""},
    {345, ".DEBUG", ""},
    {346, ".OPT_OFF", ""},
    {347, ".ASCII \"ok\"", "6F 6B"},
    {348, ".GLOBL main", ""},
    {349, ".LCOMM buf,16", ""},
    {350, "#NO_APP", ""},
    {351, ".TEXT", ""},
    {352, ".TYPE main,@function", ""},
    {353, ".SIZE main,.-main", ""},
};

constexpr int kInstructionRows = 331;  // rows 1..331; the directives follow

std::string mnemonic(const Row& r) {
    const std::string line = r.line;
    return line.substr(0, line.find(' '));
}

std::size_t byte_count(const std::string& hex) { return hex.empty() ? 0 : (hex.size() + 1) / 3; }

// The expected bytes of every row, the .ALIGN fill worked out from the bytes
// before it.
std::vector<std::string> expected_bytes() {
    std::vector<std::string> out;
    std::size_t size = 0;
    for (const Row& r : kRows) {
        std::string bytes = r.bytes;
        if (r.align > 0) {
            const std::size_t fill = (r.align - size % r.align) % r.align;
            bytes = repeat_bytes("FF", static_cast<int>(fill));
        }
        size += byte_count(bytes);
        out.push_back(bytes);
    }
    return out;
}

// Assembles the whole table into code.bin in the workspace.
Result assemble_table(const Workspace& ws) {
    std::string source = kPreamble;
    for (const Row& r : kRows) source += std::string("  ") + r.line + "\r\n";
    ws.write("rows.s", source);
    ws.write("inc.s", kIncludeFile);
    return ws.run({"rows.s", "-bin", "-0"});
}

TEST(OpcodeRows, TableIsCompleteAndInOrder) {
    ASSERT_EQ(std::size(kRows), 353u);
    for (std::size_t i = 0; i < std::size(kRows); ++i) EXPECT_EQ(kRows[i].no, static_cast<int>(i) + 1) << kRows[i].line;
}

TEST(OpcodeRows, EveryRowGivesTheBytesOfItsFormat) {
    Workspace ws;
    const Result r = assemble_table(ws);
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(r.console.find("Error in line"), std::string::npos) << r.console;
    EXPECT_EQ(r.console.find("Warning"), std::string::npos) << r.console;
    ASSERT_TRUE(ws.exists("code.bin")) << r.console;

    const std::vector<std::string> expected = expected_bytes();
    std::string whole;
    for (const std::string& b : expected) whole = join({whole, b});
    EXPECT_NE(r.console.find(summary_line(static_cast<long>(byte_count(whole)), kInstructionRows, 0)),
              std::string::npos)
        << r.console;

    const std::string image = hex_bytes(ws.read("code.bin"));
    if (image == whole) return;
    // Name the first row whose bytes differ.
    std::size_t at = 0;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const std::string& want = expected[i];
        const std::string got = at < image.size() ? image.substr(at, want.size()) : "";
        if (got != want) {
            ADD_FAILURE() << "row " << kRows[i].no << " \"" << kRows[i].line << "\": expected \"" << want
                          << "\", the image has \"" << got << "\"";
            return;
        }
        if (!want.empty()) at += want.size() + 1;
    }
    ADD_FAILURE() << "the image is longer than the rows: " << image.substr(at);
}

// ---------------------------------------------------------------------------
// Decoding the image with GNU objdump

// The objdump to use: $NS32K_OBJDUMP, else ns32k-objdump on the PATH; empty
// when there is none. The path is made absolute, since it runs in the workspace.
std::string find_objdump() {
    if (const char* env = std::getenv("NS32K_OBJDUMP"); env != nullptr && *env != '\0') {
        return std::filesystem::absolute(env).string();
    }
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string candidate = (dir.empty() ? "." : dir) + "/ns32k-objdump";
        if (::access(candidate.c_str(), X_OK) == 0) return std::filesystem::absolute(candidate).string();
    }
    return "";
}

// Mnemonics that objdump prints under another name.
const std::map<std::string, std::string> kObjdumpNames = {
    {"BR", "but"},  // its NS32K opcode table spells the unconditional branch so
};

// Rows objdump does not know: the custom-coprocessor instructions (first
// opcode byte 36 or B6). It prints their first byte in octal and goes on
// inside them, so no row after one is checked.
const char* const kUnknownToObjdump[] = {"CCV0", "CCAL", "CMOV"};

bool unknown_to_objdump(const std::string& name) {
    for (const char* prefix : kUnknownToObjdump)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(OpcodeRows, ObjdumpDecodesEveryMnemonicToItsName) {
    const std::string objdump = find_objdump();
    if (objdump.empty()) GTEST_SKIP() << "no NS32K objdump: set NS32K_OBJDUMP or put ns32k-objdump on the PATH";
    if (::access(objdump.c_str(), X_OK) != 0) GTEST_SKIP() << "NS32K_OBJDUMP names no program: " << objdump;

    Workspace ws;
    const Result r = assemble_table(ws);
    ASSERT_TRUE(ws.exists("code.bin")) << r.console;
    // Works with the shared wrapper (IMAGE then options) and with objdump itself.
    const Result d = ws.run_program(objdump, {"code.bin", "-b", "binary", "-m", "ns32k", "-D"});
    ASSERT_EQ(d.status, 0) << d.console;

    // "   1f:\tce 94 a0 64 \tmovzbw\t$100, r2": offset and mnemonic; the lines
    // that only continue the bytes of an instruction have no mnemonic.
    std::map<std::size_t, std::string> decoded;
    const std::regex line(R"(^ *([0-9a-f]+):\t[0-9a-f ]+\t(\S+))");
    std::istringstream text(d.console);
    std::string l;
    while (std::getline(text, l)) {
        std::smatch m;
        if (std::regex_search(l, m, line)) decoded[std::stoul(m[1], nullptr, 16)] = m[2];
    }

    const std::vector<std::string> expected = expected_bytes();
    std::size_t at = 0;
    int checked = 0;
    for (int i = 0; i < kInstructionRows; ++i) {
        const std::string name = mnemonic(kRows[i]);
        if (unknown_to_objdump(name)) break;
        const auto other = kObjdumpNames.find(name);
        const std::string want = other != kObjdumpNames.end() ? other->second : lower(name);
        const auto it = decoded.find(at);
        if (it == decoded.end()) {
            ADD_FAILURE() << "row " << kRows[i].no << " \"" << kRows[i].line << "\": objdump has no instruction at "
                          << at;
            break;
        }
        if (it->second != want) {
            ADD_FAILURE() << "row " << kRows[i].no << " \"" << kRows[i].line << "\" at " << at << ": objdump reads \""
                          << it->second << "\", expected \"" << want << "\"";
            break;
        }
        ++checked;
        at += byte_count(expected[i]);
    }
    // Every row before the custom-coprocessor rows, which stand together at the end.
    EXPECT_EQ(checked, 311);
}

}  // namespace
}  // namespace velmot::e2e
