/*
 * Runs the assembler as a child process in a temporary directory and builds the texts and image
 * files that tests compare its results with. Command lines are put together from quoted words and
 * go through Workspace::shell(), which collects the exit status, standard output and standard
 * error. The expected side is computed here independently: console texts from counts, and output
 * files from a list of bytes and gaps. The small formatting helpers at the end serve both sides,
 * so their widths and separators must match what the assembler prints.
 */
#include "e2e_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "../../file_size_cap.h"
#include "e2e_emulator.h"

namespace velmot::e2e {

// Inside single quotes the shell takes everything literally except the single quote itself, so
// that one closes the text, is added with a backslash and opens the text again: it's becomes
// 'it'\''s'. An empty string becomes '', which still reaches the program as an argument.
std::string shell_quote(const std::string& s) {
    std::string q(1, '\'');
    for (char c : s) {
        if (c == '\'') {
            q.push_back('\'');
            q.push_back('\\');
            q.push_back('\'');
        }
        q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

// The process id separates test processes running at the same time, and the counter separates
// workspaces within one process. Process ids are reused, so a directory left behind under the same
// name is cleared first.
Workspace::Workspace() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("velmot_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

Workspace::~Workspace() {
    std::error_code ec;
    // The overload with an error code reports a failed removal there instead of throwing, which in
    // a destructor would end the test program.
    std::filesystem::remove_all(dir_, ec);
}

void Workspace::write(const std::string& name, const std::string& text) const {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
}

void Workspace::copy_fixture(const std::string& fixture, const std::string& name) const {
    write(name, fixture_text(fixture));
}

std::string Workspace::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Workspace::files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order; sorting lets a test compare the list with a fixed
    // one.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> target_argv(const std::string& program) {
    std::vector<std::string> words{VELMOT_EMULATOR_WORDS};
    words.push_back(program);
    return words;
}

std::string target_command(const std::string& program) {
    std::string cmd;
    for (const std::string& w : target_argv(program)) {
        if (!cmd.empty()) cmd.push_back(' ');
        cmd.append(shell_quote(w));
    }
    return cmd;
}

std::string velmot_command() { return target_command(VELMOT_BINARY); }

// Replaces the calling process and does not return, so a caller that has to go on must fork first.
// If the program cannot be started, the process ends with 127, the shell's status for a command
// not found; _exit() leaves out exit handlers and the flushing of stdio buffers copied from a
// parent.
void exec_velmot(const std::vector<std::string>& args) {
    std::vector<std::string> words = target_argv(VELMOT_BINARY);
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of words, so words must be complete by now and stay
    // unchanged until the exec call. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

Result Workspace::run(const std::vector<std::string>& args) const {
    std::string cmd = velmot_command();
    for (const auto& a : args) cmd.append(1, ' ').append(shell_quote(a));
    return shell(cmd);
}

// Starts the program directly, without the words that target_argv() puts before it.
Result Workspace::run_program(const std::string& program, const std::vector<std::string>& args) const {
    std::string cmd = shell_quote(program);
    for (const auto& a : args) cmd.append(1, ' ').append(shell_quote(a));
    return shell(cmd);
}

Result Workspace::shell(const std::string& command) const {
    // Standard error goes to a file beside the workspace, not into it.
    const std::string errors = dir_.string() + ".stderr";
    // The result has the form cd 'dir' && (command) 2>'dir.stderr'. The parentheses make the
    // redirection cover the whole command, even when it consists of several commands or a
    // pipeline.
    std::string cmd("cd ");
    cmd.append(shell_quote(dir_.string())).append(" && (").append(command).append(") 2>").append(shell_quote(errors));
    Result r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    // The pipe is read to its end before pclose(), as a child with much output would otherwise
    // block on a full pipe or be stopped by its closing. Appending by count keeps zero bytes.
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.console.append(buf.data(), n);
    const int st = ::pclose(p);
    // Exit statuses lie in 0 to 255, so -1 cannot be confused with one; it marks a shell that did
    // not exit normally.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(errors, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    r.errors = s.str();
    // The file lies beside dir_, where the destructor's removal does not reach it.
    std::filesystem::remove(errors);
    return r;
}

bool have_tool(const std::string& tool) {
    return std::system(("command -v " + shell_quote(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string fixture_text(const std::string& name) {
    std::ifstream in(std::string(VELMOT_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// These strings are built at program start, in no fixed order relative to the namespace-scope
// objects of other source files, so such objects must not be initialised from them.
const std::string kBanner = " NS32K Assembler V1.2 27.5.2016 QX\n";
const std::string kProgress = "       lines processed.";
const std::string kSorry = "Sorry, but there was a bug ...\n";
const std::string kUsage =
    "Use : velmot filename <out filename> <-list> <-code> <-mif> <-bin> <-ihex> <-n>\n"
    "Default : output format 32 bit hex, filename \"boot_rom.txt\" and size -1 .\n"
    "Options are :\n"
    "<out filename> : name of output file\n"
    "<-list> : a listfile is produced, name is filename.LST\n"
    "<-code> : the listfile includes the opcodes\n"
    "<-mif>  : output format mif, default filename \"bootcode.mif\"\n"
    "<-bin>  : output format binary, default filename \"code.bin\"\n"
    "<-ihex> : output format Intel Hex, default filename \"image.hex\"\n"
    "  Only Intel Hex: if size=0 then the output file is as short as possible.\n"
    "<-n> : size of generated code in kbytes, valid values are 0,1,2,4,8,16 and 32\n";
const std::string kRomError = "Error : ROM File not large enough !\n";

// The counter is rewritten in place over the leading blanks of kProgress, once per full thousand:
// 2500 lines give the phrase, then a carriage return with 1000 and another with 2000. The final
// count is added by closing_console().
std::string progress(long lines) {
    std::string s = kProgress;
    for (long n = 1000; n <= lines; n += 1000) s.append("\r").append(col6(n));
    return s;
}

std::string closing_console(const Counts& c) {
    std::string s = kBanner + progress(c.lines) + c.reading;
    s.append("\r").append(col6(c.lines)).append("\n");
    s.append(col6(c.labels)).append(" Destination-Labels\n");
    s.append(col6(c.folds)).append(" times Branch-folding.\n");
    s.append(col6(c.refs)).append(" Source-Labels.\n");
    for (int n : c.passes) s.append(col6(n)).append(" DISPs were optimized\n");
    return s.append(c.evaluation);
}

std::string ok_console(const Counts& c) {
    std::string s = closing_console(c) + c.writer;
    // A negative count stands for no listing; zero still prints the line.
    if (c.listed >= 0) {
        s.append(" write LIST-File ... ").append(std::to_string(c.listed)).append(" bytes source text\n");
    }
    return s + summary_line(c.bytes, c.opcodes, c.consts);
}

std::string summary_line(long bytes, int opcodes, int consts) {
    std::string s(1, ' ');
    s.append(std::to_string(bytes)).append(" bytes , ").append(std::to_string(opcodes)).append(" opcodes , ");
    return s.append(std::to_string(consts)).append(" consts.\n");
}

// The error message overwrites the progress line from its first column, hence the carriage return;
// lines_before decides how many thousands were shown by then.
std::string error_console(const std::string& error_line, long lines_before) {
    return kBanner + progress(lines_before) + "\r" + error_line + "\n" + kSorry;
}

std::string error_line(int line, const std::string& token, const std::string& text, const std::string& file) {
    return "Error in line " + std::to_string(line) + " : *" + token + "*" + text + " (" + file + ")";
}

std::string image_full(long index) {
    return std::string("\nRange check error : index ")
        .append(std::to_string(index))
        .append(" outside table MEM_AR (0..")
        .append(std::to_string(kImageBytes - 1))
        .append(", capacity ")
        .append(std::to_string(kImageBytes))
        .append(")\n");
}

// The same seven blanks that statement() appends to a token before its table search, so this is
// how such a token appears in an error message. It fits tokens short enough to leave room for all
// seven.
std::string key(const std::string& token) { return token + std::string(7, ' '); }

// The name may have at most 12 characters: the subtraction is unsigned and would wrap for a longer
// one.
std::string pad12(const std::string& name) { return name + std::string(12 - name.size(), ' '); }

namespace {

// The image with its gaps filled.
std::vector<unsigned char> filled(const std::vector<int>& image, unsigned char fill) {
    std::vector<unsigned char> out;
    // A gap becomes 0x00 in the two word formats but 0xFF in binary and Intel Hex, so an expected
    // image keeps its gaps marked until the format is known.
    for (int b : image) out.push_back(b == kGap ? fill : static_cast<unsigned char>(b));
    return out;
}

// One line of eight digits per 32-bit word, little-endian, the last word
// completed with zero bytes, then zero words up to `depth` words.
std::vector<std::string> word_lines(std::vector<unsigned char> bytes, std::size_t depth) {
    while (bytes.size() % 4) bytes.push_back(0);
    // The bytes now fill whole words, so i + 3 stays in range. The bytes 11 22 33 44 55 give
    // 44332211 and 00000055.
    std::vector<std::string> words;
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        words.push_back(hex2(bytes[i + 3]) + hex2(bytes[i + 2]) + hex2(bytes[i + 1]) + hex2(bytes[i]));
    while (words.size() < depth) words.push_back("00000000");
    return words;
}

std::string hex_text(const std::vector<int>& image, std::size_t rom) {
    std::string out;
    for (const auto& w : word_lines(filled(image, 0x00), rom / 4)) out += w + "\r\n";
    return out;
}

// DEPTH counts every word written: the ROM's, the image's when they are more,
// and at least one.
std::string mif_text(const std::vector<int>& image, std::size_t rom, const std::string& source_arg) {
    const std::vector<std::string> words = word_lines(filled(image, 0x00), std::max<std::size_t>(rom / 4, 1));
    std::string out = "-- Program Source : " + source_arg + "\r\n\r\nWIDTH=32;\r\nDEPTH=" +
                      std::to_string(words.size()) +
                      ";\r\n\r\nADDRESS_RADIX=UNS;\r\nDATA_RADIX=HEX;\r\n\r\nCONTENT BEGIN\r\n";
    long n = 0;
    for (const auto& w : words) out += col6(n++) + " : " + w + " ;\r\n";
    return out + "END;\r\n";
}

std::string bin_file(const std::vector<int>& image, std::size_t rom) {
    std::vector<unsigned char> bytes = filled(image, 0xFF);
    // The ROM size can only lengthen the file; a larger image is not cut, and with size 0 the
    // image keeps its own length.
    if (bytes.size() < rom) bytes.resize(rom, 0xFF);
    return std::string(bytes.begin(), bytes.end());
}

// 32-byte data records from address 0, FF-filled to a whole record and to the
// ROM size; an extended linear address record starts every further 64k block;
// then the end record.
std::string ihex_text(const std::vector<int>& image, std::size_t rom) {
    std::vector<unsigned char> bytes = filled(image, 0xFF);
    // Rounds up to a whole record: 40 bytes become 40 + 32 - 8 = 64. The ROM size must itself be a
    // multiple of 32, because the loop below reads 32 bytes for every record.
    if (bytes.size() % 32) bytes.resize(bytes.size() + 32 - bytes.size() % 32, 0xFF);
    if (bytes.size() < rom) bytes.resize(rom, 0xFF);
    std::string out;
    for (std::size_t a = 0; a < bytes.size(); a += 32) {
        if (a > 0 && a % 0x10000 == 0) {
            const unsigned hi = static_cast<unsigned>(a >> 16);
            // The 6 is the sum of the length byte 2 and the type byte 4. At address 0x10000, hi is
            // 1 and the checksum 0x100 - 7 = F9, giving :020000040001F9.
            out += ":02000004" + hex2(hi >> 8) + hex2(hi) + hex2(0x100 - ((6 + (hi >> 8) + hi) & 0xFF)) + "\r\n";
        }
        const unsigned low = static_cast<unsigned>(a & 0xFFFF);
        unsigned sum = 0x20 + (low >> 8) + (low & 0xFF);
        std::string line = ":20" + hex2(low >> 8) + hex2(low) + "00";
        for (std::size_t i = a; i < a + 32; ++i) {
            line += hex2(bytes[i]);
            sum += bytes[i];
        }
        // The checksum brings the record's byte sum to zero modulo 256. For 32 bytes of FF at
        // address 0 the sum is 0x20 + 0x1FE0 = 0x2000; 0x100 - 0 is then cut to 00 by hex2().
        out += line + hex2(0x100 - (sum & 0xFF)) + "\r\n";
    }
    return out + ":00000001FF\r\n";
}

}  // namespace

std::string image_file(Format format, const std::vector<int>& image, std::size_t rom, const std::string& source_arg) {
    switch (format) {
        case Format::Hex: return hex_text(image, rom);
        case Format::Mif: return mif_text(image, rom, source_arg);
        case Format::Bin: return bin_file(image, rom);
        case Format::Ihex: return ihex_text(image, rom);
    }
    return {};
}

std::string image_file(Format format, const std::string& bytes, std::size_t rom, const std::string& source_arg) {
    std::vector<int> image;
    // Going through unsigned char keeps a byte such as 0xFF at 255; a signed char would yield -1.
    for (unsigned char c : bytes) image.push_back(c);
    return image_file(format, image, rom, source_arg);
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Splits at line feeds and leaves carriage returns in place, so CRLF lines keep their \r. A final
// line end adds no empty line, while an unfinished last line is kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
        lines.push_back(text.substr(from, lf - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

std::string byte_source(const std::string& bytes) {
    std::string s;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        s += "        .BYTE ";
        for (std::size_t j = i; j < bytes.size() && j < i + 8; ++j) {
            if (j > i) s += ",";
            // The quote after X belongs to the number and has no closing partner, so two bytes
            // read X'41,X'42.
            s.append("X'").append(hex2(static_cast<unsigned char>(bytes[j])));
        }
        s += "\r\n";
    }
    return s;
}

// Cuts the value to its low byte, which callers rely on when they pass a whole upper address or a
// checksum of 0x100.
std::string hex2(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
    return buf;
}

std::string hex_bytes(const std::string& raw) {
    std::string out;
    char buf[4];
    for (unsigned char c : raw) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty()) out.push_back(' ');
        out.append(buf);
    }
    return out;
}

// Six columns are a minimum; a longer number is written in full.
std::string col6(long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6ld", n);
    return buf;
}

std::string join(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts) {
        // Skipping empty parts avoids doubled blanks, so the result stays comparable with
        // hex_bytes().
        if (p.empty()) continue;
        if (!s.empty()) s.push_back(' ');
        s.append(p);
    }
    return s;
}

std::string repeat_bytes(const std::string& byte, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (!s.empty()) s.push_back(' ');
        s.append(byte);
    }
    return s;
}

Assembly assemble_in(const Workspace& ws, const std::vector<std::string>& args) {
    const Result r = ws.run(args);
    Assembly a;
    a.status = r.status;
    a.console = r.console;
    // The image is looked for under the default binary name, so the arguments must choose that
    // format and name no other output file. A code.bin already in the workspace would count as
    // well.
    a.has_image = ws.exists("code.bin");
    if (a.has_image) a.image = hex_bytes(ws.read("code.bin"));
    return a;
}

Assembly assemble_bin(const std::string& source) {
    Workspace ws;
    ws.write("prog.s", source);
    return assemble_in(ws);
}

std::string zero_words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "00000000\r\n";
    return s;
}

std::string list_adr(unsigned address) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X  ", address);
    return buf;
}

// The digits may number at most 18, as the unsigned padding count would wrap beyond that.
std::string list_code(const std::string& digits) { return digits + std::string(18 - digits.size(), ' '); }

void expect_images(const std::vector<ImageCase>& cases, const std::string& head) {
    for (const ImageCase& c : cases) {
        const Assembly a = assemble_bin(head + c.source);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the source
        // in the message tells which case it was.
        EXPECT_EQ(a.status, 0) << c.source << "\n" << a.console;
        EXPECT_EQ(a.image, c.bytes) << c.source;
    }
}

}  // namespace velmot::e2e
