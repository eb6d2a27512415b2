// What each operand of an instruction may be. Every row of the opcode table
// lists the kinds of its operands in the order they are written; the
// operand reader takes from the kind how to read a general operand (the
// register letter, whether a number is an immediate or a label name), and
// CHECK_OPERANDS tests what was read against it before the first byte of
// the instruction is written.
#pragma once

#include <cstdint>

namespace velmot {

// The properties of a general operand's kind, as bits of the kind itself.
namespace kind_bit {
constexpr uint8_t FLOAT_REGISTER = 0x01;  // registers are F0..F7 (else R0..R7)
constexpr uint8_t SOURCE_READER = 0x02;   // a number is an immediate (else, unless COMPARED_READER, a label name)
constexpr uint8_t COMPARED_READER = 0x04; // the destination reader takes a number as an immediate
constexpr uint8_t FLOAT_NUMBER = 0x08;    // an immediate is a floating-point number
constexpr uint8_t IMMEDIATE_OK = 0x10;    // an immediate is accepted
constexpr uint8_t EVEN_REGISTER = 0x20;   // R1, R3, R5, R7 are refused
constexpr uint8_t GENERAL = 0x40;         // a general operand (the others have bit 7 set)
}  // namespace kind_bit

enum class OperandKind : uint8_t {
    NONE = 0,  // no further operand

    // General operands (the gen fields of the instruction formats).
    // read: Rn, memory, or an immediate of the row's size
    VALUE = kind_bit::GENERAL | kind_bit::SOURCE_READER | kind_bit::IMMEDIATE_OK,
    // read, floating point: Fn, memory, or a floating-point immediate
    VALUE_F = kind_bit::GENERAL | kind_bit::FLOAT_REGISTER | kind_bit::SOURCE_READER | kind_bit::FLOAT_NUMBER |
              kind_bit::IMMEDIATE_OK,
    // read as a value, but no immediate is accepted: addresses (ADDR, JUMP),
    // and the operands of rows without an immediate size (Scond, SPR, SMR,
    // FFS, EXT, MOVM, ...)
    NO_IMMEDIATE = kind_bit::GENERAL | kind_bit::SOURCE_READER,
    // the second operand of CMPi: read in the destination's place, an
    // immediate accepted
    COMPARED = kind_bit::GENERAL | kind_bit::COMPARED_READER | kind_bit::IMMEDIATE_OK,
    // written (or a place in memory, as the bounds of CHECK): Rn or memory;
    // a number there is the name of a label
    LOCATION = kind_bit::GENERAL,
    LOCATION_F = kind_bit::GENERAL | kind_bit::FLOAT_REGISTER,  // as LOCATION with Fn for the registers
    // as LOCATION, but no odd register: MEI and DEI write a register pair
    EVEN_LOCATION = kind_bit::GENERAL | kind_bit::EVEN_REGISTER,

    // Other operands.
    REGISTER = 0x80,  // R0..R7 in the register field
    QUICK,            // a constant -8..7 in the opcode (MOVQ, ADDQ, CMPQ, ACB)
    LENGTH,           // a bit-field length 1..32 (EXT, INS, EXTS, INSS)
    OFFSET,           // a bit offset 0..7 (EXTS, INSS)
    COUNT,            // the number of elements of MOVM, CMPM: a block of 1 to 16 bytes
    CONSTANT,         // a constant written as a displacement (RET, RETT, RXP, the frame of ENTER)
    LABEL,            // the target of a branch
    REG_LIST,         // [R0,R1,...] (SAVE, RESTORE, ENTER, EXIT)
    PROC_REG,         // a dedicated register name (LPR, SPR)
    MMU_REG,          // a memory-management register name (LMR, SMR)
    OPTIONS,          // [B,W,U] of the string instructions, [I,F,M,C] of SETCFG
    ROUTINE,          // an external routine (CXP)
};

constexpr int MAX_OPERANDS = 4;

// Whether a general operand's kind has one of the properties above (never
// for the other kinds, whose bit 7 is set).
constexpr bool HAS(OperandKind k, uint8_t bit) { return (static_cast<uint8_t>(k) & (bit | 0x80)) == bit; }

// Whether a kind is that of a general operand.
constexpr bool IS_GENERAL(OperandKind k) { return HAS(k, kind_bit::GENERAL); }

// The fault of a general operand of kind k read with addressing mode mode:
// 17 (" Immediate not allowed") for an immediate its kind takes none of, 7
// (" Illegal register") for an odd register where it takes none, else 0.
constexpr int KIND_FAULT(OperandKind k, int32_t mode) {
    if (mode == 20) return HAS(k, kind_bit::IMMEDIATE_OK) ? 0 : 17;
    if (mode >= 0 && mode <= 7 && (mode & 1) != 0 && HAS(k, kind_bit::EVEN_REGISTER)) return 7;
    return 0;
}

}  // namespace velmot
