#include "state/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
    // Read straight into the text: sized for the file as it is now (the
    // characters not written first), grown if it grows while it is read (to
    // the same limit), cut to what was read.
    std::string text = TAKE_SPARE_TEXT();
    std::size_t have = 0;
    const std::size_t want = static_cast<std::size_t>(st.st_size) + 1;
    if (text.capacity() < want) {
        text.clear();  // nothing of the spare is kept: no copy
        text.reserve(want);
    }
    RESIZE_FOR_OVERWRITE(text, want);
    bool failed = false;
    for (;;) {
        if (have == text.size()) {
            if (static_cast<long long>(have) >= MAX_SOURCE_BYTES + 1) break;
            RESIZE_FOR_OVERWRITE(text, std::min<std::size_t>(2 * have, MAX_SOURCE_BYTES + 1));
        }
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    // A file that grows while it is read is held to the same limit.
    if (static_cast<long long>(have) > MAX_SOURCE_BYTES) failed = true;
    text.resize(have);  // shorter: nothing is written
    ::close(fd);
    if (failed) return false;
    assign(std::move(text));
    dev_ = static_cast<unsigned long long>(st.st_dev);
    ino_ = static_cast<unsigned long long>(st.st_ino);
    return true;
}

namespace {

// Whether some line feed has no carriage return before it. Speed: one pass
// without an exit in the loop, which the compiler turns into vector
// compares, instead of a search per line.
bool has_lone_line_feed(const char* t, std::size_t n) {
    if (n == 0) return false;
    unsigned char lone = t[0] == '\n';
    for (std::size_t i = 1; i < n; ++i) lone |= static_cast<unsigned char>((t[i] == '\n') & (t[i - 1] != '\r'));
    return lone != 0;
}

}  // namespace

// A line ended by a line feed alone reads like one ended by carriage return
// and line feed: every lone line feed gets its carriage return here, once.
// The text is copied only when it has one.
void SourceFile::assign(std::string text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    auto lone_at = [begin](const char* lf) { return lf == begin || lf[-1] != '\r'; };
    std::size_t lone = 0;
    if (has_lone_line_feed(begin, text.size()))
        for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p)
            lone += lone_at(p);
    if (lone == 0) {
        data_ = std::move(text);
    } else {
        data_.clear();
        data_.reserve(text.size() + lone);
        const char* from = begin;
        for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p) {
            if (!lone_at(p)) continue;
            data_.append(from, p);
            data_.push_back('\r');
            from = p;  // the line feed itself goes with the next piece
        }
        data_.append(from, end);
    }
    const void* ctrl_z = std::memchr(data_.data(), CTRL_Z, data_.size());
    end_ = ctrl_z ? static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - data_.data()) : data_.size();
    pos_ = 0;
    open_ = true;
    dev_ = ino_ = 0;
}

namespace {
// The memory of the last source text closed, kept for the next large buffer
// (see TAKE_SPARE_TEXT).
std::string spare_text;
}  // namespace

std::string TAKE_SPARE_TEXT() {
    std::string s = std::move(spare_text);
    spare_text = std::string();
    return s;
}

void KEEP_SPARE_TEXT(std::string&& text) {
    if (text.capacity() > spare_text.capacity()) spare_text = std::move(text);
    text = std::string();
}

namespace {
#if !defined(__cpp_lib_string_resize_and_overwrite) && defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
// Before C++23 a string cannot take a size without writing its characters;
// the GNU library has the member that does it, private. An explicit
// instantiation may name a private member: this one hands it out.
using SetLength = void (std::string::*)(std::string::size_type);
SetLength string_set_length();
template <SetLength M>
struct SetLengthAccess {
    friend SetLength string_set_length() { return M; }
};
template struct SetLengthAccess<&std::string::_M_set_length>;
#endif

}  // namespace

void RESIZE_FOR_OVERWRITE(std::string& s, std::size_t n) {
#if defined(__cpp_lib_string_resize_and_overwrite)
    s.resize_and_overwrite(n, [](char*, std::size_t k) { return k; });
#elif defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
    if (n > s.capacity()) s.reserve(n);  // keeps the characters up to size()
    (s.*string_set_length())(n);
#else
    s.resize(n);
#endif
}

void SourceFile::close() {
    // The text's memory is kept as the spare: its pages are in use already,
    // so the next large text (an image, a listing) costs no new pages.
    KEEP_SPARE_TEXT(std::move(data_));
    pos_ = end_ = 0;
    open_ = false;
    dev_ = ino_ = 0;
}

void SourceFile::skip_to_next_line() {
    const char* const at = data_.data() + pos_;
    const void* lf = std::memchr(at, '\n', end_ - pos_);
    pos_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data_.data()) + 1 : end_;
}

void CHANGE_FILE(SourceFile& fi1, SourceFile& fi2) { std::swap(fi1, fi2); }

}  // namespace velmot
