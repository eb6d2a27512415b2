// The output files of a run (image, listing and any later file) are written
// together or not at all: each goes to a temporary file beside its target,
// and only when every output is complete are the temporaries renamed over
// their targets. A failure leaves every existing file as it was. A run in
// memory (IN_MEMORY) keeps each output as a text instead, and commits them
// to COMMITTED_OUTPUTS.
#pragma once

#include <cstddef>
#include <string>

namespace velmot {

// The image name that stands for the program's standard output: written
// there directly, whole, when every output is complete.
inline constexpr const char* STANDARD_OUTPUT_NAME = "-";

// Checks, before anything is written, that no output names an input file of
// the run (INPUT_FILES: the source and every include file) or another output.
// Writes one error line and returns false on a collision. Without `image`
// (the listing of a failed run) the image is left out.
bool CHECK_OUTPUT_NAMES(bool image = true);

// Whether the file a name leads to is the program's standard output (a
// pipe, a terminal, a file): the run then writes its console text to
// standard error.
bool IS_STANDARD_OUTPUT(const std::string& name);

// The pattern of the temporary that an output to `target` is written to,
// for mkstemp: ".NAME.velmot-XXXXXX" in the target's folder, so that the
// rename that completes it stays on one file system, and a file left by a
// run that was killed is hidden and named after its target.
std::string TEMPORARY_PATTERN(const std::string& target);

// Installs the handler of SIGINT, SIGTERM, SIGHUP and SIGPIPE (those not
// ignored when the program was started): it removes the temporaries of the
// outputs being written and ends the program by the signal. For the
// program's main only; files already there are never touched by it.
void CATCH_INTERRUPTS();

// An output being written: to a temporary beside the target (the target of
// a symbolic link), created by the constructor, or, when the name leads to
// something that is not a regular file (a pipe, a terminal, a device, a
// FIFO, a socket), collected whole and written to the name as given by
// COMMIT_OUTPUTS. A failure stops the run with a message naming the file
// and the system's error.
//
// Speed: the writer formats its text through a pointer into a buffer of
// memory the run has written already (TAKE_SPARE_TEXT), which is handed to
// the file whenever it is full: an output of any size costs no new pages.
// A writer keeps its own pointer p:
//     char* p = file.start();
//     p = file.room(p, n);   // before writing n <= ROOM_MAX characters at p
//     p = file.room(p);      // before writing one line (at most LINE_ROOM)
//     ... write them, p += n ...
//     file.finish(p);
// Writing may run up to SLACK characters beyond the room asked for (a fixed
// size copy); only the characters up to p count.
class OutputFile {
public:
    static constexpr std::size_t ROOM_MAX = std::size_t{64} << 10;
    static constexpr std::size_t SLACK = 64;
    static constexpr std::size_t LINE_ROOM = 512;

    explicit OutputFile(const std::string& name);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    char* start() const { return buf_; }
    char* room(char* p, std::size_t n) {
        if (static_cast<std::size_t>(limit_ - p) >= n) [[likely]]
            return p;
        return flush(p);
    }
    // Room for one line of any output: LINE_ROOM characters.
    char* room(char* p) { return room(p, LINE_ROOM); }
    // n characters of any number; returns the pointer behind them.
    char* put(char* p, const char* text, std::size_t n);
    // The characters of a string literal.
    template <std::size_t N>
    char* put(char* p, const char (&text)[N]) {
        return put(p, text, N - 1);
    }
    // Hands the text up to p to the file and returns start(); in a run in
    // memory the buffer is the text: it grows, and the place after the text
    // kept is returned.
    char* flush(char* p);
    // Hands the rest to the file and closes it.
    void finish(char* p);

private:
    void send(const char* text, std::size_t n);
    char* grow(char* p, std::size_t n);  // in memory: room for n more characters after p

    std::string name_;    // as given, for messages
    std::string target_;  // the file it names once links are followed
    std::string buffer_;
    char* buf_ = nullptr;
    char* limit_ = nullptr;
    int fd_ = -1;
    bool direct_ = false;    // not a regular file: written by name when committed
    bool memory_ = false;    // a run in memory: the buffer is the whole text, written nowhere
    std::string collected_;  // its text
};

// Writes every direct output whole, then renames every temporary over its
// target; a replaced file keeps its permission bits.
void COMMIT_OUTPUTS();

// Removes every temporary not yet committed; a direct output is dropped
// unwritten.
void DISCARD_OUTPUTS();

}  // namespace velmot
