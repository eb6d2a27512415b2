// The class encoders of the instructions and their dispatch.
#pragma once

namespace velmot {

// Encodes the instruction of class TYPUS (0..33); reports error 25 otherwise.
void ENCODE_INSTRUCTION();

// Classes with general operands.
void ENCODE_ADD_CMP();     // 0
void ENCODE_ONE_GEN();     // 5
void ENCODE_QUICK();       // 7
void ENCODE_MEI_DEI();     // 12
void ENCODE_THREE_BYTE();  // 21
void ENCODE_SUB();         // 22
void ENCODE_TWO_BYTE();    // 23
void ENCODE_GEN1_3();      // 27
void ENCODE_SFSR();        // 28
void ENCODE_MOV();         // 29
void ENCODE_MUL_DIV();     // 33

// Branches, register lists and special formats.
void ENCODE_BRANCH();      // 1
void ENCODE_RETURN();      // 2
void ENCODE_SINGLE();      // 3
void ENCODE_REG_LIST();    // 4
void ENCODE_CXP();         // 6
void ENCODE_STRING();      // 9
void ENCODE_PROC_REG();    // 10
void ENCODE_SETCFG();      // 17
void ENCODE_MMU_REG();     // 26
void ENCODE_BR();          // 31
void ENCODE_CINV();        // 32

// Floating-point and multi-field formats.
void ENCODE_CHECK();       // 8
void ENCODE_MOVM_CMPM();   // 11
void ENCODE_INT_FLOAT();   // 13
void ENCODE_FLOAT_OP();    // 14, 24, 25
void ENCODE_FLOAT_INT();   // 15
void ENCODE_EXT_INS();     // 16
void ENCODE_TWO_READ();    // 18
void ENCODE_EXTS_INSS();   // 19
void ENCODE_CVTP();        // 20
void ENCODE_MOVF();        // 30

}  // namespace velmot
