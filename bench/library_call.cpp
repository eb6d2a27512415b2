// A reference for the benchmark: the library's call on the workload, as an
// embedding program makes it. It maps the source into memory (include files
// are read when asked for), assembles with the options of the command line given after
// the source's name and prints the console text, writing no file.
//
//   library_call SOURCE [OPTION...]
//
// Its instruction count against the command's (same source, same options)
// is the cost of a call beyond that of a run: bench/run.sh INSTRUCTIONS=1.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmot/velmot.h"

namespace {

std::optional<std::string> read_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    std::string text;
    if (::fstat(fd, &st) == 0 && st.st_size > 0) text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) text.resize(text.size() * 2 + 4096);
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(have);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: library_call SOURCE [OPTION...]\n", stderr);
        return 2;
    }
    const std::vector<std::string> args(argv + 1, argv + argc);
    const velmot::CommandLine command = velmot::parse_command_line(args);
    // The source is mapped: its text is handed over where it lies.
    const int fd = ::open(command.source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::fprintf(stderr, "library_call: cannot read %s\n", command.source.c_str());
        return 2;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    void* text = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : nullptr;
    ::close(fd);
    if (text == MAP_FAILED) return 2;
    const velmot::Result result = velmot::assemble(
        command.source, std::string_view(static_cast<const char*>(text), size), command.options, read_file);
    std::fwrite(result.console.data(), 1, result.console.size(), stdout);
    std::fwrite(result.errors.data(), 1, result.errors.size(), stderr);
    return result.status;
}
