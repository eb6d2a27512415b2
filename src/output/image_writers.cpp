#include "output/image_writers.h"

#include <algorithm>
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
// start of the source, once a run (the byte lanes of an image are too large
// together). The image is written all the same.
void rom_too_small() {
    if (G.ROM_OVERFLOW) return;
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
// ("XXXXXXXX"): the image stream's 32-bit words, then words of the fill byte
// up to fill_to. Returns p and the number of the image's words.
template <bool MIF>
int32_t word_lines(const ImageJob& job, OutputFile& file, char*& p, int32_t fill_to) {
    WordNumber number;
    auto put_line = [&](char* o, uint32_t w) {
        if constexpr (MIF) {
            o = number.put(o);
            number.next();
            o = PUT_HEX_WORD(PUT_LITERAL(o, " : "), w);
            return PUT_LITERAL(o, " ;\r\n");
        } else {
            o = PUT_HEX_WORD(o, w);
            return PUT_LITERAL(o, "\r\n");
        }
    };
    constexpr std::size_t LINE_CHARS = MIF ? 16 + 3 + 8 + 4 : 10;
    static_assert(LINE_CHARS <= OutputFile::LINE_ROOM);
    int32_t k = 0;
    auto words = [&](const uint8_t* b, std::size_t n) {
        char* o = file.room(p, n / 4 * LINE_CHARS);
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
    STREAM_WORDS(job, words);
    const int32_t image_words = k;
    const uint32_t filler = job.fill * 0x01010101u;
    if constexpr (!MIF) {
        // Every line of fill words is the same: formatted once.
        char line[LINE_CHARS];
        const std::size_t length = static_cast<std::size_t>(put_line(line, filler) - line);
        for (; k < fill_to; ++k) {
            p = file.room(p);
            std::memcpy(p, line, length);
            p += length;
        }
    }
    for (; k < fill_to; ++k) p = put_line(file.room(p), filler);
    return image_words;
}

// The same for words of UNIT (1 or 2) bytes: two or four digits, the byte
// of the higher address first.
template <bool MIF, std::size_t UNIT>
int32_t narrow_lines(const ImageJob& job, OutputFile& file, char*& p, int32_t fill_to) {
    WordNumber number;
    constexpr std::size_t LINE_CHARS = (MIF ? 16 + 3 + 4 : 2) + 2 * UNIT;
    static_assert(LINE_CHARS <= OutputFile::LINE_ROOM);
    auto put_line = [&](char* o, const uint8_t* b) {
        if constexpr (MIF) {
            o = number.put(o);
            number.next();
            o = PUT_LITERAL(o, " : ");
        }
        for (std::size_t j = UNIT; j-- > 0;) o = PUT_HEX_BYTE(o, b[j]);
        if constexpr (MIF) {
            return PUT_LITERAL(o, " ;\r\n");
        } else {
            return PUT_LITERAL(o, "\r\n");
        }
    };
    int32_t k = 0;
    auto words = [&](const uint8_t* b, std::size_t n) {
        char* o = file.room(p, n / UNIT * LINE_CHARS);
        for (std::size_t at = 0; at < n; at += UNIT) o = put_line(o, b + at);
        p = o;
        k += static_cast<int32_t>(n / UNIT);
    };
    STREAM_WORDS<UNIT>(job, words);
    const int32_t image_words = k;
    uint8_t filler[UNIT];
    std::memset(filler, job.fill, UNIT);
    for (; k < fill_to; ++k) p = put_line(file.room(p), filler);
    return image_words;
}

template <bool MIF>
int32_t lines_of_width(const ImageJob& job, OutputFile& file, char*& p, int32_t fill_to) {
    switch (job.width) {
        case 8: return narrow_lines<MIF, 1>(job, file, p, fill_to);
        case 16: return narrow_lines<MIF, 2>(job, file, p, fill_to);
        default: return word_lines<MIF>(job, file, p, fill_to);
    }
}

// The MIF file or the hex text file of a job: one word of job.width bits a
// line, filled up to the ROM's depth in words.
void write_words(const ImageJob& job, bool mif) {
    const int32_t unit = job.width / 8;
    const int32_t depth = job.rom_size / unit;
    // A MIF holds at least one word, and its DEPTH counts every word it
    // holds: the ROM's, or all of the image's when they are more (with -0 or
    // an image larger than the ROM), so that no address reaches DEPTH.
    const int32_t fill_to = mif && depth < 1 ? 1 : depth;
    OutputFile file(job.name);
    char* p = file.start();
    if (mif) {
        // Whole words, a last word completed with the fill byte.
        const int32_t words = static_cast<int32_t>((STREAM_LENGTH(job) + static_cast<std::size_t>(unit) - 1) /
                                                   static_cast<std::size_t>(unit));
        const int32_t lines = words > fill_to ? words : fill_to;
        std::string header = "-- Program Source : ";
        header += G.MAIN_NAME.view();
        header.append("\r\n\r\nWIDTH=")
            .append(std::to_string(job.width))
            .append(";\r\nDEPTH=")
            .append(std::to_string(lines))
            .append(";\r\n\r\nADDRESS_RADIX=UNS;\r\nDATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n");
        p = file.put(p, header.data(), header.size());
    }
    const int32_t image_words =
        mif ? lines_of_width<true>(job, file, p, fill_to) : lines_of_width<false>(job, file, p, fill_to);
    if (mif) p = file.put(p, "END;\r\n");
    file.finish(p);
    if (depth > 0 && image_words > depth) rom_too_small();  // -0 sets no size
}

}  // namespace

void WR_MIF(const ImageJob& job) { write_words(job, true); }

void WR_HEX_TEXT(const ImageJob& job) { write_words(job, false); }

void WR_BIN(const ImageJob& job) {
    const std::size_t end =
        job.own_bytes ? job.length : static_cast<std::size_t>(G.INST_ADR[G.INSTRUC + 1]);  // the stream's length
    const std::size_t rom = static_cast<std::size_t>(job.rom_size);
    const bool too_large = rom > 0 && end > rom;  // -0 sets no size
    const std::size_t filler = rom - std::min(end, rom);
    OutputFile file(job.name);
    char* p = file.start();
    auto fill = [&](uint8_t b, std::size_t n) {
        while (n > 0) {
            const std::size_t take = std::min(n, OutputFile::ROOM_MAX);
            p = file.room(p, take);
            std::memset(p, b, take);
            p += take;
            n -= take;
        }
    };
    FOR_EACH_RUN(
        job,
        [&](const uint8_t* b, std::size_t n) {
            if (n <= 16) {
                p = file.room(p);
                COPY_SHORT(p, b, n);
                p += n;
            } else {
                p = file.put(p, reinterpret_cast<const char*>(b), n);
            }
        },
        fill);
    fill(job.fill, filler);
    file.finish(p);
    if (too_large) rom_too_small();
}

void WR_IHEX(const ImageJob& job) {
    OutputFile file(job.name);
    char* p = file.start();
    uint32_t k = 0;      // address of the next data record
    uint32_t upper = 0;  // upper 16 address bits in force
    // One data record of 32 bytes: ":20", the address, "00", 64 digits, the
    // checksum and the line end; the bytes and the checksum add up to 0.
    auto record = [&](const uint8_t* d) {
        p = file.room(p);
        if ((k >> 16) != upper) {
            // An image beyond 64 kbytes: an extended linear address record.
            upper = k >> 16;
            const uint8_t hi = static_cast<uint8_t>(upper >> 8), lo = static_cast<uint8_t>(upper);
            p = PUT_HEX_BYTE(PUT_LITERAL(p, ":02000004"), hi);
            p = PUT_HEX_BYTE(p, lo);
            p = PUT_HEX_BYTE(p, static_cast<uint8_t>(0u - (2u + 4u + hi + lo)));
            p = PUT_LITERAL(p, "\r\n");
        }
        const uint8_t hi = static_cast<uint8_t>(k >> 8), lo = static_cast<uint8_t>(k);
        uint32_t sum = 32u + hi + lo;
        p = PUT_HEX_BYTE(PUT_LITERAL(p, ":20"), hi);
        p = PUT_HEX_BYTE(p, lo);
        p = PUT_LITERAL(p, "00");
        p = PUT_HEX_BYTES_SUM(p, d, 32, sum);
        p = PUT_HEX_BYTE(p, static_cast<uint8_t>(0u - sum));
        p = PUT_LITERAL(p, "\r\n");
        k += 32;
    };
    auto records = [&](const uint8_t* b, std::size_t n) {
        for (std::size_t at = 0; at < n; at += 32) record(b + at);
    };
    StreamBlocks<32, decltype(records)> blocks(records);
    STREAM_TO(job, blocks);
    uint8_t last[32];
    std::memset(last, job.fill, sizeof last);
    if (const std::size_t rest = blocks.finish(); rest > 0) {
        // The last record is completed with the fill byte.
        std::memcpy(last, blocks.rest(), rest);
        record(last);
        std::memset(last, job.fill, sizeof last);
    }
    const uint32_t rom = static_cast<uint32_t>(job.rom_size);
    while (k < rom) record(last);
    p = file.put(p, ":00000001FF\r\n");
    file.finish(p);
    if (rom > 0 && k > rom) rom_too_small();
}

}  // namespace velmot
