// velmot as a library: the NS32K assembler of the velmot program, called
// from another program. A call assembles one source held in memory, reads
// its include files through a callback, and hands back every output in
// memory: the files the command would write, its console text, its standard
// error text and its diagnostics as records. The command `velmot` is built
// on this library: for the same source and options both give the same bytes.
//
// Threads: the assembler keeps the state of a run in one object, so calls
// are serialised by a mutex inside the library. Any number of threads may
// call assemble() at the same time; each call gets its own correct result,
// one call running at a time. A callback of the call is called while the
// lock is held: it must not call the library itself.
//
// Link with the CMake package: find_package(velmot) and target velmot::velmot.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmot {

// The image formats; the values are those of the command's options.
enum class Format : int {
    mif = 0,   // -mif   memory initialisation file, default name "bootcode.mif"
    hex = 1,   //        32-bit hexadecimal words, default name "boot_rom.txt"
    bin = 2,   // -bin   raw binary, default name "code.bin"
    ihex = 3,  // -ihex  Intel HEX, default name "image.hex"
    srec = 4,  // -srec  Motorola S-records, default name "image.srec"
    coe = 5,   // -coe   Xilinx COE, default name "bootcode.coe"
    carray = 6,  // -carray  a C header with the image as an array, default name "image.h"
};

// The settings of a run: the options of the command line.
struct Options {
    Format format = Format::hex;
    std::string image;        // the image file's name; empty: the format's default name
    int rom_kbytes = 1;       // -0 .. -512: the ROM size in kbytes: 0, 1, 2, 4, 8, ... 512 (0: the image alone)
    int lanes = 1;            // -lanes N: 1, or the image split into 2 or 4 byte lanes, one file each
    int fill = -1;            // -fill HH: the byte of unused ROM space and gaps, 0..255; -1: the format's own
    int word_width = 32;      // -w8, -w16, -w32: the word of the hex text and MIF images, in bits
    bool listing = false;     // -list: the listing, named after the source with ".LST" appended
    bool listing_code = false;  // -code: the listing shows the code bytes
    bool symbols = false;     // -sym: the symbol file, named after the source with ".SYM" appended
    bool keep_going = false;  // -k: the reading pass goes on after an error
    bool quiet = false;       // -q: no console text unless the run fails (then all of it)
    bool make_rule = false;   // -MD: the make rule "IMAGE: SOURCE INCLUDE..." as the output IMAGE.d
    std::vector<std::string> include_dirs;  // -IFOLDER: searched for include files, in order
    std::vector<std::string> defines;       // -DNAME or -DNAME=VALUE, without the -D
};

// Supplies an include file's text by the path the assembler looks for, or
// std::nullopt when there is none. The paths are tried in the command's
// order: the name as written; for a relative name, the name in the folder of
// the source's name (when that name has a folder), then in each include
// folder of the options. The first text supplied is read.
using IncludeReader = std::function<std::optional<std::string>(const std::string& path)>;

// An include reader that looks the paths up in a map.
IncludeReader include_map(std::map<std::string, std::string> files);

enum class Severity { error, warning, note };

// One line of standard error that says error, warning or note. A message
// about a place in a source ("FILE:LINE:COLUMN: error: TEXT") has its file,
// line and column (a note names where the reader came from: "included from
// here", "in expansion of macro 'M'"); one about the run itself ("velmot:
// error: TEXT": an option, an output file) has an empty file and line and
// column 0.
struct Diagnostic {
    std::string file;
    int line = 0;
    int column = 0;
    Severity severity = Severity::error;
    std::string text;
};

// An output of the run: a file as the command writes it.
struct Output {
    std::string kind;   // "image" (with lanes, one per lane, in order), "listing", "symbols", "make rule", or "other"
    std::string name;   // its name, as the command names it
    std::string bytes;  // its content
};

struct Result {
    // The command's exit status: 0 success, 1 a failed run (its errors are
    // in console and diagnostics), 201 a full table, 202 an image larger than
    // the ROM (written all the same), else the system's error number.
    int status = 1;
    bool success = false;  // status 0
    // The outputs in the order written, as the command writes them: all of
    // them when the run succeeded (status 0, 202); none when it failed, but
    // the listing of a failed run with keep_going and listing.
    std::vector<Output> files;
    std::string console;   // what the command writes to standard output
    std::string errors;    // what the command writes to standard error
    std::vector<Diagnostic> diagnostics;  // the errors, warnings and notes as records, in the order of errors

    // The bytes of the output of that kind or name; empty when there is none.
    std::string image() const { return bytes_of("image"); }
    std::string listing() const { return bytes_of("listing"); }
    std::string symbols() const { return bytes_of("symbols"); }
    const Output* file(std::string_view name) const;

private:
    std::string bytes_of(std::string_view kind) const;
};

// Assembles the source text, named source_name (the command's first
// argument: it names the listing and symbol files and stands in messages),
// with the options; include files come from the reader (without one, no
// include file is found). Nothing is read from or written to the file
// system.
Result assemble(const std::string& source_name, std::string_view source_text, const Options& options = {},
                const IncludeReader& includes = {});

// The version of the library and of the command built on it ("1.2.0").
const char* version();

// ------------------------------------------------------- the command line
// The arguments of the command (without the program's name) as settings:
// the source file's name first, then the options. Arguments that fit no
// option are kept, in order: the run warns about them; so are the messages
// about options that cannot be used (a value missing or wrong): the run
// reports them and fails.
struct CommandLine {
    std::string source;
    Options options;
    std::vector<std::string> unrecognised;
    std::vector<std::string> errors;
};
CommandLine parse_command_line(const std::vector<std::string>& args);

// A run as the command makes it: the source and include files from the file
// system, the outputs written as files, all or none of them (each through a
// temporary beside its target, renamed when all are complete), the console
// text to standard output (to standard error when an output goes to
// standard output), the diagnostics to standard error. Returns the exit
// status, as Result::status.
int assemble_files(const CommandLine& command);

}  // namespace velmot
