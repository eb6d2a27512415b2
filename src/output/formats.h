// The image formats, one row each: the option that chooses it, its default
// file name, its writer, its filler byte, whether it is a text or a binary
// file and whether it has a word width of its own (-w8, -w16, -w32). The
// command line, --help, the collision check of the outputs and the run's
// output step all read this table; a new format is one row (its OUTFORM
// value named in state/state.h) and one writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "state/state.h"

namespace velmot {

// One image file to write: its name, the ROM size in bytes it is filled up
// to (0: no size, the image alone), the byte for the unused ROM space and
// the alignment gaps, the word width in bits, and its bytes: the image
// stream of the statement records, or, for a byte lane, `length` bytes at
// `bytes` (own_bytes).
struct ImageJob {
    std::string name;
    int32_t rom_size = 0;
    uint8_t fill = 0;
    int32_t width = 32;
    bool own_bytes = false;
    const uint8_t* bytes = nullptr;
    std::size_t length = 0;
};

struct ImageFormat {
    ImageFormatId id;
    const char* option;        // chooses the format on the command line
    const char* default_name;  // the image file name when none is given
    void (*write)(const ImageJob&);
    uint8_t fill;              // filler byte of unused ROM space and gaps (without -fill)
    bool text;                 // a text file (lines ended by CR LF), else binary
    bool word_widths;          // -w8 and -w16 set its word
    const char* what;          // what it is, for --help
    bool in_usage;             // the usage text names it already
};

// Every format, in the order of their OUTFORM values.
extern const ImageFormat FORMATS[FORMAT_COUNT];

// The row of an OUTFORM value (range checked).
const ImageFormat& FORMAT(int32_t id);

// The word widths of -w8, -w16 and -w32 (the default).
inline bool IS_WORD_WIDTH(int32_t bits) { return bits == 8 || bits == 16 || bits == 32; }

// The lane counts of -lanes.
inline bool IS_LANE_COUNT(int32_t n) { return n == 2 || n == 4; }

// The name of byte lane k of an image: "_k" before the extension of the
// image's name (code.bin: code_0.bin; rom: rom_0). A dot that begins the
// file's name starts no extension.
std::string LANE_NAME(const std::string& image, int32_t k);

// The image files a run writes: the image name (MIF_FILE), or with -lanes
// one name for each lane.
std::vector<std::string> IMAGE_FILE_NAMES(const std::string& image, int32_t lanes);

// Writes the image file, or one file for each byte lane, in the format
// OUTFORM with the settings of the run (ROM_SIZE, FILL_BYTE, WORD_WIDTH, LANES).
void WRITE_IMAGE();

}  // namespace velmot
