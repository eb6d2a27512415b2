#include "state/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace velmot {

bool SourceFile::open(const std::string& name) {
    // Only a regular file is read: a device or a FIFO may never end, and a
    // FIFO would block the open itself.
    struct stat st;
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_SOURCE_BYTES)
        return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    // The file opened must be the regular file looked at.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_SOURCE_BYTES) {
        ::close(fd);
        return false;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        // A file that grows while it is read is held to the same limit.
        if (static_cast<long long>(text.size()) + n > MAX_SOURCE_BYTES) {
            failed = true;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    if (failed) return false;
    assign(std::move(text));
    dev_ = static_cast<unsigned long long>(st.st_dev);
    ino_ = static_cast<unsigned long long>(st.st_ino);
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
    dev_ = ino_ = 0;
}

void SourceFile::close() {
    data_.clear();
    data_.shrink_to_fit();
    pos_ = 0;
    open_ = false;
    dev_ = ino_ = 0;
}

void SourceFile::skip_line() {
    while (!eof()) {
        char c = data_[pos_++];
        if (c == '\n') return;
    }
}

void CHANGE_FILE(SourceFile& fi1, SourceFile& fi2) { std::swap(fi1, fi2); }

}  // namespace velmot
