// The file layer of the token reader: a source file read into memory once and
// then handed out one character at a time.
#pragma once

#include <string>

namespace velmot {

constexpr char CTRL_Z = 26;

class SourceFile {
public:
    // Reads the whole file; false when it cannot be opened or read.
    bool open(const std::string& name);
    // Makes the given text the file's content (used by tests and by open).
    void assign(std::string text);
    void close();
    bool is_open() const { return open_; }

    // True when no character is left or the next one is Ctrl-Z.
    bool eof() const { return pos_ >= data_.size() || data_[pos_] == CTRL_Z; }
    // True at the end of the file and before a carriage return, line feed or Ctrl-Z.
    bool eoln() const {
        if (pos_ >= data_.size()) return true;
        char c = data_[pos_];
        return c == '\r' || c == '\n' || c == CTRL_Z;
    }
    // The next character; Ctrl-Z at the end of the file.
    char read() { return eof() ? CTRL_Z : data_[pos_++]; }
    // Skips the rest of the line and its line end.
    void skip_line();

private:
    std::string data_;
    std::size_t pos_ = 0;
    bool open_ = false;
};

// Exchanges two open files with their read positions.
void CHANGE_FILE(SourceFile& fi1, SourceFile& fi2);

}  // namespace velmot
