// Colour on a terminal: while it lives, the word "error:" of each line on
// standard error is written bold red, "warning:" bold magenta and "note:"
// bold cyan, as GCC writes them. Only where standard error is a terminal and
// the environment has no NO_COLOR (of any value); elsewhere the text goes
// out as it is.
#pragma once

#include <streambuf>
#include <string>

namespace velmot {

class ColouredErrors {
public:
    ColouredErrors();   // std::cerr writes through it from here on, where colour is wanted
    ~ColouredErrors();  // writes what is held and gives std::cerr its own buffer back
    ColouredErrors(const ColouredErrors&) = delete;
    ColouredErrors& operator=(const ColouredErrors&) = delete;

    // Whether colour is wanted: standard error is a terminal, NO_COLOR is not set.
    static bool wanted();

    // One line (or the part of it up to a carriage return) as written in
    // colour: the first " error: ", " warning: " or " note: " of it, or one
    // at its start, gets its colour. The text without such a word as it is.
    static std::string coloured(const std::string& line);

private:
    // Holds the text up to each line end (or carriage return), so that the
    // kind of a line is found whole however its pieces are written.
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(std::streambuf* to) : to_(to) {}
        void drain_all();

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;
        int sync() override;

    private:
        void drain_lines();
        std::streambuf* to_;
        std::string held_;
    };

    Buffer* buffer_ = nullptr;
    std::streambuf* previous_ = nullptr;
};

}  // namespace velmot
