#include "listing/listing.h"

#include <cstring>
#include <ostream>
#include <string>

#include "image/code_image.h"
#include "output/output_files.h"
#include "state/state.h"

namespace velmot {

namespace {

// Speed: the listing is the source text with the addresses and code bytes
// put in front of its lines. It was built character by character into a
// growing string; here the output is reserved once for its whole size, the
// text between two line feeds is copied as one block (found with memchr,
// its range of LIST_MEM checked once), the entries of the record tables are
// checked as one range each, and hex digits come two per table lookup. The
// text written is the same.

struct HexPairs {
    char digits[256][2];
    constexpr HexPairs() : digits() {
        constexpr char HEX_DIGITS[17] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = HEX_DIGITS[b >> 4];
            digits[b][1] = HEX_DIGITS[b & 15];
        }
    }
};
constexpr HexPairs HEX_PAIRS;

// The listing's text, written through a pointer into the string, which is
// sized beforehand for the whole listing (and grows should that be short).
class ListText {
public:
    ListText(std::string& s, std::size_t size) : s_(s) {
        s_.resize(size);
        p_ = s_.data();
        end_ = p_ + s_.size();
    }
    // The string holds exactly what was written.
    void finish() { s_.resize(static_cast<std::size_t>(p_ - s_.data())); }

    void put(const char* text, std::size_t n) {
        room(n);
        std::memcpy(p_, text, n);
        p_ += n;
    }
    // n blanks, n at most 32: one copy of a fixed size, no call.
    void blanks(std::size_t n) {
        static constexpr char BLANKS[33] = "                                ";
        room(32);
        std::memcpy(p_, BLANKS, 32);
        p_ += n;
    }
    // The n code bytes at code as hex digits.
    void hex_bytes(const uint8_t* code, int32_t n) {
        room(2 * static_cast<std::size_t>(n));
        for (int32_t k = 0; k < n; ++k, p_ += 2) std::memcpy(p_, HEX_PAIRS.digits[code[k]], 2);
    }
    // Eight digits of the address, the most significant first, and two blanks.
    void address(uint32_t adr) {
        room(10);
        for (int k = 0; k < 4; ++k, p_ += 2) std::memcpy(p_, HEX_PAIRS.digits[(adr >> (24 - 8 * k)) & 255], 2);
        *p_++ = ' ';
        *p_++ = ' ';
    }

private:
    void room(std::size_t n) {
        if (static_cast<std::size_t>(end_ - p_) >= n) [[likely]]
            return;
        const std::size_t used = static_cast<std::size_t>(p_ - s_.data());
        s_.resize(2 * s_.size() + n);
        p_ = s_.data() + used;
        end_ = s_.data() + s_.size();
    }

    std::string& s_;
    char* p_;
    char* end_;
};

// The text LIST_MEM[from..to] (from <= to), each line feed followed by
// after_line_feed(), and the prefix after every line feed but a last one.
template <typename AfterLineFeed>
void put_text(ListText& out, int32_t from, int32_t to, const std::string& prefix, AfterLineFeed&& after_line_feed) {
    const char* p = G.LIST_MEM.range(from, to);
    const char* const end = p + (to - from + 1);
    while (p < end) {
        const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (lf == nullptr) {
            out.put(p, static_cast<std::size_t>(end - p));
            return;
        }
        const char* const next = static_cast<const char*>(lf) + 1;
        out.put(p, static_cast<std::size_t>(next - p));
        after_line_feed();
        if (next != end) out.put(prefix.data(), prefix.size());
        p = next;
    }
}

}  // namespace

void WR_LIST() {
    CONSOLE() << " write LIST-File ... " << std::flush;
    const std::string prefix(G.LIST_CODE ? 28 : 10, ' ');
    const int32_t records = G.INSTRUC;
    const int32_t* const adr = records > 0 ? G.INST_ADR.range(1, records) : nullptr;
    const int32_t* const mem_of = records > 0 ? G.INST_MEM.range(1, records) : nullptr;
    const int32_t* const len_of = records > 0 ? G.INST_LENG.range(1, records) : nullptr;
    const int32_t* const text_of = records > 0 ? G.LIST_INST.range(1, records + 1L) : nullptr;
    // The size: the text; in front of each of its lines the prefix or the
    // address and code columns of a record (as wide), these also for a
    // record without a line of its own; the lines of code bytes beyond the
    // first eight. Every line read (LINE_NR) left its line feed in the text,
    // so that counts the lines; should the size be short, the string grows.
    std::size_t size = static_cast<std::size_t>(G.LIST_COU > 0 ? G.LIST_COU : 0);
    size += static_cast<std::size_t>(G.LINE_NR > 0 ? G.LINE_NR + 2 : 2) * prefix.size() + 32;
    for (int32_t r = 0; r < records; ++r) {
        if (text_of[r] > text_of[r + 1] - 1) size += prefix.size();
        if (G.LIST_CODE && len_of[r] > 8) size += static_cast<std::size_t>((len_of[r] - 1) / 8) * 28;
    }
    std::string listing = TAKE_SPARE_TEXT();
    ListText out(listing, size);

    const int32_t first = G.LIST_INST[1];
    if (first > 1) {
        out.put(prefix.data(), prefix.size());
        put_text(out, 1, first - 1, prefix, [] {});
    }
    for (int32_t r = 0; r < records; ++r) {
        out.address(static_cast<uint32_t>(adr[r]));
        const int32_t mem = mem_of[r];
        const int32_t len = len_of[r];
        int32_t written = 0;
        if (G.LIST_CODE) {
            written = len < 8 ? (len > 0 ? len : 0) : 8;
            if (written > 0) out.hex_bytes(G.MEM_AR.range(mem, mem + written - 1), written);
            out.blanks(static_cast<std::size_t>(2 * (9 - written)));
        }
        const int32_t from = text_of[r];
        const int32_t to = text_of[r + 1] - 1;
        if (from > to) continue;
        put_text(out, from, to, prefix, [&] {
            // The code bytes beyond the first eight, eight to a line.
            if (!G.LIST_CODE || written >= len) return;
            const uint8_t* const code = G.MEM_AR.range(mem + written, mem + len - 1);
            for (const uint8_t* at = code; written < len;) {
                const int32_t n = len - written < 8 ? len - written : 8;
                out.blanks(10);
                out.hex_bytes(at, n);
                out.put("\r\n", 2);
                at += n;
                written += n;
            }
        });
    }
    out.finish();
    WRITE_OUTPUT_FILE(G.FIRST_ARG + ".LST", listing);
    KEEP_SPARE_TEXT(std::move(listing));
    CONSOLE() << G.LIST_COU << " bytes source text\n";
}

}  // namespace velmot
