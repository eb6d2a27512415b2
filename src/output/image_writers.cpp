#include "output/image_writers.h"

#include <cstring>
#include <ostream>
#include <string>

#include "diagnostics/diagnostics.h"
#include "output/hex_text.h"
#include "output/image_stream.h"
#include "output/output_files.h"
#include "state/state.h"

namespace velmot {

// The image is larger than the ROM: the console line, the flag that gives
// the run its own exit status, and an error for editors and logs at the
// start of the source. The image is written all the same.
void rom_too_small() {
    CONSOLE() << "Error : ROM File not large enough !\n";
    G.ROM_OVERFLOW = true;
    WRITE_DIAGNOSTIC(SourcePlace{}, "error",
                     "ROM File not large enough: the image has " + std::to_string(G.INST_ADR[G.INSTRUC + 1]) +
                         " bytes, the ROM " + std::to_string(G.ROM_SIZE) + " bytes");
}

namespace {

// Speed: the writers below produce the same text as formatting the image
// stream byte by byte into a growing string, but
//  - take the bytes of records that follow each other in MEM_AR as one
//    block, its range checked once,
//  - gather the stream in blocks of whole words (or records) and format
//    whole words (hex_text.h),
//  - write through a pointer into the output buffer (OutputFile), which
//    goes to the file whenever it is full: no new pages for any size.

// The word numbers of a MIF, right-aligned in six columns or as wide as
// they need: kept as text and counted up in place.
class WordNumber {
public:
    WordNumber() {
        std::memset(text_, ' ', sizeof text_);
        text_[LAST] = '0';
    }
    void next() {
        int i = LAST;
        while (text_[i] == '9') text_[i--] = '0';
        if (text_[i] == ' ') {
            text_[i] = '1';
            if (i < first_) first_ = i;
        } else {
            ++text_[i];
        }
    }
    // Writes the number at o and returns the pointer behind it.
    char* put(char* o) const {
        std::memcpy(o, text_ + first_, 16);  // a fixed size, within text_; the room has SLACK
        return o + (LAST + 1 - first_);
    }

private:
    static constexpr int LAST = 15;  // 16 columns: more digits than a word count has
    char text_[32];
    int first_ = LAST + 1 - 6;  // the first column written
};

// The word lines of a MIF ("  NNNN : XXXXXXXX ;") or a hex text file
// ("XXXXXXXX"): the image stream's words, then words of zeros up to
// fill_to. Returns p and the number of the image's words.
template <bool MIF>
int32_t word_lines(OutputFile& file, char*& p, int32_t fill_to) {
    WordNumber number;
    auto put_line = [&](char* o, uint32_t w) {
        if constexpr (MIF) {
            o = number.put(o);
            number.next();
            std::memcpy(o, " : ", 3);
            o = PUT_HEX_WORD(o + 3, w);
            std::memcpy(o, " ;\r\n", 4);
            return o + 4;
        } else {
            o = PUT_HEX_WORD(o, w);
            std::memcpy(o, "\r\n", 2);
            return o + 2;
        }
    };
    constexpr std::size_t WORD_LINE_CHARS = MIF ? 16 + 3 + 8 + 4 : 10;
    int32_t k = 0;
    auto words = [&](const uint8_t* b, std::size_t n) {
        char* o = file.room(p, n / 4 * WORD_LINE_CHARS);
        std::size_t at = 0;
        if constexpr (!MIF) {
            for (; at + 8 <= n; at += 8) o = PUT_HEX_LINES_2(o, b + at);
        } else {
            for (; at + 8 <= n; at += 8) {
                char d[16];
                HEX_WORDS_2(d, b + at);
                for (int w = 0; w < 2; ++w) {
                    o = number.put(o);
                    number.next();
                    std::memcpy(o, " : ", 3);
                    std::memcpy(o + 3, d + 8 * w, 8);
                    std::memcpy(o + 11, " ;\r\n", 4);
                    o += 15;
                }
            }
        }
        for (; at < n; at += 4) o = put_line(o, LOAD_LE32(b + at));
        p = o;
        k += static_cast<int32_t>(n / 4);
    };
    STREAM_WORDS(words);
    const int32_t image_words = k;
    for (; k < fill_to; ++k) p = put_line(file.room(p, WORD_LINE_CHARS), 0);
    return image_words;
}

}  // namespace

void WR_FILES() {
    const bool mif = G.OUTFORM == 0;
    const int32_t depth = G.ROM_SIZE / 4;
    // A MIF holds at least one word, and its DEPTH counts every word it
    // holds: the ROM's, or all of the image's when they are more (with -0 or
    // an image larger than the ROM), so that no address reaches DEPTH.
    const int32_t fill_to = mif && depth < 1 ? 1 : depth;
    OutputFile file(G.MIF_FILE);
    char* p = file.start();
    if (mif) {
        // Four stream bytes make one word, a last word filled with zeros.
        const int32_t words = static_cast<int32_t>((STREAM_LENGTH() + 3) / 4);
        const int32_t lines = words > fill_to ? words : fill_to;
        std::string header = "-- Program Source : ";
        header += G.MAIN_NAME.view();
        header += "\r\n\r\nWIDTH=32;\r\nDEPTH=" + std::to_string(lines) +
                  ";\r\n\r\nADDRESS_RADIX=UNS;\r\nDATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n";
        p = file.put(p, header.data(), header.size());
    }
    const int32_t image_words = mif ? word_lines<true>(file, p, fill_to) : word_lines<false>(file, p, fill_to);
    if (mif) p = file.put(p, "END;\r\n", 6);
    file.finish(p);
    if (depth > 0 && image_words > depth) rom_too_small();  // -0 sets no size
}

void WR_BIN() {
    const int32_t end = G.INST_ADR[G.INSTRUC + 1];
    const bool too_large = G.ROM_SIZE > 0 && end > G.ROM_SIZE;  // -0 sets no size
    const std::size_t filler = end < G.ROM_SIZE ? static_cast<std::size_t>(G.ROM_SIZE - end) : 0;
    OutputFile file(G.MIF_FILE);
    char* p = file.start();
    auto fill = [&](uint8_t b, std::size_t n) {
        while (n > 0) {
            const std::size_t take = n < OutputFile::ROOM_MAX ? n : OutputFile::ROOM_MAX;
            p = file.room(p, take);
            std::memset(p, b, take);
            p += take;
            n -= take;
        }
    };
    FOR_EACH_RUN(
        [&](const uint8_t* b, std::size_t n) {
            if (n <= 16) {
                p = file.room(p, 16);
                COPY_SHORT(p, b, n);
                p += n;
            } else {
                p = file.put(p, reinterpret_cast<const char*>(b), n);
            }
        },
        fill, 0xFF);
    fill(0xFF, filler);
    file.finish(p);
    if (too_large) rom_too_small();
}

void WR_IHEX() {
    OutputFile file(G.MIF_FILE);
    char* p = file.start();
    uint32_t k = 0;      // address of the next data record
    uint32_t upper = 0;  // upper 16 address bits in force
    // One data record of 32 bytes: ":20", the address, "00", 64 digits, the
    // checksum and the line end; the bytes and the checksum add up to 0.
    auto record = [&](const uint8_t* d) {
        p = file.room(p, 2 * 17 + 1 + 2 + 4 + 2 + 64 + 2 + 2);
        if ((k >> 16) != upper) {
            // An image beyond 64 kbytes: an extended linear address record.
            upper = k >> 16;
            const uint8_t hi = static_cast<uint8_t>(upper >> 8), lo = static_cast<uint8_t>(upper);
            std::memcpy(p, ":02000004", 9);
            p = PUT_HEX_BYTE(p + 9, hi);
            p = PUT_HEX_BYTE(p, lo);
            p = PUT_HEX_BYTE(p, static_cast<uint8_t>(0u - (2u + 4u + hi + lo)));
            std::memcpy(p, "\r\n", 2);
            p += 2;
        }
        const uint8_t hi = static_cast<uint8_t>(k >> 8), lo = static_cast<uint8_t>(k);
        uint32_t sum = 32u + hi + lo;
        std::memcpy(p, ":20", 3);
        p = PUT_HEX_BYTE(p + 3, hi);
        p = PUT_HEX_BYTE(p, lo);
        std::memcpy(p, "00", 2);
        p += 2;
        p = PUT_HEX_BYTES_SUM(p, d, 32, sum);
        p = PUT_HEX_BYTE(p, static_cast<uint8_t>(0u - sum));
        std::memcpy(p, "\r\n", 2);
        p += 2;
        k += 32;
    };
    auto records = [&](const uint8_t* b, std::size_t n) {
        for (std::size_t at = 0; at < n; at += 32) record(b + at);
    };
    StreamBlocks<32, decltype(records)> blocks(records);
    STREAM_TO(blocks, 0xFF);
    uint8_t last[32];
    std::memset(last, 0xFF, sizeof last);
    if (const std::size_t rest = blocks.finish(); rest > 0) {
        // The last record is completed with 0xFF bytes.
        std::memcpy(last, blocks.rest(), rest);
        record(last);
        std::memset(last, 0xFF, sizeof last);
    }
    if (G.ROM_SIZE > 0)
        while (k < static_cast<uint32_t>(G.ROM_SIZE)) record(last);
    p = file.put(p, ":00000001FF\r\n", 13);
    file.finish(p);
    if (G.ROM_SIZE > 0 && k > static_cast<uint32_t>(G.ROM_SIZE)) rom_too_small();
}

}  // namespace velmot
