// The program's standard output: std::cout writes through a buffer of its
// own that hands the text to descriptor 1 with write(2), so that a failed
// write (a full disk, a closed pipe with SIGPIPE ignored) is known, with its
// error number, when the program ends.
#pragma once

#include <cstddef>
#include <streambuf>

namespace velmot {

class StandardOutput {
public:
    StandardOutput();   // std::cout writes through it from here on; closed descriptors 0 to 2 are held
    ~StandardOutput();  // std::cout gets its own buffer back
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;

    // Flushes std::cout. When a write has failed, writes
    // "velmot: error: standard output: TEXT" to standard error and returns
    // the status the program ends with: the given one when it already tells
    // of a failure, else the error number. Without a failure: the status.
    int finish(int status);

private:
    class Buffer : public std::streambuf {
    public:
        Buffer() { setp(text_, text_ + sizeof text_); }
        int error = 0;  // the error number of the first failed write
    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        void drain();
        void send(const char* s, std::size_t n);
        char text_[8192];
    };

    Buffer buffer_;
    std::streambuf* previous_;
};

}  // namespace velmot
