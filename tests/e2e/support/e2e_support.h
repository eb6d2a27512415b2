// Helpers for end-to-end tests: run the real velmot binary on source files in
// a scratch directory and read back its console output and files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmot::e2e {

struct Result {
    int status = -1;
    std::string console;  // standard output
    std::string errors;   // standard error: the diagnostics for editors
};

class Workspace {
public:
    Workspace();
    ~Workspace();
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const;
    void copy_fixture(const std::string& fixture, const std::string& name) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
    std::vector<std::string> files() const;
    // Runs velmot in the workspace with the given arguments.
    Result run(const std::vector<std::string>& args) const;
    // Runs another program in the workspace; its standard error goes to the console too.
    Result run_program(const std::string& program, const std::vector<std::string>& args) const;
    // Runs a shell command in the workspace.
    Result shell(const std::string& command) const;

private:
    std::filesystem::path dir_;
};

std::string fixture_text(const std::string& name);

// The words that start a program built for the target: in a cross build the
// emulator and its arguments first, then the program. Tests start velmot
// only through these (and Workspace::run), so that they run in a cross build
// too.
std::vector<std::string> target_argv(const std::string& program);
// The same, quoted for the shell.
std::string target_command(const std::string& program);
// The shell command that starts velmot (without arguments).
std::string velmot_command();
// Replaces the process (a forked child) by velmot with these arguments;
// exits with 127 where it cannot start.
[[noreturn]] void exec_velmot(const std::vector<std::string>& args);

// A word quoted for the shell.
std::string shell_quote(const std::string& s);
// Whether a command of that name is on the PATH.
bool have_tool(const std::string& tool);

// ---------------------------------------------------------------------------
// Console texts

extern const std::string kBanner;    // the banner line
extern const std::string kProgress;  // the progress line before its first count
extern const std::string kSorry;     // the last line of a failed run
extern const std::string kUsage;     // the eleven lines of the usage text
extern const std::string kRomError;  // the image writers' line for an image larger than the ROM

// What a run prints besides its fixed texts. Every field starts at what a run
// without it prints, so a case names only what it has.
struct Counts {
    long lines = 0;              // source lines read
    int labels = 0;              // label definitions (" Destination-Labels")
    int folds = 0;               // labels folded into a BR (" times Branch-folding.")
    int refs = 0;                // label references (" Source-Labels.")
    std::vector<int> passes{};   // fields shrunk by each displacement pass (" DISPs were optimized")
    long bytes = 0;              // image size in the summary
    int opcodes = 0;             // instruction statements in the summary
    int consts = 0;              // .EQU constants in the summary
    std::string reading{};       // warnings of the reading pass (fewer than 1000 lines)
    std::string evaluation{};    // warnings of the deferred calculations
    std::string writer{};        // what the image writer prints, such as kRomError
    long listed = -1;            // source characters the listing writer counts; -1: no listing
};

// The progress line and the counts rewritten into it while `lines` lines are read.
std::string progress(long lines);
// The console of an error-free run up to the image writer: banner, progress,
// the final line count, the label counts, the displacement passes and the
// warnings of the deferred calculations.
std::string closing_console(const Counts& c);
// The whole console of an error-free run: closing_console, the image writer's
// and the listing writer's lines and the summary.
std::string ok_console(const Counts& c);
// The summary line of a successful run: " 5 bytes , 1 opcodes , 0 consts." and
// a line end.
std::string summary_line(long bytes, int opcodes, int consts);

// The console of a run whose reading pass stopped with `error_line` (written
// over the progress count) after `lines_before` completed lines.
std::string error_console(const std::string& error_line, long lines_before = 0);
// "Error in line 3 : *FOO       * Syntax Error (prog.s)": the text starts with its blank.
std::string error_line(int line, const std::string& token, const std::string& text,
                       const std::string& file = "prog.s");
// A mnemonic search key as error lines show it: the token with seven blanks appended.
std::string key(const std::string& token);
// A label name blank-filled to twelve characters.
std::string pad12(const std::string& name);

// The capacities of the code image (bytes), of the statement records and of
// the label references: a ROM of 512 kbytes, the largest, full of code, a
// record for each byte, a reference for every two and four bytes of code
// image for each.
constexpr long kImageBytes = 2097152;
constexpr long kRecords = 524289;
constexpr long kReferences = 262144;
// The range check's line for index `index` beyond the code image.
std::string image_full(long index = kImageBytes);

// ---------------------------------------------------------------------------
// Reference images

enum class Format { Hex, Mif, Bin, Ihex };

// An alignment gap in an image: 00 in the hex text and MIF files, FF in the
// binary and Intel HEX files.
constexpr int kGap = -1;

// The file velmot writes in `format` for an image of these bytes (0..255 or
// kGap) and a ROM of `rom` bytes; `source_arg` is the source file name as the
// command line gives it (the MIF header names it).
std::string image_file(Format format, const std::vector<int>& image, std::size_t rom,
                       const std::string& source_arg = "prog.s");
// The same for an image without gaps, one char per byte.
std::string image_file(Format format, const std::string& bytes, std::size_t rom,
                       const std::string& source_arg = "prog.s");

// ---------------------------------------------------------------------------
// Texts and bytes

// The lines, every one ended by CR LF.
std::string crlf(const std::vector<std::string>& lines);
// The lines of a text split at its line feeds, the last one kept when it has
// none.
std::vector<std::string> lines_of(const std::string& text);
// A source whose .BYTE directives give exactly these bytes, eight a line.
std::string byte_source(const std::string& bytes);
// Two upper-case hexadecimal digits of the low byte of v.
// The listing's address column: eight hex digits and two blanks.
std::string list_adr(unsigned address);

// The listing's code column: the hex digits of up to eight bytes,
// blank-filled to 18 characters.
std::string list_code(const std::string& digits);

std::string hex2(unsigned v);
// Bytes as "8F 0A ...", upper-case hexadecimal pairs.
std::string hex_bytes(const std::string& raw);
// n right-aligned in six columns.
std::string col6(long n);
// The non-empty parts joined by single blanks.
std::string join(std::initializer_list<std::string> parts);
// n copies of a hexadecimal byte joined by blanks: "FF FF ...".
std::string repeat_bytes(const std::string& byte, int n);

// A run that writes a binary image.
struct Assembly {
    int status = -1;
    std::string console;
    bool has_image = false;
    std::string image;  // code.bin as hex_bytes
};
// Runs velmot in the workspace with the arguments and reads code.bin.
Assembly assemble_in(const Workspace& ws, const std::vector<std::string>& args = {"prog.s", "-bin", "-0"});
// Writes the source as prog.s and assembles it into code.bin of exactly its
// own size (-bin -0).
Assembly assemble_bin(const std::string& source);

// n lines of "00000000" each ended by CR LF.
std::string zero_words(int n);

// A source and the bytes of its image as hex_bytes shows them.
struct ImageCase {
    std::string source;
    std::string bytes;
};
// Assembles each source with assemble_bin (after the common head) and
// expects a successful run whose image is exactly its bytes.
void expect_images(const std::vector<ImageCase>& cases, const std::string& head = "");

}  // namespace velmot::e2e
