// The image as a C header: one array of its bytes and its size, for a
// program (an emulator, a loader) that compiles the ROM in.
#pragma once

#include <string>

#include "output/formats.h"

namespace velmot {

// The array's name for a header file name: the file's base name without
// folders and extension, every run of characters other than letters and
// digits one "_", none at either end; "image" when nothing is left, "rom_"
// before a leading digit, "_rom" after a keyword of C or C++.
std::string C_ARRAY_NAME(const std::string& file);

// Writes the header, lines ended by CR LF:
//   #ifndef NAME_H (the name in capitals) / #define NAME_H
//   const unsigned char NAME[] = {
//       0x12, 0x34, ... sixteen bytes a line ...
//   };
//   const unsigned int NAME_size = N;
//   #endif
// The bytes are the binary image's (gaps and the fill up to the ROM size FF,
// or the byte of -fill). An empty image (size 0) has one byte in its array,
// the fill byte, as C has no empty arrays, and NAME_size 0.
void WR_C_ARRAY(const ImageJob& job);

}  // namespace velmot
