// The file layer of the token reader: a source file read into memory once and
// then handed out one character at a time. Speed: a file is mapped into
// memory rather than copied (a fresh page costs some microseconds), unless
// its lone line ends (a line feed or a carriage return alone) must be
// completed to carriage return and line feed. A UTF-8 byte-order mark at the
// start of a file is not part of its text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmot {

constexpr char CTRL_Z = 26;

// The largest source or include file read; a larger one is refused.
constexpr long long MAX_SOURCE_BYTES = 16LL * 1024 * 1024;

class SourceFile {
public:
    SourceFile() = default;
    SourceFile(SourceFile&& other) noexcept;
    SourceFile& operator=(SourceFile&& other) noexcept;
    ~SourceFile();

    // Reads the whole file; false when it cannot be opened or read, is not a
    // regular file or is larger than MAX_SOURCE_BYTES. A file that is cut
    // short while it is mapped ends the program with a message and exit
    // status 1 (see source_file.cpp), before any output file exists.
    bool open(const std::string& name);
    // Reads the program's standard input whole, whatever it is (a pipe, a
    // terminal, a file), to the same limit; false with the reason in
    // open_error when it cannot be read or is larger than MAX_SOURCE_BYTES.
    // The descriptor stays open.
    bool open_standard_input();
    // Why the last open failed, as the system says it ("No such file or
    // directory", "Is a directory", ...).
    const std::string& open_error() const { return open_error_; }
    // Makes the given text the file's content (used by tests and by open):
    // the text after a byte-order mark, its lone line ends completed.
    void assign(std::string text);
    // A file that is not on disk (a run in memory): its text, taken as by
    // assign, with the identity the caller gives it; without a text the open
    // fails as for a file that does not exist. A text larger than
    // MAX_SOURCE_BYTES is refused as such a file is.
    bool open_text(std::optional<std::string> text, unsigned long long dev, unsigned long long ino);
    // The same for a text in memory that is not the file's own and outlives
    // it: read where it lies, as a mapped file is (copied only when its line
    // ends must be completed).
    bool open_view(std::string_view text, unsigned long long dev, unsigned long long ino);
    void close();
    bool is_open() const { return open_; }

    // True when no character is left or the next one is Ctrl-Z. The reading
    // position never passes the first Ctrl-Z, so one compare with its place
    // (end_, found once by assign) says both.
    bool eof() const { return pos_ >= end_; }
    // True at the end of the file and before a carriage return, line feed or Ctrl-Z.
    bool eoln() const {
        if (pos_ >= end_) return true;
        char c = data_[pos_];
        return c == '\r' || c == '\n';
    }
    // The next character; Ctrl-Z at the end of the file.
    char read() { return pos_ < end_ ? data_[pos_++] : CTRL_Z; }
    // Skips the rest of the line and its line end. Mostly called at a
    // carriage return, when only its line feed is left: that is done here.
    void skip_line() {
        if (pos_ < end_ && data_[pos_] == '\n') {
            ++pos_;
            return;
        }
        skip_to_next_line();
    }

    // For readers that take a run of characters at once: the characters
    // left before the end of the file or its first Ctrl-Z are
    // [cursor(), limit()); advance(n) reads n of them (n <= limit() - cursor()).
    const char* cursor() const { return data_ + pos_; }
    const char* limit() const { return data_ + end_; }
    void advance(std::size_t n) { pos_ += n; }

    // Number of characters read so far: the position of the next one.
    std::size_t pos() const { return pos_; }
    // The file's text as read (after a byte-order mark, lone line ends
    // completed); positions count from its start.
    std::string_view text() const { return std::string_view(data_, size_); }
    // Identity of the opened file on disk (0 for a text given by assign).
    unsigned long long dev() const { return dev_; }
    unsigned long long ino() const { return ino_; }

private:
    void skip_to_next_line();
    void take_text();  // sets end_ and the read position for the text in data_
    void unmap();  // lets go of the mapping or the view the text lies in

    const char* data_ = "";  // the text: in the mapping of the file, a view, or in owned_
    std::size_t size_ = 0;
    std::string owned_;      // the text when it is not mapped
    void* map_ = nullptr;    // the mapping of the file, if the text lies in it
    const char* view_ = nullptr;  // the memory of a view (open_view), if the text lies in it
    std::size_t map_size_ = 0;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;  // the first Ctrl-Z in the text, or its size
    bool open_ = false;
    unsigned long long dev_ = 0, ino_ = 0;
    std::string open_error_;
};

// Speed: memory the run has written already costs no page faults, a fresh
// page costs a fault and the system's zeroing of it (some microseconds each).
// So the memory of a text closed that was read rather than mapped (or of an
// output buffer) is kept as the spare, and the next large buffer (a text
// read, the output buffer of the writers) takes it. TAKE_SPARE_TEXT gives the spare (or an empty string): its
// characters are left over from its last use, and its size is the part of it
// known to be written; KEEP_SPARE_TEXT takes a buffer back (the larger of the
// two is kept).
std::string TAKE_SPARE_TEXT();
void KEEP_SPARE_TEXT(std::string&& text);

// Sets the size of a string that is about to be overwritten without writing
// its characters (resize would write n - size() zeros first): those beyond
// the old size are undefined until written. The old ones are kept.
void RESIZE_FOR_OVERWRITE(std::string& s, std::size_t n);

// Exchanges two open files with their read positions.
void CHANGE_FILE(SourceFile& fi1, SourceFile& fi2);

}  // namespace velmot
