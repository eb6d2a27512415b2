// embed FILE...: assembles each file as `velmot FILE -bin -0` would, all in
// this one process with the velmot library, and prints the image of each as
// one line of upper-case hexadecimal digits. Include files are read from
// disk. A file that does not assemble gets an empty line, its messages go to
// standard error, and the program ends with status 1.
#include <velmot/velmot.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace {

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: embed FILE...\n";
        return 2;
    }
    velmot::Options options;
    options.format = velmot::Format::bin;
    options.rom_kbytes = 0;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const std::optional<std::string> source = read_file(name);
        if (!source) {
            std::cerr << "embed: cannot read " << name << '\n';
            std::cout << '\n';
            status = 1;
            continue;
        }
        const velmot::Result result = velmot::assemble(name, *source, options, read_file);
        if (!result.success) {
            std::cerr << result.console << result.errors;
            status = 1;
        }
        static const char digits[] = "0123456789ABCDEF";
        std::string line;
        for (const unsigned char byte : result.image()) {
            line += digits[byte >> 4];
            line += digits[byte & 15];
        }
        std::cout << line << '\n';
    }
    return status;
}
