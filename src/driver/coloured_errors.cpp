/*
 * Colours the kind word of each line on std::cerr by standing between the stream and its own
 * buffer. What is written is appended to held_; a flush passes the finished lines through
 * coloured() and keeps the rest, which goes out when the object is destroyed. The stream's own
 * buffer is only borrowed and is given back then.
 */
#include "driver/coloured_errors.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace velmot {

namespace {

struct Kind {
    const char* word;    // with its colon and blank
    const char* colour;  // the SGR sequence
};

// GCC's colours: bold red, bold magenta, bold cyan; "\33[K" clears to the
// end of the line where a terminal fills the background.
constexpr Kind KINDS[] = {
    {"error: ", "\33[01;31m\33[K"},
    {"warning: ", "\33[01;35m\33[K"},
    {"note: ", "\33[01;36m\33[K"},
};
constexpr const char* RESET = "\33[m\33[K";

}  // namespace

bool ColouredErrors::wanted() { return ::isatty(2) == 1 && std::getenv("NO_COLOR") == nullptr; }

std::string ColouredErrors::coloured(const std::string& line) {
    // The first kind word after "PLACE: " (or "velmot: ") counts.
    std::size_t best = std::string::npos;
    const Kind* kind = nullptr;
    for (const Kind& k : KINDS) {
        const std::string word = k.word;
        std::size_t at = 0;
        if (line.compare(0, word.size(), word) != 0) {
            // In "a.s:3:1: error: x" the match is at 7 and the word at 9; the colon and blank in
            // front keep a word inside running text from counting.
            at = line.find(": " + word);
            if (at == std::string::npos) continue;
            at += 2;
        }
        if (at < best) {
            best = at;
            kind = &k;
        }
    }
    if (kind == nullptr) return line;
    const std::size_t n = std::char_traits<char>::length(kind->word);
    return line.substr(0, best).append(kind->colour).append(line, best, n).append(RESET).append(line, best + n);
}

ColouredErrors::ColouredErrors() {
    if (!wanted()) return;
    std::cerr.flush();
    previous_ = std::cerr.rdbuf();
    buffer_ = new Buffer(previous_);
    std::cerr.rdbuf(buffer_);
}

ColouredErrors::~ColouredErrors() {
    if (buffer_ == nullptr) return;
    std::cerr.flush();
    buffer_->drain_all();
    // The stream gets its own buffer back before the delete, or std::cerr would point to freed
    // memory.
    std::cerr.rdbuf(previous_);
    delete buffer_;
}

void ColouredErrors::Buffer::drain_lines() {
    std::size_t from = 0;
    for (std::size_t end; (end = held_.find_first_of("\r\n", from)) != std::string::npos; from = end + 1) {
        const std::string text = coloured(held_.substr(from, end - from)) + held_[end];
        to_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
    }
    held_.erase(0, from);
    to_->pubsync();
}

void ColouredErrors::Buffer::drain_all() {
    drain_lines();
    const std::string text = coloured(held_);
    to_->sputn(text.data(), static_cast<std::streamsize>(text.size()));
    to_->pubsync();
    held_.clear();
}

// No put area is set, so single characters come here; returning eof would mark the stream as
// failed.
ColouredErrors::Buffer::int_type ColouredErrors::Buffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof())) held_ += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
}

std::streamsize ColouredErrors::Buffer::xsputn(const char* s, std::streamsize n) {
    held_.append(s, static_cast<std::size_t>(n));
    return n;
}

// std::cerr flushes after each output operation, so an unfinished line must stay held, or "err"
// could go out before "or: " arrives.
int ColouredErrors::Buffer::sync() {
    drain_lines();
    return 0;
}

}  // namespace velmot
