// Helpers for end-to-end tests: run the real velmot binary on source files in
// a scratch directory and read back its console output and files.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmot::e2e {

struct Result {
    int status = -1;
    std::string console;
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

private:
    std::filesystem::path dir_;
};

std::string fixture_text(const std::string& name);

// Console texts every run shares.
extern const std::string kBanner;    // the banner line
extern const std::string kProgress;  // the progress line before its first count
extern const std::string kSorry;     // the last line of a failed run

// The summary line of a successful run: " 5 bytes , 1 opcodes , 0 consts." and
// a line end.
std::string summary_line(long bytes, int opcodes, int consts);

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

}  // namespace velmot::e2e
