// The addressing-mode parser: general operands into operand descriptors.
#pragma once

namespace velmot {

void ADRESSE();    // destination operand
void ADRESSE_S();  // source operand
void GET_ADR();    // source, comma, destination
void NEXT();       // to the comma between two operands
void GET_REG();    // a plain register into bits 11..13 of OP_PATTERN

}  // namespace velmot
