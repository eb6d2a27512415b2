#include "output/srec_coe.h"

#include <cstdint>
#include <ostream>
#include <string>

#include "image/code_image.h"
#include "output/image_stream.h"
#include "output/output_files.h"
#include "state/state.h"

namespace velmot {

namespace {

constexpr std::size_t SREC_DATA_BYTES = 32;  // data bytes of a full S-record

// Appends one S-record: "S", the type digit, the byte count (address, data
// and checksum), the address of addr_bytes bytes, most significant first,
// the data and the checksum, the ones' complement of the low byte of the sum
// of every byte from the count on.
void append_srecord(std::string& out, char type, uint32_t address, int addr_bytes, const char* data,
                    std::size_t len) {
    const uint8_t count = static_cast<uint8_t>(addr_bytes + len + 1);
    uint8_t sum = count;
    out += 'S';
    out += type;
    APPEND_HEX_BYTE(out, count);
    for (int k = addr_bytes - 1; k >= 0; --k) {
        const uint8_t b = static_cast<uint8_t>(address >> (8 * k));
        APPEND_HEX_BYTE(out, b);
        sum = static_cast<uint8_t>(sum + b);
    }
    for (std::size_t k = 0; k < len; ++k) {
        const uint8_t b = static_cast<uint8_t>(data[k]);
        APPEND_HEX_BYTE(out, b);
        sum = static_cast<uint8_t>(sum + b);
    }
    APPEND_HEX_BYTE(out, static_cast<uint8_t>(~sum));
    out += "\r\n";
}

}  // namespace

void WR_SREC() {
    std::string bytes;
    image_stream(0xFF, [&](uint8_t b) { bytes += static_cast<char>(b); });
    const std::size_t end = bytes.size();
    const std::size_t rom = static_cast<std::size_t>(G.ROM_SIZE);
    const bool too_large = rom > 0 && end > rom;
    if (end < rom) bytes.append(rom - end, static_cast<char>(0xFF));

    int addr_bytes = 4;
    char data_type = '3', end_type = '7';
    if (bytes.size() <= 0x10000) {
        addr_bytes = 2, data_type = '1', end_type = '9';
    } else if (bytes.size() <= 0x1000000) {
        addr_bytes = 3, data_type = '2', end_type = '8';
    }
    std::string out;
    const std::string_view name = G.MAIN_NAME.view();
    append_srecord(out, '0', 0, 2, name.data(), name.size());
    for (std::size_t at = 0; at < bytes.size(); at += SREC_DATA_BYTES) {
        const std::size_t len = bytes.size() - at < SREC_DATA_BYTES ? bytes.size() - at : SREC_DATA_BYTES;
        append_srecord(out, data_type, static_cast<uint32_t>(at), addr_bytes, bytes.data() + at, len);
    }
    append_srecord(out, end_type, 0, addr_bytes, nullptr, 0);
    WRITE_OUTPUT_FILE(G.MIF_FILE, out);
    if (too_large) rom_too_small();
}

void WR_COE() {
    std::string words;  // the entries, eight digits each
    uint32_t word = 0;
    int count = 0;
    image_stream(0x00, [&](uint8_t b) {
        word |= static_cast<uint32_t>(b) << (8 * count);
        if (++count == 4) {
            APPEND_HEX_WORD(words, word);
            word = 0;
            count = 0;
        }
    });
    if (count > 0) APPEND_HEX_WORD(words, word);
    const std::size_t image_words = words.size() / 8;
    const std::size_t depth = static_cast<std::size_t>(G.ROM_SIZE / 4);
    std::size_t n = image_words;
    for (; n < depth || n == 0; ++n) words += "00000000";
    std::string out = "memory_initialization_radix=16;\r\nmemory_initialization_vector=\r\n";
    for (std::size_t i = 0; i < n; ++i) {
        out.append(words, 8 * i, 8);
        out += i + 1 < n ? ",\r\n" : ";\r\n";
    }
    WRITE_OUTPUT_FILE(G.MIF_FILE, out);
    if (depth > 0 && image_words > depth) rom_too_small();
}

}  // namespace velmot
