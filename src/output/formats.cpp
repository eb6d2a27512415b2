/*
 * Holds the table of image formats and drives the writing of an image through it. The output
 * number selects a row, whose writer receives a job built from the run's settings. Without lanes
 * the writer streams the records itself; with lanes the whole stream is first gathered in memory,
 * then split into one job for each lane. The lane files take their names from the same function
 * that lists a run's output files, so the two agree.
 */
#include "output/formats.h"

#include <vector>

#include "output/c_array.h"
#include "output/image_stream.h"
#include "output/image_writers.h"
#include "output/srec_coe.h"
#include "state/state.h"

namespace velmot {

constexpr ImageFormat FORMATS[FORMAT_COUNT] = {
    // id               option    default name    writer       fill  text   widths what                  in usage
    {FORMAT_MIF,        "-mif",    "bootcode.mif", WR_MIF,      0x00, true,  true,  "mif",                true},
    {FORMAT_HEX_TEXT,   nullptr,   "boot_rom.txt", WR_HEX_TEXT, 0x00, true,  true,  "32 bit hex",         true},
    {FORMAT_BINARY,     "-bin",    "code.bin",     WR_BIN,      0xFF, false, false, "binary",             true},
    {FORMAT_INTEL_HEX,  "-ihex",   "image.hex",    WR_IHEX,     0xFF, true,  false, "Intel Hex",          true},
    {FORMAT_SRECORDS,   "-srec",   "image.srec",   WR_SREC,     0xFF, true,  false, "Motorola S-records", false},
    {FORMAT_COE,        "-coe",    "bootcode.coe", WR_COE,      0x00, true,  false, "Xilinx COE",         false},
    {FORMAT_C_ARRAY,    "-carray", "image.h",      WR_C_ARRAY,  0xFF, true,  false, "C array header",     false},
};

namespace {
// Every row in place: row i is the format whose OUTFORM value is i.
constexpr bool rows_in_order() {
    // Checked at compile time because FORMAT uses the id directly as an index; a row out of place
    // would select the wrong writer.
    for (int32_t i = 0; i < FORMAT_COUNT; ++i)
        if (FORMATS[i].id != i) return false;
    return true;
}
static_assert(rows_in_order());
}  // namespace

const ImageFormat& FORMAT(int32_t id) {
    CHECK_RANGE("FORMATS", id, 0, static_cast<long>(FORMAT_COUNT) - 1);
    return FORMATS[id];
}

std::string LANE_NAME(const std::string& image, int32_t k) {
    const std::size_t slash = image.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = image.rfind('.');
    // A dot in a folder name is no extension either: "out.d/rom" gives "out.d/rom_0".
    if (dot == std::string::npos || dot <= base) dot = image.size();
    std::string name = image.substr(0, dot);
    name.append("_").append(std::to_string(k)).append(image, dot, std::string::npos);
    return name;
}

std::vector<std::string> IMAGE_FILE_NAMES(const std::string& image, int32_t lanes) {
    if (lanes <= 1) return {image};
    std::vector<std::string> names;
    for (int32_t k = 0; k < lanes; ++k) names.push_back(LANE_NAME(image, k));
    return names;
}

void WRITE_IMAGE() {
    const ImageFormat& format = FORMAT(G.OUTFORM);
    ImageJob job;
    job.name = G.MIF_FILE;
    job.rom_size = G.ROM_SIZE;
    // A negative FILL_BYTE leaves the choice to the format's row; 0 is a real fill byte.
    job.fill = G.FILL_BYTE >= 0 ? static_cast<uint8_t>(G.FILL_BYTE) : format.fill;
    job.width = G.WORD_WIDTH;
    if (G.LANES <= 1) {
        format.write(job);
        return;
    }
    // Byte lanes: lane k holds the bytes at the addresses k, k + n, k + 2n,
    // ..., each file filled to a ROM of ROM_SIZE / n bytes.
    std::vector<uint8_t> image;
    image.reserve(STREAM_LENGTH(job));
    // Gaps are filled here, before the split, so each filler byte lands in the lane its address
    // belongs to.
    FOR_EACH_RUN(
        job, [&image](const uint8_t* p, std::size_t n) { image.insert(image.end(), p, p + n); },
        [&image](uint8_t b, std::size_t n) { image.insert(image.end(), n, b); });
    const std::size_t n = static_cast<std::size_t>(G.LANES);
    std::vector<uint8_t> lane;
    // The first lanes may hold one byte more: 10 bytes in 4 lanes give 3, 3, 2 and 2.
    lane.reserve(image.size() / n + 1);
    for (std::size_t k = 0; k < n; ++k) {
        lane.clear();
        for (std::size_t at = k; at < image.size(); at += n) lane.push_back(image[at]);
        ImageJob one = job;
        one.name = LANE_NAME(G.MIF_FILE, static_cast<int32_t>(k));
        // The ROM size is shared out among the lanes; 0 stays 0, meaning no size.
        one.rom_size = G.ROM_SIZE / G.LANES;
        one.own_bytes = true;
        // Points into the buffer that the next lane reuses, so the job is valid only during this
        // pass.
        one.bytes = lane.data();
        one.length = lane.size();
        format.write(one);
    }
}

}  // namespace velmot
