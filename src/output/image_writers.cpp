#include "output/image_writers.h"

#include <bit>
#include <cstring>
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

// Speed: the writers below produce the same text as formatting the image
// stream byte by byte into a growing string, but
//  - take a record's bytes as one block of MEM_AR, its range checked once
//    (a fault names the index where the byte-by-byte loop would stop),
//  - size the output first and fill it through a pointer, so it is
//    allocated once and never copied, in the memory the source text was
//    read into (TAKE_SPARE_TEXT: no new pages),
//  - write two hex digits per table lookup.

// Two hex digits (capitals) of every byte value.
struct HexPairs {
    char digits[256][2];
    constexpr HexPairs() : digits() {
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = HEX_DIGITS[b >> 4];
            digits[b][1] = HEX_DIGITS[b & 15];
        }
    }
    static constexpr char HEX_DIGITS[17] = "0123456789ABCDEF";
};
constexpr HexPairs HEX_PAIRS;

inline char* put_hex_byte(char* o, uint8_t b) {
    o[0] = HEX_PAIRS.digits[b][0];
    o[1] = HEX_PAIRS.digits[b][1];
    return o + 2;
}

// Eight digits, the most significant first (as APPEND_HEX_WORD).
inline char* put_hex_word(char* o, uint32_t w) {
    o = put_hex_byte(o, static_cast<uint8_t>(w >> 24));
    o = put_hex_byte(o, static_cast<uint8_t>(w >> 16));
    o = put_hex_byte(o, static_cast<uint8_t>(w >> 8));
    return put_hex_byte(o, static_cast<uint8_t>(w));
}

inline char* put_text(char* o, const char* s, std::size_t n) {
    std::memcpy(o, s, n);
    return o + n;
}

// The image stream (see image_stream.h), record by record: bytes(p, n) gets
// the n bytes of a record, fill(n) the n filler bytes up to the next one.
// The records' entries of INST_MEM, INST_LENG and INST_ADR are checked as
// one range each before the loop, a record's bytes as one range of MEM_AR.
template <typename Bytes, typename Fill>
void for_each_run(Bytes&& bytes, Fill&& fill) {
    const int32_t records = G.INSTRUC;
    if (records < 1) return;
    const int32_t* const mem = G.INST_MEM.range(1, records);  // mem[i - 1] is INST_MEM[i]
    const int32_t* const leng = G.INST_LENG.range(1, records);
    const int32_t* const adr = G.INST_ADR.range(1, records + 1L);
    for (int32_t i = 0; i < records; ++i) {
        const int32_t first = mem[i];
        const int32_t len = leng[i];
        if (len > 0) bytes(G.MEM_AR.range(first, first + len - 1), static_cast<std::size_t>(len));
        const int32_t gap = adr[i + 1] - adr[i] - len;
        if (gap > 0) fill(static_cast<std::size_t>(gap));
    }
}

// Number of bytes in the image stream.
std::size_t stream_length() {
    std::size_t n = 0;
    for_each_run([&n](const uint8_t*, std::size_t len) { n += len; }, [&n](std::size_t gap) { n += gap; });
    return n;
}

std::size_t decimal_digits(uint32_t n) {
    std::size_t d = 1;
    while (n >= 10) n /= 10, ++d;
    return d;
}

// The number (not negative) right-aligned in a field of width characters,
// wider when it has more digits, as append_decimal_field did.
char* put_decimal_field(char* o, uint32_t n, std::size_t width) {
    const std::size_t len = decimal_digits(n);
    if (len < width) {
        std::memset(o, ' ', width - len);
        o += width - len;
    }
    for (char* d = o + len; d != o; n /= 10) *--d = static_cast<char>('0' + n % 10);
    return o + len;
}

}  // namespace

void WR_FILES() {
    const bool mif = G.OUTFORM == 0;
    const int32_t depth = G.ROM_SIZE / 4;
    // Four stream bytes make one word, the first byte its least significant;
    // a last word is filled with zeros.
    const std::size_t stream = stream_length();
    const int32_t words = static_cast<int32_t>((stream + 3) / 4);
    // A MIF holds at least one word, and its DEPTH counts every word it
    // holds: the ROM's, or all of the image's when they are more (with -0 or
    // an image larger than the ROM), so that no address reaches DEPTH.
    const int32_t fill_to = mif && depth < 1 ? 1 : depth;
    const int32_t lines = words > fill_to ? words : fill_to;

    std::string header;
    if (mif) {
        header = "-- Program Source : ";
        header += G.MAIN_NAME.view();
        header += "\r\n\r\nWIDTH=32;\r\nDEPTH=" + std::to_string(lines) +
                  ";\r\n\r\nADDRESS_RADIX=UNS;\r\nDATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n";
    }
    static constexpr char END[] = "END;\r\n";
    // A word line: "  NNNN : XXXXXXXX ;" in a MIF, "XXXXXXXX" in hex text.
    std::size_t size = header.size() + (mif ? sizeof END - 1 : 0);
    if (mif) {
        for (uint32_t k = 0; k < static_cast<uint32_t>(lines); ++k) {
            const std::size_t d = decimal_digits(k);
            size += (d < 6 ? 6 : d) + 15;
        }
    } else {
        size += 10 * static_cast<std::size_t>(lines);
    }
    std::string out = TAKE_SPARE_TEXT();
    out.resize(size);
    char* o = put_text(out.data(), header.data(), header.size());

    int32_t k = 0;
    auto write_word = [&](uint32_t w) {
        if (mif) {
            o = put_decimal_field(o, static_cast<uint32_t>(k), 6);
            o = put_text(o, " : ", 3);
        }
        o = put_hex_word(o, w);
        if (mif) o = put_text(o, " ;", 2);
        o = put_text(o, "\r\n", 2);
        ++k;
    };
    // The stream is gathered in a small buffer, a block of words written
    // from it when it is full; short records are copied with two
    // fixed-size moves that read only the record's bytes.
    constexpr std::size_t STAGE = 4096;
    uint8_t stage[STAGE + 16];
    std::size_t staged = 0;
    auto flush = [&](std::size_t whole) {
        for (std::size_t at = 0; at < whole; at += 4) {
            uint32_t w;
            std::memcpy(&w, stage + at, 4);
            if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap32(w);
            write_word(w);
        }
        std::memmove(stage, stage + whole, staged - whole);
        staged -= whole;
    };
    auto stage_bytes = [&](const uint8_t* p, std::size_t n) {
        if (n <= 16 && staged + n <= STAGE) {
            COPY_SHORT(stage + staged, p, n);
            staged += n;
            return;
        }
        while (n > 0) {
            const std::size_t take = n < STAGE - staged ? n : STAGE - staged;
            std::memcpy(stage + staged, p, take);
            staged += take;
            p += take;
            n -= take;
            if (staged == STAGE) flush(STAGE);
        }
    };
    auto stage_fill = [&](std::size_t n) {
        while (n > 0) {
            const std::size_t take = n < STAGE - staged ? n : STAGE - staged;
            std::memset(stage + staged, 0x00, take);
            staged += take;
            n -= take;
            if (staged == STAGE) flush(STAGE);
        }
    };
    for_each_run(stage_bytes, stage_fill);
    if (staged % 4 != 0) {
        // The last word, its missing bytes zero.
        std::memset(stage + staged, 0, 4 - staged % 4);
        staged += 4 - staged % 4;
    }
    flush(staged);
    while (k < fill_to) write_word(0);
    if (mif) o = put_text(o, END, sizeof END - 1);
    out.resize(static_cast<std::size_t>(o - out.data()));  // the exact size: no change
    WRITE_OUTPUT_FILE(G.MIF_FILE, out);
    KEEP_SPARE_TEXT(std::move(out));
    if (words > depth) rom_too_small();
}

void WR_BIN() {
    const std::size_t stream = stream_length();
    const int32_t end = G.INST_ADR[G.INSTRUC + 1];
    const bool too_large = end > G.ROM_SIZE;
    const std::size_t filler = too_large ? 0 : static_cast<std::size_t>(G.ROM_SIZE - end);
    std::string out = TAKE_SPARE_TEXT();
    out.resize(stream + filler, static_cast<char>(0xFF));
    char* o = out.data();
    for_each_run([&o](const uint8_t* p, std::size_t n) { o = put_text(o, reinterpret_cast<const char*>(p), n); },
                 [&o](std::size_t n) { o += n; });  // the filler is there already
    WRITE_OUTPUT_FILE(G.MIF_FILE, out);
    KEEP_SPARE_TEXT(std::move(out));
    if (too_large) rom_too_small();
}

void WR_IHEX() {
    std::string out = TAKE_SPARE_TEXT();
    // A data record holds 32 bytes: ":20", the address, "00", 64 digits, the
    // checksum and the line end.
    constexpr std::size_t RECORD = 1 + 2 + 4 + 2 + 64 + 2 + 2;
    const std::size_t stream = stream_length();
    const std::size_t bytes = G.ROM_SIZE > 0 && static_cast<std::size_t>(G.ROM_SIZE) > stream
                                  ? static_cast<std::size_t>(G.ROM_SIZE)
                                  : stream;
    const std::size_t records = (bytes + 31) / 32;
    out.reserve(records * RECORD + (records / 2048 + 1) * 17 + 13);

    char record[RECORD];
    char* r = record;
    uint32_t k = 0;          // address of the record being filled
    uint32_t upper = 0;      // upper 16 address bits in force
    uint8_t chksum = 0;
    int data_bytes = 0;
    auto start_record = [&]() {
        r = put_text(record, ":20", 3);
        chksum = 32;
        const uint8_t hi = static_cast<uint8_t>(k >> 8), lo = static_cast<uint8_t>(k);
        r = put_hex_byte(r, hi);
        r = put_hex_byte(r, lo);
        chksum = static_cast<uint8_t>(chksum + hi + lo);
        r = put_text(r, "00", 2);
        data_bytes = 0;
    };
    auto iausgabe = [&](uint8_t b) {
        r = put_hex_byte(r, b);
        chksum = static_cast<uint8_t>(chksum + b);
        if (++data_bytes == 32) {
            r = put_hex_byte(r, static_cast<uint8_t>(0u - chksum));
            if ((k >> 16) != upper) {
                // An image beyond 64 kbytes: an extended linear address record.
                upper = k >> 16;
                const uint8_t hi = static_cast<uint8_t>(upper >> 8), lo = static_cast<uint8_t>(upper);
                char ext[17];
                char* e = put_text(ext, ":02000004", 9);
                e = put_hex_byte(e, hi);
                e = put_hex_byte(e, lo);
                e = put_hex_byte(e, static_cast<uint8_t>(0u - (2u + 4u + hi + lo)));
                e = put_text(e, "\r\n", 2);
                out.append(ext, static_cast<std::size_t>(e - ext));
            }
            r = put_text(r, "\r\n", 2);
            out.append(record, static_cast<std::size_t>(r - record));
            k += 32;
            start_record();
        }
    };
    start_record();
    for_each_run(
        [&](const uint8_t* p, std::size_t n) {
            for (std::size_t at = 0; at < n; ++at) iausgabe(p[at]);
        },
        [&](std::size_t n) {
            while (n-- > 0) iausgabe(0xFF);
        });
    while (data_bytes > 0) iausgabe(0xFF);
    if (G.ROM_SIZE > 0)
        while (k < static_cast<uint32_t>(G.ROM_SIZE)) iausgabe(0xFF);
    out += ":00000001FF\r\n";
    WRITE_OUTPUT_FILE(G.MIF_FILE, out);
    KEEP_SPARE_TEXT(std::move(out));
    if (G.ROM_SIZE > 0 && k > static_cast<uint32_t>(G.ROM_SIZE)) rom_too_small();
}

}  // namespace velmot
