// Error and warning lines of the reading pass, packed-name output, and the
// stop of the run on a failed file operation.
#pragma once

#include <cstdint>
#include <string>

namespace velmot {

constexpr int32_t ILL_REG = 7;
constexpr int32_t SYNTAX = 12;

// Text of error number i, empty for a number that has none.
const char* ERROR_TEXT(int32_t i);

// Writes the error line of the first error and sets ERROR; later calls write nothing.
void SHOW_ERROR(int32_t i);

// Writes the four characters of one integer of a packed label name.
void OUT_INT(int32_t wert);

// " : Byte out-of-range " (size 1) or " : Word out-of-range " (size 2).
void SHOW_WARNING(int32_t size);

// Stops the run after a failed file operation with a message naming the file
// and the system's error; the exit status is the error number.
[[noreturn]] void IO_ERROR(const std::string& action, const std::string& file, int err);

}  // namespace velmot
