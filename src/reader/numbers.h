// Number literals: GET_ZAHL reads the token in ST as an integer constant,
// GET_FLOAT as a floating-point constant of IMME bytes; both substitute the
// value text of an .EQU constant first.
#pragma once

#include <cstdint>

namespace velmot {

void GET_ZAHL();
void GET_FLOAT();

int32_t SINGLE_INT(float d);
void DOUBLE_INT(double d, int32_t& ms, int32_t& ls);

}  // namespace velmot
