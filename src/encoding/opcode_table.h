// The opcode table (the assembler's vocabulary) and the small constant tables
// of register names, register-mask bits and powers of two.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/operand_kinds.h"
#include "state/state.h"

namespace velmot {

// The statement class of a row: 0..33 select an instruction encoder, 40..53
// a directive handler.
enum StatementClass : uint8_t {
    CL_ADD_CMP = 0,       // ADDi, CMPi
    CL_BRANCH = 1,        // Bcond, BSR
    CL_RETURN = 2,        // RET, RETT, RXP
    CL_SINGLE_BYTE = 3,   // one opcode byte: NOP, WAIT, ...
    CL_REG_LIST = 4,      // SAVE, RESTORE, ENTER, EXIT
    CL_GEN_11 = 5,        // one general operand in bits 11-15
    CL_CXP = 6,           // CXP
    CL_QUICK = 7,         // ACBi, MOVQi, CMPQi, ADDQi
    CL_CHECK = 8,         // CHECKi
    CL_STRING = 9,        // MOVSi, CMPSi, SKPSi with options
    CL_PROC_REG = 10,     // LPRi, SPRi
    CL_MOVM_CMPM = 11,    // MOVMi, CMPMi
    CL_MEI_DEI = 12,      // MEIi, DEIi
    CL_INT_FLOAT = 13,    // MOVif
    CL_FLOAT_OP = 14,     // two floating-point operands
    CL_FLOAT_INT = 15,    // FLOORfi, TRUNCfi, ROUNDfi
    CL_EXT_INS = 16,      // EXTi, INSi
    CL_SETCFG = 17,       // SETCFG
    CL_TWO_READ = 18,     // CMPf, DOTf, POLYf, INDEXi
    CL_EXTS_INSS = 19,    // EXTSi, INSSi
    CL_CVTP = 20,         // CVTP
    CL_THREE_BYTE = 21,   // three-byte integer two-operand
    CL_SUB = 22,          // SUBi
    CL_TWO_BYTE = 23,     // ADDCi, ANDi, ORi, ..., ADDR
    CL_MOVFL = 24,        // MOVFL
    CL_MOVLF = 25,        // MOVLF
    CL_MMU_REG = 26,      // LMR, SMR
    CL_GEN_19 = 27,       // one general operand in bits 19-23
    CL_SFSR = 28,         // SFSR
    CL_MOV = 29,          // MOVi
    CL_MOVF = 30,         // MOVF, MOVL
    CL_BR = 31,           // BR
    CL_CINV = 32,         // CINV
    CL_MUL_DIV = 33,      // MULi, DIVi

    DIR_INCLUDE = 40,     // .INCLUDE
    DIR_EXTERNA = 41,     // .EXTERNA
    DIR_TITLE = 42,       // .TITLE, .MODULE
    DIR_PROGRAM = 43,     // .PROGRAM
    DIR_ALIGN = 44,       // .ALIGN
    DIR_DATA = 45,        // .BYTE, .WORD, .DOUBLE, .QUAD
    DIR_FLOAT_DATA = 46,  // .FLOAT, .LONG
    DIR_OPT_ON = 47,      // .OPT_ON
    DIR_DEBUG = 48,       // .DEBUG
    DIR_OPT_OFF = 49,     // .OPT_OFF
    DIR_ASCII = 50,       // .ASCII
    DIR_GLOBL = 51,       // .GLOBL
    DIR_LCOMM = 52,       // .LCOMM
    DIR_IGNORED_LINE = 53,// #NO_APP, .TEXT, .TYPE, .SIZE
    NOT_IN_TABLE = 54,    // a token that is not in the table

    // Directives that the opcode table does not hold (see the directive table).
    DIR_IF = 60,          // .IF expr
    DIR_IFDEF = 61,       // .IFDEF name
    DIR_IFNDEF = 62,      // .IFNDEF name
    DIR_ELSE = 63,        // .ELSE
    DIR_ENDIF = 64,       // .ENDIF
    DIR_SPACE = 65,       // .SPACE, .BLKB, .BLKW, .BLKD
    DIR_MACRO = 66,       // .MACRO name params
    DIR_ENDM = 67,        // .ENDM
    DIR_EXITM = 68,       // .EXITM
    DIR_REPT = 69,        // .REPT count
    DIR_ENDR = 70,        // .ENDR
};

struct OpcodeRow {
    const char* OPCODE;   // mnemonic, blank-filled to 8 characters
    int32_t OP_PATT;      // opcode bits with every operand field zero
    uint8_t OP_SIZE;      // opcode bytes, 0 for directives
    StatementClass OP_TYPUS;  // statement class
    uint8_t OP_IMM;       // immediate or data item size in bytes
    OperandKind OP_KINDS[MAX_OPERANDS];  // what each operand may be, in the order written (NONE after the last)
};

// The rows of the table, row 1 first.
extern const OpcodeRow (&OPCODE_ROWS)[OP_ZAHL];

// Row i of the table, 1 <= i <= OP_ZAHL (range checked).
inline const OpcodeRow& OPCODE_ROW(int i) {
    CHECK_RANGE("OPCODE", i, 1, OP_ZAHL);
    return OPCODE_ROWS[i - 1];
}

// Rows that an encoder tells apart by their opcode bits.
inline bool IS_CMP(int32_t pattern) { return (pattern & 0x3C) == 0x04; }       // CMPi among ADDi, CMPi
inline bool IS_MOVQ(int32_t pattern) { return (pattern & 0x7C) == 0x5C; }      // MOVQi among the quick rows
inline bool IS_ACB(int32_t pattern) { return (pattern & 0x7C) == 0x4C; }       // ACBi among the quick rows
inline bool IS_MUL(int32_t pattern) { return (pattern & 0x3C00) == 0x2000; }   // MULi among MULi, DIVi
inline bool IS_FLOAT_FORMAT(int32_t pattern) { return (pattern & 0xBF) == 0xBE; }  // first byte BE or FE
inline bool IS_REVERSED_MASK(int32_t pattern) { return (pattern & 0x10) != 0; }    // RESTORE, EXIT
constexpr int32_t ENTER_PATTERN = 0x82;

// The row whose mnemonic equals the 8-character key, 0 when none does.
int FIND_OPCODE(std::string_view st8);

// Dedicated CPU registers (LPR, SPR) and memory-management registers (LMR, SMR),
// 16 entries each; an empty name marks an unused number.
extern const char* const PROC_REG[16];
extern const char* const MMU_REG[16];

// Register-list mask bits: 0..7 register n in bit n, 8..15 register n in bit 7-n.
extern const int32_t RMASK[16];

}  // namespace velmot
