#include "output/srec_coe.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "output/hex_text.h"
#include "output/image_stream.h"
#include "output/output_files.h"
#include "state/state.h"

namespace velmot {

namespace {

constexpr std::size_t SREC_DATA_BYTES = 32;  // data bytes of a full S-record

// Writes one S-record at o and returns the pointer behind it: "S", the type
// digit, the byte count (address, data and checksum), the address of
// addr_bytes bytes, most significant first, the data and the checksum, the
// ones' complement of the low byte of the sum of every byte from the count
// on. At most 4 + 2 * (4 + len + 1) + 2 characters.
char* put_srecord(char* o, char type, uint32_t address, int addr_bytes, const uint8_t* data, std::size_t len) {
    const uint8_t count = static_cast<uint8_t>(addr_bytes + len + 1);
    uint32_t sum = count;
    *o++ = 'S';
    *o++ = type;
    o = PUT_HEX_BYTE(o, count);
    for (int k = addr_bytes - 1; k >= 0; --k) {
        const uint8_t b = static_cast<uint8_t>(address >> (8 * k));
        o = PUT_HEX_BYTE(o, b);
        sum += b;
    }
    o = PUT_HEX_BYTES_SUM(o, data, len, sum);
    o = PUT_HEX_BYTE(o, static_cast<uint8_t>(~sum));
    return PUT_LITERAL(o, "\r\n");
}

}  // namespace

void WR_SREC(const ImageJob& job) {
    const std::size_t end = STREAM_LENGTH(job);
    const std::size_t rom = static_cast<std::size_t>(job.rom_size);
    const bool too_large = rom > 0 && end > rom;
    const std::size_t total = end < rom ? rom : end;  // the image and its filler up to the ROM size

    int addr_bytes = 4;
    char data_type = '3', end_type = '7';
    if (total <= 0x10000) {
        addr_bytes = 2, data_type = '1', end_type = '9';
    } else if (total <= 0x1000000) {
        addr_bytes = 3, data_type = '2', end_type = '8';
    }
    OutputFile file(job.name);
    char* p = file.start();
    const std::string_view name = G.MAIN_NAME.view();
    p = file.room(p, 4 + 2 * (2 + name.size() + 1) + 2);
    p = put_srecord(p, '0', 0, 2, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    uint32_t at = 0;
    auto records = [&](const uint8_t* b, std::size_t n) {
        constexpr std::size_t RECORD_MAX = 4 + 2 * (4 + SREC_DATA_BYTES + 1) + 2;
        p = file.room(p, n / SREC_DATA_BYTES * RECORD_MAX);
        for (std::size_t k = 0; k < n; k += SREC_DATA_BYTES, at += SREC_DATA_BYTES)
            p = put_srecord(p, data_type, at, addr_bytes, b + k, SREC_DATA_BYTES);
    };
    StreamBlocks<SREC_DATA_BYTES, decltype(records)> blocks(records);
    STREAM_TO(job, blocks);
    if (end < rom) blocks.fill(job.fill, rom - end);
    if (const std::size_t rest = blocks.finish(); rest > 0) {
        p = file.room(p);
        p = put_srecord(p, data_type, at, addr_bytes, blocks.rest(), rest);
    }
    p = file.room(p);
    p = put_srecord(p, end_type, 0, addr_bytes, nullptr, 0);
    file.finish(p);
    if (too_large) rom_too_small();
}

void WR_COE(const ImageJob& job) {
    OutputFile file(job.name);
    char* p = file.start();
    static constexpr char HEADER[] = "memory_initialization_radix=16;\r\nmemory_initialization_vector=\r\n";
    p = file.put(p, HEADER, sizeof HEADER - 1);
    // The entries, eight digits each, separated by "," and a line end, the
    // last one followed by ";".
    std::size_t n = 0;
    auto entry = [&](uint32_t w) {
        if (n++ > 0) {
            p = PUT_LITERAL(p, ",\r\n");
        }
        p = PUT_HEX_WORD(p, w);
    };
    auto words = [&](const uint8_t* b, std::size_t len) {
        p = file.room(p, len / 4 * 11);
        std::size_t k = 0;
        if (n == 0 && len > 0) {
            entry(LOAD_LE32(b));
            k = 4;
        }
        // Two entries at once, each behind its separator.
        for (; k + 8 <= len; k += 8) {
            char d[16];
            HEX_WORDS_2(d, b + k);
            std::memcpy(p, ",\r\n", 3);
            std::memcpy(p + 3, d, 8);
            std::memcpy(p + 11, ",\r\n", 3);
            std::memcpy(p + 14, d + 8, 8);
            p += 22;
            n += 2;
        }
        for (; k < len; k += 4) entry(LOAD_LE32(b + k));
    };
    STREAM_WORDS(job, words);
    const std::size_t image_words = n;
    const std::size_t depth = static_cast<std::size_t>(job.rom_size / 4);
    const uint32_t filler = job.fill * 0x01010101u;
    while (n < depth || n == 0) {
        p = file.room(p);
        entry(filler);
    }
    p = file.put(p, ";\r\n");
    file.finish(p);
    if (depth > 0 && image_words > depth) rom_too_small();
}

}  // namespace velmot
