// The image byte stream every image writer produces: byte n of the stream is
// the byte at target address n, from address 0 to the end of the last record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output/formats.h"
#include "state/state.h"

namespace velmot {

// The image is larger than the ROM: the console line "Error : ROM File not
// large enough !", ROM_OVERFLOW, and an error line for editors and logs.
// The file keeps the whole image and the run goes on; it ends with its own
// exit status.
void rom_too_small();

namespace image_stream_detail {

// The bytes of a gap where an alignment request names a fill byte: the
// requests of the record after the gap, in their order, each round the
// address up from where the one before left it, as the closing phase did,
// and fill their piece with their byte or the format's filler bb; what is
// left of the gap is bb. j: the first request not yet passed, kept from one
// gap to the next (the records come in order).
template <typename Fill>
[[gnu::noinline]] void fill_gap(Fill& fill, uint8_t bb, int32_t record, int64_t at, std::size_t gap,
                                int32_t& j) {
    while (j <= G.ALIGNS && G.ALIGN_IN[j] < record) ++j;
    for (; j <= G.ALIGNS && G.ALIGN_IN[j] == record && gap > 0; ++j) {
        const int64_t a = G.ALIGN_AR[j];
        const int64_t k = a > 0 ? at % a : 0;
        if (k == 0) continue;
        const std::size_t piece = std::min(static_cast<std::size_t>(a - k), gap);
        const int16_t own = G.ALIGN_FILL[j];
        fill(own > 0 ? static_cast<uint8_t>(own - 1) : bb, piece);
        at += static_cast<int64_t>(piece);
        gap -= piece;
    }
    if (gap > 0) fill(bb, gap);
}

// The bytes of a job that has its own (a byte lane), as one run; out of
// line, so that the loop over the records keeps the writer's code inlined.
template <typename Bytes>
[[gnu::noinline]] void own_bytes(const ImageJob& job, Bytes& bytes) {
    if (job.length > 0) bytes(job.bytes, job.length);
}

}  // namespace image_stream_detail

// The image stream of a job in runs: bytes(p, n) gets n > 0 bytes of
// records, fill(b, n) n > 0 filler bytes b up to the next record: the job's
// fill byte, or the one that an alignment request names. Records whose bytes
// follow each other in MEM_AR without a gap between them are handed over as
// one run. The records' entries of INST_MEM, INST_LENG and INST_ADR are
// checked as one range each before the loop, a run's bytes as one range of
// MEM_AR (a fault names the index where a loop byte by byte would stop).
// A job with bytes of its own (a byte lane) hands them over as one run.
// Speed: FILL >= 0 is the job's fill byte known at compile time (see
// STREAM_TO), which leaves the loop a register more.
template <int FILL = -1, typename Bytes, typename Fill>
void FOR_EACH_RUN(const ImageJob& job, Bytes&& bytes, Fill&& fill) {
    if (job.own_bytes) [[unlikely]] {
        image_stream_detail::own_bytes(job, bytes);
        return;
    }
    const uint8_t bb = FILL >= 0 ? static_cast<uint8_t>(FILL) : job.fill;
    const int32_t records = G.INSTRUC;
    if (records < 1) return;
    const int32_t* const mem = G.INST_MEM.range(1, records);  // mem[i - 1] is INST_MEM[i]
    const int32_t* const leng = G.INST_LENG.range(1, records);
    const int32_t* const adr = G.INST_ADR.range(1, records + 1L);
    int32_t align = 1;  // the first alignment request not passed yet (where they name fill bytes)
    int32_t run = 0, run_end = 0;  // the run being gathered: MEM_AR[run .. run_end - 1]
    auto hand_over = [&] {
        if (run_end > run) bytes(G.MEM_AR.range(run, run_end - 1), static_cast<std::size_t>(run_end - run));
    };
    for (int32_t i = 0; i < records; ++i) {
        const int32_t first = mem[i];
        const int32_t len = leng[i];
        if (len > 0) {
            if (first != run_end) {
                hand_over();
                run = first;
            }
            run_end = first + len;
        }
        const int32_t gap = adr[i + 1] - adr[i] - len;
        if (gap > 0) {
            hand_over();
            run = run_end;
            if (G.ALIGN_FILLS <= 0) [[likely]]
                fill(bb, static_cast<std::size_t>(gap));
            else
                image_stream_detail::fill_gap(fill, bb, i + 2, int64_t{adr[i]} + len, static_cast<std::size_t>(gap),
                                              align);
        }
    }
    hand_over();
}

// Number of bytes in the image stream of a job.
inline std::size_t STREAM_LENGTH(const ImageJob& job) {
    if (job.own_bytes) [[unlikely]]
        return job.length;
    const int32_t records = G.INSTRUC;
    if (records < 1) return 0;
    const int32_t* const leng = G.INST_LENG.range(1, records);
    const int32_t* const adr = G.INST_ADR.range(1, records + 1L);
    std::size_t n = 0;
    for (int32_t i = 0; i < records; ++i) {
        const int32_t len = leng[i];
        const int32_t gap = adr[i + 1] - adr[i] - len;
        n += static_cast<std::size_t>(len > 0 ? len : 0) + static_cast<std::size_t>(gap > 0 ? gap : 0);
    }
    return n;
}

// Gathers a byte stream in blocks of whole units: block(p, n) gets n bytes,
// n a multiple of UNIT, whenever its buffer is full; finish() hands over
// the whole units left and returns the number of bytes after them (fewer
// than UNIT), which then lie at rest(). Speed: a run of records' bytes is short and is
// copied with a few fixed-size moves (up to 32 bytes); the writers format whole blocks.
template <std::size_t UNIT, typename Block>
class StreamBlocks {
public:
    static constexpr std::size_t SIZE = 4096 / UNIT * UNIT;

    explicit StreamBlocks(Block& block) : block_(block) {}

    void bytes(const uint8_t* p, std::size_t n) {
        if (n <= 32 && used_ + n <= SIZE) [[likely]] {
            if (n > 16) {
                // The first and the last 16 bytes, which overlap.
                uint8_t head[16], tail[16];
                std::memcpy(head, p, 16);
                std::memcpy(tail, p + n - 16, 16);
                std::memcpy(buf_ + used_, head, 16);
                std::memcpy(buf_ + used_ + n - 16, tail, 16);
            } else {
                COPY_SHORT(buf_ + used_, p, n);
            }
            used_ += n;
            if (used_ == SIZE) hand_over();
            return;
        }
        while (n > 0) {
            const std::size_t take = n < SIZE - used_ ? n : SIZE - used_;
            std::memcpy(buf_ + used_, p, take);
            used_ += take;
            p += take;
            n -= take;
            if (used_ == SIZE) hand_over();
        }
    }
    [[gnu::noinline]] void fill(uint8_t b, std::size_t n) {
        while (n > 0) {
            const std::size_t take = n < SIZE - used_ ? n : SIZE - used_;
            std::memset(buf_ + used_, b, take);
            used_ += take;
            n -= take;
            if (used_ == SIZE) hand_over();
        }
    }
    std::size_t finish() {
        const std::size_t whole = used_ / UNIT * UNIT;
        if (whole > 0) block_(buf_, whole);
        const std::size_t rest = used_ - whole;
        std::memmove(buf_, buf_ + whole, rest);
        used_ = 0;
        return rest;
    }
    const uint8_t* rest() const { return buf_; }

private:
    // Out of line: the loops that hand bytes over keep their registers.
    [[gnu::noinline]] void hand_over() {
        block_(buf_, SIZE);
        used_ = 0;
    }

    Block& block_;
    uint8_t buf_[SIZE];
    std::size_t used_ = 0;
};

// Feeds the image stream of a job, with its fill byte in the gaps (where an
// alignment request names no byte of its own), to a StreamBlocks. FILL >= 0:
// the job's fill byte, known at compile time.
template <int FILL = -1, typename Blocks>
void STREAM_TO(const ImageJob& job, Blocks& blocks) {
    FOR_EACH_RUN<FILL>(
        job, [&blocks](const uint8_t* p, std::size_t n) { blocks.bytes(p, n); },
        [&blocks](uint8_t b, std::size_t n) { blocks.fill(b, n); });
}

namespace image_stream_detail {
template <typename Blocks>
[[gnu::noinline]] void stream_to_any_fill(const ImageJob& job, Blocks& blocks) {
    STREAM_TO(job, blocks);
}
}  // namespace image_stream_detail

// The image stream of a job as words of UNIT bytes, the job's fill byte in
// the gaps (but where an alignment request names its own): words(b, n) gets
// n bytes (a multiple of UNIT) at b, the last word with its missing bytes
// the fill byte.
template <std::size_t UNIT = 4, typename Words>
void STREAM_WORDS(const ImageJob& job, Words& words) {
    StreamBlocks<UNIT, Words> blocks(words);
    // Speed: the text formats' own fill byte, 00, as a constant, the loop of
    // the records a register more; any other byte out of line.
    if (job.fill == 0x00)
        STREAM_TO<0x00>(job, blocks);
    else
        image_stream_detail::stream_to_any_fill(job, blocks);
    if (const std::size_t rest = blocks.finish(); rest > 0) {
        uint8_t last[UNIT];
        std::memset(last, job.fill, UNIT);
        std::memcpy(last, blocks.rest(), rest);
        words(last, UNIT);
    }
}

}  // namespace velmot
