#include "output/image_writers.h"

#include <ostream>

#include "diagnostics/diagnostics.h"
#include "image/code_image.h"
#include "output/image_stream.h"
#include "output/output_files.h"
#include "state/state.h"

namespace velmot {

// The image is larger than the ROM: the console line, and a warning for
// editors and logs at the start of the source.
void rom_too_small() {
    CONSOLE() << "Error : ROM File not large enough !\n";
    WRITE_DIAGNOSTIC(SourcePlace{}, "warning",
                     "ROM File not large enough: the image has " + std::to_string(G.INST_ADR[G.INSTRUC + 1]) +
                         " bytes, the ROM " + std::to_string(G.ROM_SIZE) + " bytes");
}

namespace {

void append_decimal_field(std::string& out, int32_t n, int width) {
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), ' ');
    out += digits;
}

}  // namespace

void WR_FILES() {
    const bool mif = G.OUTFORM == 0;
    const int32_t depth = G.ROM_SIZE / 4;
    std::string out;  // the word lines; a MIF's header is put in front once they are counted
    int32_t k = 0;
    uint32_t word = 0;
    int count = 0;
    auto write_word = [&](uint32_t w) {
        if (mif) {
            append_decimal_field(out, k, 6);
            out += " : ";
        }
        APPEND_HEX_WORD(out, w);
        if (mif) out += " ;";
        out += "\r\n";
        ++k;
    };
    // Four stream bytes make one word, the first byte its least significant.
    image_stream(0x00, [&](uint8_t b) {
        word |= static_cast<uint32_t>(b) << (8 * count);
        if (++count == 4) {
            write_word(word);
            word = 0;
            count = 0;
        }
    });
    if (count > 0) write_word(word);
    const int32_t words = k;
    // A MIF holds at least one word, and its DEPTH counts every word it
    // holds: the ROM's, or all of the image's when they are more (with -0 or
    // an image larger than the ROM), so that no address reaches DEPTH.
    const int32_t fill_to = mif && depth < 1 ? 1 : depth;
    while (k < fill_to) write_word(0);
    if (mif) {
        std::string header = "-- Program Source : ";
        header += G.MAIN_NAME.view();
        header += "\r\n\r\nWIDTH=32;\r\nDEPTH=" + std::to_string(k) +
                  ";\r\n\r\nADDRESS_RADIX=UNS;\r\nDATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n";
        out.insert(0, header);
        out += "END;\r\n";
    }
    WRITE_OUTPUT_FILE(G.MIF_FILE, out);
    if (words > depth) rom_too_small();
}

void WR_BIN() {
    std::string out;
    image_stream(0xFF, [&](uint8_t b) { out += static_cast<char>(b); });
    const int32_t end = G.INST_ADR[G.INSTRUC + 1];
    const bool too_large = end > G.ROM_SIZE;
    if (!too_large) out.append(static_cast<std::size_t>(G.ROM_SIZE - end), static_cast<char>(0xFF));
    WRITE_OUTPUT_FILE(G.MIF_FILE, out);
    if (too_large) rom_too_small();
}

void WR_IHEX() {
    std::string out;
    std::string record;
    uint32_t k = 0;          // address of the record being filled
    uint32_t upper = 0;      // upper 16 address bits in force
    uint8_t chksum = 0;
    int data_bytes = 0;
    auto start_record = [&]() {
        record = ":20";
        chksum = 32;
        const uint8_t hi = static_cast<uint8_t>(k >> 8), lo = static_cast<uint8_t>(k);
        APPEND_HEX_BYTE(record, hi);
        APPEND_HEX_BYTE(record, lo);
        chksum = static_cast<uint8_t>(chksum + hi + lo);
        record += "00";
        data_bytes = 0;
    };
    auto iausgabe = [&](uint8_t b) {
        APPEND_HEX_BYTE(record, b);
        chksum = static_cast<uint8_t>(chksum + b);
        if (++data_bytes == 32) {
            APPEND_HEX_BYTE(record, static_cast<uint8_t>(0u - chksum));
            if ((k >> 16) != upper) {
                // An image beyond 64 kbytes: an extended linear address record.
                upper = k >> 16;
                const uint8_t hi = static_cast<uint8_t>(upper >> 8), lo = static_cast<uint8_t>(upper);
                out += ":02000004";
                APPEND_HEX_BYTE(out, hi);
                APPEND_HEX_BYTE(out, lo);
                APPEND_HEX_BYTE(out, static_cast<uint8_t>(0u - (2u + 4u + hi + lo)));
                out += "\r\n";
            }
            out += record;
            out += "\r\n";
            k += 32;
            start_record();
        }
    };
    start_record();
    image_stream(0xFF, iausgabe);
    while (data_bytes > 0) iausgabe(0xFF);
    if (G.ROM_SIZE > 0)
        while (k < static_cast<uint32_t>(G.ROM_SIZE)) iausgabe(0xFF);
    out += ":00000001FF\r\n";
    WRITE_OUTPUT_FILE(G.MIF_FILE, out);
    if (G.ROM_SIZE > 0 && k > static_cast<uint32_t>(G.ROM_SIZE)) rom_too_small();
}

}  // namespace velmot
