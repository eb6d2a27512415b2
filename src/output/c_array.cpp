/*
 * Turns an image into the text of a C header that can be compiled into a program. The file name is
 * first reduced to a valid identifier, from which the include guard, the array and the size
 * constant are all named. The image stream then passes through two lambdas that share one write
 * position and one column counter, so line breaks fall every sixteen bytes wherever the runs begin
 * or end. Filler up to the ROM size follows the stream, and a ROM that is too small is reported
 * only after the file is finished.
 */
#include "output/c_array.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "output/hex_text.h"
#include "output/image_stream.h"
#include "output/output_files.h"
#include "state/state.h"

namespace velmot {

namespace {

constexpr std::size_t BYTES_PER_LINE = 16;

bool is_keyword(std::string_view s) {
    static constexpr std::string_view KEYWORDS[] = {
        "alignas",  "alignof",   "and",       "and_eq",    "asm",          "auto",      "bitand",
        "bitor",    "bool",      "break",     "case",      "catch",        "char",      "char8_t",
        "char16_t", "char32_t",  "class",     "compl",     "concept",      "const",     "consteval",
        "constexpr", "constinit", "const_cast", "continue", "co_await",    "co_return", "co_yield",
        "decltype", "default",   "delete",    "do",        "double",       "dynamic_cast", "else",
        "enum",     "explicit",  "export",    "extern",    "false",        "float",     "for",
        "friend",   "goto",      "if",        "inline",    "int",          "long",      "mutable",
        "namespace", "new",      "noexcept",  "not",       "not_eq",       "nullptr",   "operator",
        "or",       "or_eq",     "private",   "protected", "public",       "register",  "reinterpret_cast",
        "requires", "restrict",  "return",    "short",     "signed",       "sizeof",    "static",
        "static_assert", "static_cast", "struct", "switch", "template",    "this",      "thread_local",
        "throw",    "true",      "try",       "typedef",   "typeid",       "typename",  "typeof",
        "union",    "unsigned",  "using",     "virtual",   "void",         "volatile",  "wchar_t",
        "while",    "xor",       "xor_eq",    "main"};
    for (std::string_view k : KEYWORDS)
        if (s == k) return true;
    return false;
}

bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

// For example "out/3d-chip.v2.h" loses its folder and last extension, becomes "3d_chip_v2" and
// ends as "rom_3d_chip_v2"; "int.h" gives "int_rom".
std::string C_ARRAY_NAME(const std::string& file) {
    std::string base = file.substr(file.rfind('/') + 1);  // npos + 1 is 0
    const std::size_t dot = base.rfind('.');
    // A dot at position 0 starts no extension, so ".rom" keeps its letters and gives "rom" instead
    // of nothing.
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    std::string name;
    for (const char c : base) {
        if (is_alnum(c))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (name.empty()) return "image";
    if (name[0] >= '0' && name[0] <= '9') name.insert(0, "rom_");
    if (is_keyword(name)) name += "_rom";
    return name;
}

void WR_C_ARRAY(const ImageJob& job) {
    const std::string name = C_ARRAY_NAME(job.name);
    std::string guard;
    // The name holds only ASCII letters, digits and "_", so shifting a..z is enough.
    for (const char c : name) guard += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    guard += "_H";
    const std::size_t end = STREAM_LENGTH(job);
    const std::size_t rom = static_cast<std::size_t>(job.rom_size);
    // With 100 bytes of image and a ROM of 256 the total is 256; with a ROM size of 0 it is the
    // image length.
    const std::size_t total = end < rom ? rom : end;  // the image and its filler up to the ROM size

    OutputFile file(job.name);
    char* p = file.start();
    std::string head = "#ifndef " + guard;
    head.append("\r\n#define ").append(guard).append("\r\n");
    if (total == 0) head.append("/* An empty image: C has no empty arrays, its one byte is the fill byte. */\r\n");
    head.append("const unsigned char ").append(name).append("[] = {\r\n");
    p = file.put(p, head.data(), head.size());

    // "    0x12, 0x34, ...,": sixteen bytes a line, each followed by ",".
    static_assert(4 + 6 * BYTES_PER_LINE + 2 <= OutputFile::LINE_ROOM, "a line of bytes fits a line's room");
    // Lives outside the lambdas, since one line may take bytes from several runs and fills.
    std::size_t column = 0;
    auto put_bytes = [&](const uint8_t* b, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            if (column == 0) {
                // Room is asked for once a line, which the assertion above allows: a full line
                // takes at most 102 characters.
                p = file.room(p);
                p = PUT_LITERAL(p, "    0x");
            } else {
                p = PUT_LITERAL(p, " 0x");
            }
            p = PUT_HEX_BYTE(p, b[k]);
            *p++ = ',';
            if (++column == BYTES_PER_LINE) {
                p = PUT_LITERAL(p, "\r\n");
                column = 0;
            }
        }
    };
    // Goes through put_bytes in pieces of up to sixteen, so filler keeps the same columns as image
    // bytes: 156 bytes are nine full pieces and one of 12.
    auto fill = [&](uint8_t b, std::size_t n) {
        uint8_t run[BYTES_PER_LINE];
        std::memset(run, b, sizeof run);
        for (; n > 0;) {
            const std::size_t take = n < sizeof run ? n : sizeof run;
            put_bytes(run, take);
            n -= take;
        }
    };
    FOR_EACH_RUN(job, put_bytes, fill);
    if (end < rom) fill(job.fill, rom - end);
    // Here neither the stream nor the ROM filler has written anything, so this is the array's only
    // byte.
    if (total == 0) fill(job.fill, 1);
    // Ends a partly filled last line; a full one has already had its line end and set column to 0.
    if (column > 0) {
        p = PUT_LITERAL(p, "\r\n");
    }
    std::string tail = "};\r\nconst unsigned int " + name;
    tail.append("_size = ").append(std::to_string(total)).append(";\r\n#endif\r\n");
    p = file.put(p, tail.data(), tail.size());
    file.finish(p);
    // A ROM size of 0 sets no limit, so it never counts as too small.
    if (rom > 0 && end > rom) rom_too_small();
}

}  // namespace velmot
