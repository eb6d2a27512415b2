// The page's entry point into the assembler: a source text in, the image
// file, the listing, the console text and the diagnostics out, all held in
// the module's memory until the next call. The runs read and write a folder
// of the module's in-memory file system, as the command does on disk.
#include <emscripten/emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "state/state.h"

namespace {

namespace fs = std::filesystem;

const char* const FOLDER = "/velmot";
const char* const SOURCE = "prog.s";

struct Outcome {
    int status = 0;
    bool written = false;  // whether the image file was written
    std::string image;     // its bytes
    std::string listing;
    std::string console;
    std::string diagnostics;
};
Outcome last;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The words of a blank-separated option text.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> w;
    std::istringstream in(text);
    for (std::string word; in >> word;) w.push_back(word);
    return w;
}

}  // namespace

extern "C" {

// Assembles the source as prog.s with the options (blank-separated, as on
// the command line after the file name; the image goes to image_name) and
// returns the exit status the command would return.
EMSCRIPTEN_KEEPALIVE int velmot_assemble(const char* source, const char* options, const char* image_name) {
    // The outputs are made readable as on a desktop (the module's own file
    // mode mask would leave them without permissions).
    ::umask(022);
    // A fresh folder for every run: nothing of the last one is left.
    std::error_code ec;
    if (::chdir("/") != 0) return 1;
    fs::remove_all(FOLDER, ec);
    fs::create_directories(FOLDER, ec);
    if (::chdir(FOLDER) != 0) return 1;
    {
        std::ofstream out(SOURCE, std::ios::binary);
        out << source;
    }
    std::vector<std::string> args{SOURCE, image_name};
    for (std::string& w : words(options)) args.push_back(std::move(w));
    std::ostringstream console, diagnostics;
    velmot::SET_CONSOLE(&console);
    velmot::SET_DIAGNOSTICS(&diagnostics);
    last = Outcome{};
    last.status = velmot::RUN(args);
    velmot::SET_CONSOLE(nullptr);
    velmot::SET_DIAGNOSTICS(nullptr);
    last.console = console.str();
    last.diagnostics = diagnostics.str();
    last.written = fs::exists(image_name, ec);
    if (last.written) last.image = read_file(image_name);
    const std::string listing = std::string(SOURCE) + ".LST";
    if (fs::exists(listing, ec)) last.listing = read_file(listing);
    return last.status;
}

// The outputs of the last call.
EMSCRIPTEN_KEEPALIVE const char* velmot_image_data() { return last.image.data(); }
EMSCRIPTEN_KEEPALIVE int velmot_image_size() { return static_cast<int>(last.image.size()); }
EMSCRIPTEN_KEEPALIVE int velmot_image_written() { return last.written; }
EMSCRIPTEN_KEEPALIVE const char* velmot_listing() { return last.listing.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* velmot_console() { return last.console.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* velmot_diagnostics() { return last.diagnostics.c_str(); }

}  // extern "C"
