// The opcode table (the assembler's vocabulary) and the small constant tables
// of register names, register-mask bits and powers of two.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmot {

struct OpcodeRow {
    const char* OPCODE;   // mnemonic, blank-filled to 8 characters
    int32_t OP_PATT;      // opcode bits with every operand field zero
    uint8_t OP_SIZE;      // opcode bytes, 0 for directives
    uint8_t OP_TYPUS;     // statement class
    uint8_t OP_IMM;       // immediate or data item size in bytes
};

// Row i of the table, 1 <= i <= OP_ZAHL (range checked).
const OpcodeRow& OPCODE_ROW(int i);

// The row whose mnemonic equals the 8-character key, 0 when none does.
int FIND_OPCODE(std::string_view st8);

// Dedicated CPU registers (LPR, SPR) and memory-management registers (LMR, SMR),
// 16 entries each; an empty name marks an unused number.
extern const char* const PROC_REG[16];
extern const char* const MMU_REG[16];

// Register-list mask bits: 0..7 register n in bit n, 8..15 register n in bit 7-n.
extern const int32_t RMASK[16];

}  // namespace velmot
