#include "reader/source_file.h"

#include <cstdio>
#include <utility>

namespace velmot {

bool SourceFile::open(const std::string& name) {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    const bool failed = std::ferror(f) != 0;  // a directory, for one
    std::fclose(f);
    if (failed) return false;
    assign(std::move(text));
    return true;
}

// A line ended by a line feed alone reads like one ended by carriage return
// and line feed: every lone line feed gets its carriage return here, once.
void SourceFile::assign(std::string text) {
    std::size_t lone = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++lone;
    if (lone == 0) {
        data_ = std::move(text);
    } else {
        data_.clear();
        data_.reserve(text.size() + lone);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) data_.push_back('\r');
            data_.push_back(text[i]);
        }
    }
    pos_ = 0;
    open_ = true;
}

void SourceFile::close() {
    data_.clear();
    data_.shrink_to_fit();
    pos_ = 0;
    open_ = false;
}

void SourceFile::skip_line() {
    while (!eof()) {
        char c = data_[pos_++];
        if (c == '\n') return;
    }
}

void CHANGE_FILE(SourceFile& fi1, SourceFile& fi2) { std::swap(fi1, fi2); }

}  // namespace velmot
