// Helpers for end-to-end tests: run the real velmot binary on source files in
// a scratch directory and read back its console output and files.
#pragma once

#include <filesystem>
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

private:
    std::filesystem::path dir_;
};

std::string fixture_text(const std::string& name);

// n lines of "00000000" each ended by CR LF.
std::string zero_words(int n);

}  // namespace velmot::e2e
