#include "e2e_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace velmot::e2e {

namespace {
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
}  // namespace

Workspace::Workspace() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("velmot_e2e_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

Workspace::~Workspace() {
    std::error_code ec;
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
    std::sort(names.begin(), names.end());
    return names;
}

Result Workspace::run(const std::vector<std::string>& args) const { return run_program(VELMOT_BINARY, args); }

Result Workspace::run_program(const std::string& program, const std::vector<std::string>& args) const {
    std::string cmd("cd ");
    cmd.append(shell_quote(dir_.string())).append(" && ").append(shell_quote(program));
    for (const auto& a : args) cmd.append(1, ' ').append(shell_quote(a));
    cmd.append(" 2>&1");
    Result r;
    std::FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.console.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string fixture_text(const std::string& name) {
    std::ifstream in(std::string(VELMOT_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kBanner = " NS32K Assembler V1.2 27.5.2016 QX\n";
const std::string kProgress = "       lines processed.";
const std::string kSorry = "Sorry, but there was a bug ...\n";

std::string summary_line(long bytes, int opcodes, int consts) {
    std::string s(1, ' ');
    s.append(std::to_string(bytes)).append(" bytes , ").append(std::to_string(opcodes)).append(" opcodes , ");
    return s.append(std::to_string(consts)).append(" consts.\n");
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

std::string col6(long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6ld", n);
    return buf;
}

std::string join(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string& p : parts) {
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

}  // namespace velmot::e2e
