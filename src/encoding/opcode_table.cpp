/*
 * Holds the table of instructions and directives and turns a mnemonic into its row number. ROWS is
 * the single source: the compiler fills KEY_INDEX from it through pack_key and hash_slot, so a
 * changed row needs no second edit. FIND_OPCODE packs the text it is given in the same way, walks
 * the same slots and returns a row number counted from 1, or 0 when there is no such mnemonic; the
 * row itself is then OPCODE_ROWS[number - 1]. All data here is constant, so lookups need no setup
 * call and leave no state behind. The arrays at the end are constant tables read by index.
 */
#include "encoding/opcode_table.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "state/state.h"

namespace velmot {

namespace {

using enum OperandKind;

// The rows in table order: mnemonic, pattern, size, class, immediate size,
// the kinds of the operands.
constexpr OpcodeRow ROWS[OP_ZAHL] = {
    {"MOVZBW  ",  0x14CE,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 1
    {"MOVZWD  ",  0x19CE,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 2
    {"MOVZBD  ",  0x18CE,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 3
    {"MOVXBW  ",  0x10CE,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 4
    {"MOVXWD  ",  0x1DCE,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 5
    {"MOVXBD  ",  0x1CCE,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 6
    {"MOVWL   ",  0x13E,   3, CL_INT_FLOAT, 2, {VALUE, LOCATION_F}},  // 7
    {"MOVWF   ",  0x53E,   3, CL_INT_FLOAT, 2, {VALUE, LOCATION_F}},  // 8
    {"MOVW    ",  0x15,    2, CL_MOV, 2, {VALUE, LOCATION}},  // 9
    {"DIVW    ",  0x3DCE,  3, CL_MUL_DIV, 2, {VALUE, LOCATION}},  // 10
    {"EXTW    ",  0x12E,   3, CL_EXT_INS, 0, {REGISTER, NO_IMMEDIATE, LOCATION, LENGTH}},  // 11
    {"ROTW    ",  0x14E,   3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 12
    {"NOTW    ",  0x254E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 13
    {"SLTW    ",  0x63D,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 14
    {"SGTW    ",  0x33D,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 15
    {"INSW    ",  0x1AE,   3, CL_EXT_INS, 2, {REGISTER, VALUE, LOCATION, LENGTH}},  // 16
    {"SLSW    ",  0x2BD,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 17
    {"SHSW    ",  0x5BD,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 18
    {"SFSW    ",  0x43D,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 19
    {"FFSW    ",  0x56E,   3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 20
    {"SCSW    ",  0x13D,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 21
    {"ABSW    ",  0x314E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 22
    {"SPRW    ",  0x2D,    2, CL_PROC_REG, 0, {PROC_REG, NO_IMMEDIATE}},  // 23
    {"LPRW    ",  0x6D,    2, CL_PROC_REG, 2, {PROC_REG, VALUE}},  // 24
    {"XORW    ",  0x39,    2, CL_TWO_BYTE, 2, {VALUE, LOCATION}},  // 25
    {"SEQW    ",  0x3D,    2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 26
    {"CMPW    ",  0x5,     2,  CL_ADD_CMP, 2, {VALUE, COMPARED}},  // 27
    {"QUOW    ",  0x31CE,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 28
    {"SLOW    ",  0x53D,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 29
    {"COMW    ",  0x354E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 30
    {"REMW    ",  0x35CE,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 31
    {"MULW    ",  0x21CE,  3, CL_MUL_DIV, 2, {VALUE, LOCATION}},  // 32
    {"SHIW    ",  0x23D,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 33
    {"MEIW    ",  0x25CE,  3, CL_MEI_DEI, 2, {VALUE, EVEN_LOCATION}},  // 34
    {"DEIW    ",  0x2DCE,  3, CL_MEI_DEI, 2, {VALUE, EVEN_LOCATION}},  // 35
    {"LSHW    ",  0x154E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 36
    {"ASHW    ",  0x54E,   3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 37
    {"NEGW    ",  0x214E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 38
    {"SNEW    ",  0xBD,    2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 39
    {"SLEW    ",  0x3BD,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 40
    {"SGEW    ",  0x6BD,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 41
    {"MODW    ",  0x39CE,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 42
    {"ANDW    ",  0x29,    2, CL_TWO_BYTE, 2, {VALUE, LOCATION}},  // 43
    {"ADDW    ",  0x1,     2,  CL_ADD_CMP, 2, {VALUE, LOCATION}},  // 44
    {"BICW    ",  0x9,     2, CL_TWO_BYTE, 2, {VALUE, LOCATION}},  // 45
    {"SFCW    ",  0x4BD,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 46
    {"SCCW    ",  0x1BD,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 47
    {"SUBW    ",  0x21,    2, CL_SUB, 2, {VALUE, LOCATION}},  // 48
    {"ACBW    ",  0x4D,    2,  CL_QUICK, 0, {QUICK, LOCATION, LABEL}},  // 49
    {"MOVUSW  ",  0x1DAE,  3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 50
    {"MOVUSD  ",  0x1FAE,  3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 51
    {"MOVUSB  ",  0x1CAE,  3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 52
    {"RETT    ",  0x42,    1,  CL_RETURN, 0, {CONSTANT}},  // 53
    {"RESTORE ",  0x72,    1,  CL_REG_LIST, 0, {REG_LIST}},  // 54
    {"EXIT    ",  0x92,    1,  CL_REG_LIST, 0, {REG_LIST}},  // 55
    {"TBITW   ",  0x35,    2, CL_TWO_BYTE, 2, {VALUE, LOCATION}},  // 56
    {"TBITD   ",  0x37,    2, CL_TWO_BYTE, 4, {VALUE, LOCATION}},  // 57
    {"TBITB   ",  0x34,    2, CL_TWO_BYTE, 1, {VALUE, LOCATION}},  // 58
    {"SBITIW  ",  0x1D4E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 59
    {"SBITID  ",  0x1F4E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 60
    {"SBITIB  ",  0x1C4E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 61
    {"SBITW   ",  0x194E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 62
    {"SBITD   ",  0x1B4E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 63
    {"SBITB   ",  0x184E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 64
    {"IBITW   ",  0x394E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 65
    {"IBITD   ",  0x3B4E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 66
    {"IBITB   ",  0x384E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 67
    {"CBITIW  ",  0xD4E,   3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 68
    {"CBITID  ",  0xF4E,   3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 69
    {"CBITIB  ",  0xC4E,   3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 70
    {"CBITW   ",  0x94E,   3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 71
    {"CBITD   ",  0xB4E,   3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 72
    {"CBITB   ",  0x84E,   3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 73
    {"WAIT    ",  0xB2,    1,  CL_SINGLE_BYTE, 0, {}},  // 74
    {"MOVSUW  ",  0xDAE,   3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 75
    {"MOVSUD  ",  0xFAE,   3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 76
    {"MOVSUB  ",  0xCAE,   3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 77
    {"MOVSW   ",  0x10E,   3,  CL_STRING, 0, {OPTIONS}},  // 78
    {"MOVST   ",  0x800E,  3,  CL_STRING, 0, {OPTIONS}},  // 79
    {"MOVSD   ",  0x30E,   3,  CL_STRING, 0, {OPTIONS}},  // 80
    {"MOVSB   ",  0xE,     3,  CL_STRING, 0, {OPTIONS}},  // 81
    {"EXTSW   ",  0xDCE,   3, CL_EXTS_INSS, 0, {NO_IMMEDIATE, LOCATION, OFFSET, LENGTH}},  // 82
    {"EXTSD   ",  0xFCE,   3, CL_EXTS_INSS, 0, {NO_IMMEDIATE, LOCATION, OFFSET, LENGTH}},  // 83
    {"EXTSB   ",  0xCCE,   3, CL_EXTS_INSS, 0, {NO_IMMEDIATE, LOCATION, OFFSET, LENGTH}},  // 84
    {"INSSW   ",  0x9CE,   3, CL_EXTS_INSS, 2, {VALUE, LOCATION, OFFSET, LENGTH}},  // 85
    {"INSSD   ",  0xBCE,   3, CL_EXTS_INSS, 4, {VALUE, LOCATION, OFFSET, LENGTH}},  // 86
    {"INSSB   ",  0x8CE,   3, CL_EXTS_INSS, 1, {VALUE, LOCATION, OFFSET, LENGTH}},  // 87
    {"CMPSW   ",  0x50E,   3,  CL_STRING, 0, {OPTIONS}},  // 88
    {"CMPST   ",  0x840E,  3,  CL_STRING, 0, {OPTIONS}},  // 89
    {"CMPSD   ",  0x70E,   3,  CL_STRING, 0, {OPTIONS}},  // 90
    {"CMPSB   ",  0x40E,   3,  CL_STRING, 0, {OPTIONS}},  // 91
    {"SKPSW   ",  0xD0E,   3,  CL_STRING, 0, {OPTIONS}},  // 92
    {"SKPST   ",  0x8C0E,  3,  CL_STRING, 0, {OPTIONS}},  // 93
    {"SKPSD   ",  0xF0E,   3,  CL_STRING, 0, {OPTIONS}},  // 94
    {"SKPSB   ",  0xC0E,   3,  CL_STRING, 0, {OPTIONS}},  // 95
    {"ADJSPW  ",  0x57D,   2,  CL_GEN_11, 2, {VALUE}},  // 96
    {"ADJSPD  ",  0x57F,   2,  CL_GEN_11, 4, {VALUE}},  // 97
    {"ADJSPB  ",  0x57C,   2,  CL_GEN_11, 1, {VALUE}},  // 98
    {"SFSR    ",  0x373E,  3, CL_SFSR, 0, {LOCATION}},  // 99
    {"LFSR    ",  0xF3E,   3, CL_GEN_19, 4, {VALUE}},  // 100
    {"ADDR    ",  0x27,    2, CL_TWO_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 101
    {"MOVQW   ",  0x5D,    2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 102
    {"MOVQD   ",  0x5F,    2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 103
    {"MOVQB   ",  0x5C,    2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 104
    {"CMPQW   ",  0x1D,    2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 105
    {"CMPQD   ",  0x1F,    2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 106
    {"CMPQB   ",  0x1C,    2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 107
    {"ADDQW   ",  0xD,     2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 108
    {"ADDQD   ",  0xF,     2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 109
    {"ADDQB   ",  0xC,     2,  CL_QUICK, 0, {QUICK, LOCATION}},  // 110
    {"CVTP    ",  0x36E,   3, CL_CVTP, 0, {REGISTER, NO_IMMEDIATE, LOCATION}},  // 111
    {"BISPSRW ",  0x37D,   2,  CL_GEN_11, 2, {VALUE}},  // 112
    {"BISPSRB ",  0x37C,   2,  CL_GEN_11, 1, {VALUE}},  // 113
    {"JUMP    ",  0x27F,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 114
    {"ADDPW   ",  0x3D4E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 115
    {"ADDPD   ",  0x3F4E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 116
    {"ADDPB   ",  0x3C4E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 117
    {"BICPSRW ",  0x17D,   2,  CL_GEN_11, 2, {VALUE}},  // 118
    {"BICPSRB ",  0x17C,   2,  CL_GEN_11, 1, {VALUE}},  // 119
    {"SUBPW   ",  0x2D4E,  3, CL_THREE_BYTE, 2, {VALUE, LOCATION}},  // 120
    {"SUBPD   ",  0x2F4E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 121
    {"SUBPB   ",  0x2C4E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 122
    {"FLOORLW ",  0x393E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 123
    {"FLOORFW ",  0x3D3E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 124
    {"FLOORLD ",  0x3B3E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 125
    {"FLOORFD ",  0x3F3E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 126
    {"FLOORLB ",  0x383E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 127
    {"FLOORFB ",  0x3C3E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 128
    {"TRUNCLW ",  0x293E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 129
    {"TRUNCFW ",  0x2D3E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 130
    {"TRUNCLD ",  0x2B3E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 131
    {"TRUNCFD ",  0x2F3E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 132
    {"TRUNCLB ",  0x283E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 133
    {"TRUNCFB ",  0x2C3E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 134
    {"ROUNDLW ",  0x213E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 135
    {"ROUNDFW ",  0x253E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 136
    {"ROUNDLD ",  0x233E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 137
    {"ROUNDFD ",  0x273E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 138
    {"ROUNDLB ",  0x203E,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 139
    {"ROUNDFB ",  0x243E,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 140
    {"MOVMW   ",  0x1CE,   3, CL_MOVM_CMPM, 0, {NO_IMMEDIATE, LOCATION, COUNT}},  // 141
    {"MOVMD   ",  0x3CE,   3, CL_MOVM_CMPM, 0, {NO_IMMEDIATE, LOCATION, COUNT}},  // 142
    {"MOVMB   ",  0xCE,    3, CL_MOVM_CMPM, 0, {NO_IMMEDIATE, LOCATION, COUNT}},  // 143
    {"CMPMW   ",  0x5CE,   3, CL_MOVM_CMPM, 0, {NO_IMMEDIATE, LOCATION, COUNT}},  // 144
    {"CMPMD   ",  0x7CE,   3, CL_MOVM_CMPM, 0, {NO_IMMEDIATE, LOCATION, COUNT}},  // 145
    {"CMPMB   ",  0x4CE,   3, CL_MOVM_CMPM, 0, {NO_IMMEDIATE, LOCATION, COUNT}},  // 146
    {"MOVLF   ",  0x163E,  3, CL_MOVLF, 8, {VALUE_F, LOCATION_F}},  // 147
    {"MOVL    ",  0x4BE,   3, CL_MOVF, 8, {VALUE_F, LOCATION_F}},  // 148
    {"DIVL    ",  0x20BE,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 149
    {"ABSL    ",  0x34BE,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 150
    {"CMPL    ",  0x8BE,   3, CL_TWO_READ, 8, {VALUE_F, VALUE_F}},  // 151
    {"MULL    ",  0x30BE,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 152
    {"NEGL    ",  0x14BE,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 153
    {"ADDL    ",  0xBE,    3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 154
    {"SUBL    ",  0x10BE,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 155
    {"RETI    ",  0x52,    1,  CL_SINGLE_BYTE, 0, {}},  // 156
    {"FLAG    ",  0xD2,    1,  CL_SINGLE_BYTE, 0, {}},  // 157
    {"MOVFL   ",  0x1B3E,  3, CL_MOVFL, 4, {VALUE_F, LOCATION_F}},  // 158
    {"MOVF    ",  0x5BE,   3, CL_MOVF, 4, {VALUE_F, LOCATION_F}},  // 159
    {"DIVF    ",  0x21BE,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 160
    {"ABSF    ",  0x35BE,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 161
    {"CMPF    ",  0x9BE,   3, CL_TWO_READ, 4, {VALUE_F, VALUE_F}},  // 162
    {"MULF    ",  0x31BE,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 163
    {"NEGF    ",  0x15BE,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 164
    {"ADDF    ",  0x1BE,   3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 165
    {"SUBF    ",  0x11BE,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 166
    {"SAVE    ",  0x62,    1,  CL_REG_LIST, 0, {REG_LIST}},  // 167
    {"ENTER   ",  0x82,    1,  CL_REG_LIST, 0, {REG_LIST, CONSTANT}},  // 168
    {"CASEW   ",  0x77D,   2,  CL_GEN_11, 2, {VALUE}},  // 169
    {"CASED   ",  0x77F,   2,  CL_GEN_11, 4, {VALUE}},  // 170
    {"CASEB   ",  0x77C,   2,  CL_GEN_11, 1, {VALUE}},  // 171
    {"INDEXW  ",  0x52E,   3, CL_TWO_READ, 2, {REGISTER, VALUE, VALUE}},  // 172
    {"INDEXD  ",  0x72E,   3, CL_TWO_READ, 4, {REGISTER, VALUE, VALUE}},  // 173
    {"INDEXB  ",  0x42E,   3, CL_TWO_READ, 1, {REGISTER, VALUE, VALUE}},  // 174
    {"MOVDL   ",  0x33E,   3, CL_INT_FLOAT, 4, {VALUE, LOCATION_F}},  // 175
    {"MOVDF   ",  0x73E,   3, CL_INT_FLOAT, 4, {VALUE, LOCATION_F}},  // 176
    {"MOVD    ",  0x17,    2, CL_MOV, 4, {VALUE, LOCATION}},  // 177
    {"DIVD    ",  0x3FCE,  3, CL_MUL_DIV, 4, {VALUE, LOCATION}},  // 178
    {"EXTD    ",  0x32E,   3, CL_EXT_INS, 0, {REGISTER, NO_IMMEDIATE, LOCATION, LENGTH}},  // 179
    {"ROTD    ",  0x34E,   3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 180
    {"NOTD    ",  0x274E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 181
    {"SLTD    ",  0x63F,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 182
    {"SGTD    ",  0x33F,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 183
    {"INSD    ",  0x3AE,   3, CL_EXT_INS, 4, {REGISTER, VALUE, LOCATION, LENGTH}},  // 184
    {"SLSD    ",  0x2BF,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 185
    {"SHSD    ",  0x5BF,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 186
    {"SFSD    ",  0x43F,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 187
    {"FFSD    ",  0x76E,   3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 188
    {"SCSD    ",  0x13F,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 189
    {"ABSD    ",  0x334E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 190
    {"SPRD    ",  0x2F,    2, CL_PROC_REG, 0, {PROC_REG, NO_IMMEDIATE}},  // 191
    {"LPRD    ",  0x6F,    2, CL_PROC_REG, 4, {PROC_REG, VALUE}},  // 192
    {"XORD    ",  0x3B,    2, CL_TWO_BYTE, 4, {VALUE, LOCATION}},  // 193
    {"SEQD    ",  0x3F,    2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 194
    {"CXPD    ",  0x7F,    2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 195
    {"CMPD    ",  0x7,     2,  CL_ADD_CMP, 4, {VALUE, COMPARED}},  // 196
    {"QUOD    ",  0x33CE,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 197
    {"SLOD    ",  0x53F,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 198
    {"COMD    ",  0x374E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 199
    {"REMD    ",  0x37CE,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 200
    {"MULD    ",  0x23CE,  3, CL_MUL_DIV, 4, {VALUE, LOCATION}},  // 201
    {"SHID    ",  0x23F,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 202
    {"MEID    ",  0x27CE,  3, CL_MEI_DEI, 4, {VALUE, EVEN_LOCATION}},  // 203
    {"DEID    ",  0x2FCE,  3, CL_MEI_DEI, 4, {VALUE, EVEN_LOCATION}},  // 204
    {"LSHD    ",  0x174E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 205
    {"ASHD    ",  0x74E,   3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 206
    {"NEGD    ",  0x234E,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 207
    {"SNED    ",  0xBF,    2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 208
    {"SLED    ",  0x3BF,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 209
    {"SGED    ",  0x6BF,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 210
    {"MODD    ",  0x3BCE,  3, CL_THREE_BYTE, 4, {VALUE, LOCATION}},  // 211
    {"ANDD    ",  0x2B,    2, CL_TWO_BYTE, 4, {VALUE, LOCATION}},  // 212
    {"ADDD    ",  0x3,     2,  CL_ADD_CMP, 4, {VALUE, LOCATION}},  // 213
    {"BICD    ",  0xB,     2, CL_TWO_BYTE, 4, {VALUE, LOCATION}},  // 214
    {"SFCD    ",  0x4BF,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 215
    {"SCCD    ",  0x1BF,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 216
    {"SUBD    ",  0x23,    2, CL_SUB, 4, {VALUE, LOCATION}},  // 217
    {"ACBD    ",  0x4F,    2,  CL_QUICK, 0, {QUICK, LOCATION, LABEL}},  // 218
    {"SETCFG  ",  0xB0E,   3, CL_SETCFG, 0, {OPTIONS}},  // 219
    {"CHECKW  ",  0x1EE,   3,  CL_CHECK, 2, {REGISTER, LOCATION, VALUE}},  // 220
    {"CHECKD  ",  0x3EE,   3,  CL_CHECK, 4, {REGISTER, LOCATION, VALUE}},  // 221
    {"CHECKB  ",  0xEE,    3,  CL_CHECK, 1, {REGISTER, LOCATION, VALUE}},  // 222
    {"ADDCW   ",  0x11,    2, CL_TWO_BYTE, 2, {VALUE, LOCATION}},  // 223
    {"ADDCD   ",  0x13,    2, CL_TWO_BYTE, 4, {VALUE, LOCATION}},  // 224
    {"ADDCB   ",  0x10,    2, CL_TWO_BYTE, 1, {VALUE, LOCATION}},  // 225
    {"SUBCW   ",  0x31,    2, CL_TWO_BYTE, 2, {VALUE, LOCATION}},  // 226
    {"SUBCD   ",  0x33,    2, CL_TWO_BYTE, 4, {VALUE, LOCATION}},  // 227
    {"SUBCB   ",  0x30,    2, CL_TWO_BYTE, 1, {VALUE, LOCATION}},  // 228
    {"MOVBL   ",  0x3E,    3, CL_INT_FLOAT, 1, {VALUE, LOCATION_F}},  // 229
    {"MOVBF   ",  0x43E,   3, CL_INT_FLOAT, 1, {VALUE, LOCATION_F}},  // 230
    {"MOVB    ",  0x14,    2, CL_MOV, 1, {VALUE, LOCATION}},  // 231
    {"DIVB    ",  0x3CCE,  3, CL_MUL_DIV, 1, {VALUE, LOCATION}},  // 232
    {"EXTB    ",  0x2E,    3, CL_EXT_INS, 0, {REGISTER, NO_IMMEDIATE, LOCATION, LENGTH}},  // 233
    {"ROTB    ",  0x4E,    3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 234
    {"NOTB    ",  0x244E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 235
    {"SLTB    ",  0x63C,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 236
    {"SGTB    ",  0x33C,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 237
    {"INSB    ",  0xAE,    3, CL_EXT_INS, 1, {REGISTER, VALUE, LOCATION, LENGTH}},  // 238
    {"SLSB    ",  0x2BC,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 239
    {"SHSB    ",  0x5BC,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 240
    {"SFSB    ",  0x43C,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 241
    {"FFSB    ",  0x46E,   3, CL_THREE_BYTE, 0, {NO_IMMEDIATE, LOCATION}},  // 242
    {"SCSB    ",  0x13C,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 243
    {"ABSB    ",  0x304E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 244
    {"SPRB    ",  0x2C,    2, CL_PROC_REG, 0, {PROC_REG, NO_IMMEDIATE}},  // 245
    {"LPRB    ",  0x6C,    2, CL_PROC_REG, 1, {PROC_REG, VALUE}},  // 246
    {"XORB    ",  0x38,    2, CL_TWO_BYTE, 1, {VALUE, LOCATION}},  // 247
    {"SEQB    ",  0x3C,    2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 248
    {"CMPB    ",  0x4,     2,  CL_ADD_CMP, 1, {VALUE, COMPARED}},  // 249
    {"QUOB    ",  0x30CE,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 250
    {"SLOB    ",  0x53C,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 251
    {"COMB    ",  0x344E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 252
    {"REMB    ",  0x34CE,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 253
    {"MULB    ",  0x20CE,  3, CL_MUL_DIV, 1, {VALUE, LOCATION}},  // 254
    {"SHIB    ",  0x23C,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 255
    {"MEIB    ",  0x24CE,  3, CL_MEI_DEI, 1, {VALUE, EVEN_LOCATION}},  // 256
    {"DEIB    ",  0x2CCE,  3, CL_MEI_DEI, 1, {VALUE, EVEN_LOCATION}},  // 257
    {"LSHB    ",  0x144E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 258
    {"ASHB    ",  0x44E,   3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 259
    {"NEGB    ",  0x204E,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 260
    {"SNEB    ",  0xBC,    2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 261
    {"SLEB    ",  0x3BC,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 262
    {"SGEB    ",  0x6BC,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 263
    {"MODB    ",  0x38CE,  3, CL_THREE_BYTE, 1, {VALUE, LOCATION}},  // 264
    {"ANDB    ",  0x28,    2, CL_TWO_BYTE, 1, {VALUE, LOCATION}},  // 265
    {"ADDB    ",  0x0,     2,  CL_ADD_CMP, 1, {VALUE, LOCATION}},  // 266
    {"BICB    ",  0x8,     2, CL_TWO_BYTE, 1, {VALUE, LOCATION}},  // 267
    {"SFCB    ",  0x4BC,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 268
    {"SCCB    ",  0x1BC,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 269
    {"SUBB    ",  0x20,    2, CL_SUB, 1, {VALUE, LOCATION}},  // 270
    {"ACBB    ",  0x4C,    2,  CL_QUICK, 0, {QUICK, LOCATION, LABEL}},  // 271
    {"WRVAL   ",  0x71E,   3, CL_GEN_19, 0, {NO_IMMEDIATE}},  // 272
    {"RDVAL   ",  0x31E,   3, CL_GEN_19, 0, {NO_IMMEDIATE}},  // 273
    {"ORW     ",  0x19,    2, CL_TWO_BYTE, 2, {VALUE, LOCATION}},  // 274
    {"BPT     ",  0xF2,    1,  CL_SINGLE_BYTE, 0, {}},  // 275
    {"BLT     ",  0xCA,    1,  CL_BRANCH, 0, {LABEL}},  // 276
    {"BGT     ",  0x6A,    1,  CL_BRANCH, 0, {LABEL}},  // 277
    {"RET     ",  0x12,    1,  CL_RETURN, 0, {CONSTANT}},  // 278
    {"BLS     ",  0x5A,    1,  CL_BRANCH, 0, {LABEL}},  // 279
    {"BHS     ",  0xBA,    1,  CL_BRANCH, 0, {LABEL}},  // 280
    {"BFS     ",  0x8A,    1,  CL_BRANCH, 0, {LABEL}},  // 281
    {"BCS     ",  0x2A,    1,  CL_BRANCH, 0, {LABEL}},  // 282
    {"JSR     ",  0x67F,   2,  CL_GEN_11, 0, {NO_IMMEDIATE}},  // 283
    {"BSR     ",  0x2,     1,  CL_BRANCH, 0, {LABEL}},  // 284
    {"SMR     ",  0xF1E,   3, CL_MMU_REG, 0, {MMU_REG, NO_IMMEDIATE}},  // 285
    {"LMR     ",  0xB1E,   3, CL_MMU_REG, 4, {MMU_REG, VALUE}},  // 286
    {"BEQ     ",  0xA,     1,  CL_BRANCH, 0, {LABEL}},  // 287
    {"RXP     ",  0x32,    1,  CL_RETURN, 0, {CONSTANT}},  // 288
    {"CXP     ",  0x22,    1,  CL_CXP, 0, {ROUTINE}},  // 289
    {"NOP     ",  0xA2,    1,  CL_SINGLE_BYTE, 0, {}},  // 290
    {"BLO     ",  0xAA,    1,  CL_BRANCH, 0, {LABEL}},  // 291
    {"BHI     ",  0x4A,    1,  CL_BRANCH, 0, {LABEL}},  // 292
    {"BNE     ",  0x1A,    1,  CL_BRANCH, 0, {LABEL}},  // 293
    {"BLE     ",  0x7A,    1,  CL_BRANCH, 0, {LABEL}},  // 294
    {"BGE     ",  0xDA,    1,  CL_BRANCH, 0, {LABEL}},  // 295
    {"ORD     ",  0x1B,    2, CL_TWO_BYTE, 4, {VALUE, LOCATION}},  // 296
    {"SVC     ",  0xE2,    1,  CL_SINGLE_BYTE, 0, {}},  // 297
    {"BFC     ",  0x9A,    1,  CL_BRANCH, 0, {LABEL}},  // 298
    {"BCC     ",  0x3A,    1,  CL_BRANCH, 0, {LABEL}},  // 299
    {"ORB     ",  0x18,    2, CL_TWO_BYTE, 1, {VALUE, LOCATION}},  // 300
    {"DIA     ",  0xC2,    1,  CL_SINGLE_BYTE, 0, {}},  // 301
    {"BR      ",  0xEA,    1, CL_BR, 0, {LABEL}},  // 302
    {"CINV    ",  0x271E,  3, CL_CINV, 4, {VALUE}},  // 303
    {"SCALBF  ",  0x11FE,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 304
    {"SCALBL  ",  0x10FE,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 305
    {"LOGBF   ",  0x15FE,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 306
    {"LOGBL   ",  0x14FE,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 307
    {"DOTF    ",  0xDFE,   3, CL_TWO_READ, 4, {VALUE_F, VALUE_F}},  // 308
    {"DOTL    ",  0xCFE,   3, CL_TWO_READ, 8, {VALUE_F, VALUE_F}},  // 309
    {"POLYF   ",  0x9FE,   3, CL_TWO_READ, 4, {VALUE_F, VALUE_F}},  // 310
    {"POLYL   ",  0x8FE,   3, CL_TWO_READ, 8, {VALUE_F, VALUE_F}},  // 311
    {"CCV0DB  ",  0x3C36,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 312
    {"CCV0DW  ",  0x3D36,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 313
    {"CCAL0D  ",  0x1B6,   3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 314
    {"CCAL1D  ",  0x11B6,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 315
    {"CCAL2D  ",  0x31B6,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 316
    {"CCAL3D  ",  0x21B6,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 317
    {"CMOV0D  ",  0x5B6,   3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 318
    {"CMOV2D  ",  0x35B6,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 319
    {"CMOV1D  ",  0x15B6,  3, CL_FLOAT_OP, 4, {VALUE_F, LOCATION_F}},  // 320
    {"CCAL0Q  ",  0xB6,    3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 321
    {"CCAL1Q  ",  0x10B6,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 322
    {"CCAL2Q  ",  0x30B6,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 323
    {"CCAL3Q  ",  0x20B6,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 324
    {"CMOV0Q  ",  0x4B6,   3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 325
    {"CMOV2Q  ",  0x34B6,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 326
    {"CMOV1Q  ",  0x14B6,  3, CL_FLOAT_OP, 8, {VALUE_F, LOCATION_F}},  // 327
    {"CCV0DD  ",  0x3F36,  3, CL_FLOAT_INT, 4, {VALUE_F, LOCATION}},  // 328
    {"CCV0QB  ",  0x3836,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 329
    {"CCV0QW  ",  0x3936,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 330
    {"CCV0QD  ",  0x3B36,  3, CL_FLOAT_INT, 8, {VALUE_F, LOCATION}},  // 331
    {".INCLUDE",  0x0,     0, DIR_INCLUDE, 0, {}},  // 332
    {".EXTERNA",  0x0,     0, DIR_EXTERNA, 0, {}},  // 333
    {".TITLE  ",  0x0,     0, DIR_TITLE, 0, {}},  // 334
    {".MODULE ",  0x0,     0, DIR_TITLE, 0, {}},  // 335
    {".PROGRAM",  0x0,     0, DIR_PROGRAM, 0, {}},  // 336
    {".ALIGN  ",  0x0,     0, DIR_ALIGN, 0, {}},  // 337
    {".BYTE   ",  0x0,     0, DIR_DATA, 1, {}},  // 338
    {".WORD   ",  0x0,     0, DIR_DATA, 2, {}},  // 339
    {".DOUBLE ",  0x0,     0, DIR_DATA, 4, {}},  // 340
    {".QUAD   ",  0x0,     0, DIR_DATA, 8, {}},  // 341
    {".FLOAT  ",  0x0,     0, DIR_FLOAT_DATA, 4, {}},  // 342
    {".LONG   ",  0x0,     0, DIR_FLOAT_DATA, 8, {}},  // 343
    {".OPT_ON ",  0x0,     0, DIR_OPT_ON, 0, {}},  // 344
    {".DEBUG  ",  0x0,     0, DIR_DEBUG, 0, {}},  // 345
    {".OPT_OFF",  0x0,     0, DIR_OPT_OFF, 0, {}},  // 346
    {".ASCII  ",  0x0,     0, DIR_ASCII, 0, {}},  // 347
    {".GLOBL  ",  0x0,     0, DIR_GLOBL, 0, {}},  // 348
    {".LCOMM  ",  0x0,     0, DIR_LCOMM, 0, {}},  // 349
    {"#NO_APP ",  0x0,     0, DIR_IGNORED_LINE, 0, {}},  // 350
    {".TEXT   ",  0x0,     0, DIR_IGNORED_LINE, 0, {}},  // 351
    {".TYPE   ",  0x0,     0, DIR_IGNORED_LINE, 0, {}},  // 352
    {".SIZE   ",  0x0,     0, DIR_IGNORED_LINE, 0, {}},  // 353
};

// The 8-character key as one integer, the first character in the lowest
// byte; characters beyond the eighth do not count, missing ones are blanks.
constexpr uint64_t pack_key(std::string_view s) {
    // Built from the last character to the first, so that each shift by 8 pushes the later
    // characters up and s[0] ends in the lowest byte. "RET" gives 0x2020202020544552: five blanks
    // on top, then T, E and R. This is the integer a little-endian machine loads from the same
    // eight bytes, and the fast path of FIND_OPCODE depends on that equality.
    uint64_t k = 0;
    // The counter has to be signed: the loop ends when i reaches -1, which an unsigned counter
    // could not do.
    for (int i = 7; i >= 0; --i) {
        // The length is tested before s[i] is read, so a short or empty view is not read past its
        // end. The character goes through unsigned char because plain char may be signed; a byte
        // of 0x80 or more would then be widened with one bits and spoil the characters already
        // packed above it. Letter case is kept, so "movb" and "MOVB" give different keys.
        const unsigned char c = i < static_cast<int>(s.size()) ? static_cast<unsigned char>(s[i]) : ' ';
        // Eight rounds of eight bits fill the 64 bits exactly, so no character is shifted out and
        // two different padded mnemonics cannot share a key. That lets a comparison of two
        // integers stand for a comparison of the whole text.
        k = (k << 8) | c;
    }
    return k;
}

// Speed: FIND_OPCODE is asked for every statement. Its keys are looked up in
// a hash table of every row's mnemonic, built by the compiler: one multiply,
// and on average little more than one compare of two integers. All
// mnemonics are distinct, so the row found is the one a linear search from
// row 1 would find.
constexpr int HASH_BITS = 10;  // 1024 slots for 353 rows
// The count has to be a power of two, since hash_slot delivers exactly HASH_BITS bits and every
// result must be a valid index. It also has to stay above OP_ZAHL, because both the filling loop
// and the search rely on meeting an empty slot. With 353 rows about a third of the slots are used.
// Nine bits would still hold them, at more than two thirds full and with longer walks; eight bits
// give 256 slots, too few, and the table could not be built.
constexpr int HASH_SLOTS = 1 << HASH_BITS;

// Gives the slot where the search for a key begins, not necessarily the one where the key lies.
// The constructor of KeyIndex and FIND_OPCODE both call it, so a change here moves the entries and
// the lookups together.
constexpr std::size_t hash_slot(uint64_t key) {
    // The unsigned product wraps at 64 bits, which is well defined, and the shift by 54 keeps its
    // top ten bits, so the result lies in 0..1023. A key of 1 would give slot 632. The top bits
    // are used because characters from the whole key reach them. The low ten bits of the product
    // depend just on the low ten bits of the key, that is the first character and two bits of the
    // second, and would send MOVB, MOVW and MOVD to the same slot. The multiplier has to stay odd,
    // or different keys could give equal products.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - HASH_BITS));
}

// An open-addressing table: a key lies in the slot hash_slot names or in one of the slots
// following it, with no empty slot in between. Entries are added but not removed; clearing a
// single slot would cut off the keys that were pushed past it. Keys and row numbers are kept in
// two arrays with the same index, since a pair of both would be padded to 16 bytes per slot under
// the usual alignment instead of the 10 used here.
struct KeyIndex {
    // Has a meaning only where row at the same index is not 0. Whether a slot is taken is decided
    // by row alone, so no key value has to be reserved as a mark.
    uint64_t key[HASH_SLOTS];
    int16_t row[HASH_SLOTS];  // 1..OP_ZAHL, 0 for an empty slot
    // Both arrays are cleared first. The loop below reads row[slot] before anything was stored
    // there, and reading an uninitialised element is not allowed while the compiler evaluates a
    // constant.
    constexpr KeyIndex() : key(), row() {
        // The rows are entered in table order. Should two rows ever carry the same mnemonic, the
        // later one would land further along the walk, so FIND_OPCODE would return the earlier row
        // and the later one could not be reached; nothing here reports that.
        for (int i = 0; i < OP_ZAHL; ++i) {
            const uint64_t k = pack_key(ROWS[i].OPCODE);
            // On a collision the row moves to the next free slot, and the remainder leads from
            // slot 1023 back to 0. If hash_slot gives 5 and slots 5 and 6 are taken, the row goes
            // to 7. FIND_OPCODE has to step in exactly the same way, or it would miss rows that
            // were displaced. The loop ends because there are more slots than rows.
            std::size_t slot = hash_slot(k);
            while (row[slot] != 0) slot = (slot + 1) % HASH_SLOTS;
            key[slot] = k;
            // Stored as i + 1 so that 0 remains free to mean an empty slot. The largest number,
            // 353, is far below the limit of int16_t; the cast just states the narrowing.
            row[slot] = static_cast<int16_t>(i + 1);
        }
    }
};

// Being constexpr, the table has to be finished by the compiler; if the filling could not end, the
// build would fail instead of the program hanging. There is also no start-up code, so FIND_OPCODE
// already works while static objects of other files are being initialised. It takes 8192 bytes for
// the keys and 2048 for the row numbers.
constexpr KeyIndex KEY_INDEX;

}  // namespace

// ROWS sits in the unnamed namespace and has no name outside this file; the reference gives access
// to the same array without a copy. Its type keeps the length OP_ZAHL, so a range loop or sizeof
// still sees the full array. The index starts at 0 while row numbers start at 1:
// FIND_OPCODE("MOVB") returns 231, and the row is OPCODE_ROWS[230]. A result of 0 must be sorted
// out before the subtraction, or the index would be -1.
const OpcodeRow (&OPCODE_ROWS)[OP_ZAHL] = ROWS;

// Expects the bare mnemonic in capitals, with no blanks in front; blanks behind it make no
// difference. "MOVB" and "MOVB    " both give 231, "movb" gives 0. Just eight characters count,
// which is why the table can hold .EXTERNA: the longer ".EXTERNAL" is found as row 333. An empty
// text becomes a key of eight blanks, which no row has, and gives 0.
int FIND_OPCODE(std::string_view st8) {
    uint64_t k;
    // The direct load takes exactly eight bytes, so it is used just where the view has that many.
    // A view need not be followed by a terminator or by any readable byte, so a shorter text has
    // to go through pack_key, which supplies the blanks.
    if (st8.size() >= 8) {
        // memcpy and not a cast of the pointer, because the text may start at any address and an
        // unaligned or wrongly typed read would be undefined. Compilers usually turn a copy of
        // this fixed size into one load.
        std::memcpy(&k, st8.data(), 8);
        // On a machine with another byte order the loaded integer would have the characters the
        // wrong way round and match no entry, so the key is packed again by value. The condition
        // is known at compile time, and on a little-endian target nothing of this line remains.
        if constexpr (std::endian::native != std::endian::little) k = pack_key(st8);
    } else {
        k = pack_key(st8);
    }
    // The loop has no end condition of its own: it leaves through the return below, at the latest
    // on the first empty slot, of which there are always some. Start and step have to match those
    // in the constructor of KeyIndex.
    for (std::size_t slot = hash_slot(k);; slot = (slot + 1) % HASH_SLOTS) {
        const int row = KEY_INDEX.row[slot];
        // One return serves both outcomes. At an empty slot row is 0, which is the answer for an
        // unknown mnemonic: had the key been entered, it would lie before this gap. Otherwise the
        // keys are equal and row is the number wanted. A slot with a different key is a collision,
        // and the walk goes on.
        if (row == 0 || KEY_INDEX.key[slot] == k) return row;
    }
}

// The position is the register's number in the instruction set, so the order must not change: the
// entries at 5 to 7 keep FP at 8, SP at 9 and MOD at 15. The name is used twice: in the rows
// above, PROC_REG is the operand kind brought in by the using enum, while here it is this array.
// An unqualified PROC_REG in a function added below would find both and be ambiguous; the same
// goes for MMU_REG.
const char* const PROC_REG[16] = {"UPSR", "DCR", "BPC", "DSR", "CAR", "", "", "",
                                  "FP", "SP", "SB", "USP", "CFG", "PSR", "INTBASE", "MOD"};

// Ordered by register number as well. The first nine entries keep the names in the upper part,
// from MCR at 9 to IVAR1 at 15, so a new name belongs at its own number and not at the end.
const char* const MMU_REG[16] = {"", "", "", "", "", "", "", "",
                                 "", "MCR", "MSR", "TEAR", "PTB0", "PTB1", "IVAR0", "IVAR1"};

// One-bit masks for eight registers in two bit orders. Entries 0..7 are 1 << i, entries 8..15 run
// backwards as 128 >> (i - 8). Register 2 has the mask 4 at index 2 and the mask 32 at index 10,
// so adding 8 to a register number selects the mirrored order. Each half contains every bit of a
// byte once, so the masks of different registers from the same half can be combined without
// overlapping.
const int32_t RMASK[16] = {1, 2, 4, 8, 16, 32, 64, 128, 128, 64, 32, 16, 8, 4, 2, 1};

}  // namespace velmot
