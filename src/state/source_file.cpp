#include "state/source_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "state/vector_code.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "state/state.h"

namespace velmot {

namespace {

// Whether some line end is a line feed or a carriage return alone: a line
// feed without a carriage return before it, or a carriage return without a
// line feed after it. Each pair of neighbours (t[i - 1], t[i]) is looked at
// once: it holds a lone one exactly when one of "t[i] is a line feed" and
// "t[i - 1] is a carriage return" holds and the other does not. Speed: the
// whole text is compared a vector at a time (the text with itself one
// character behind), no exit in the loop, 32 characters a step; the
// characters after the last whole step (and all of a shorter text) one by
// one. (No wider vectors chosen at run time: the processor check would run
// at every start.)
std::size_t lone_line_ends_from(const char* t, std::size_t i, std::size_t n, unsigned& lone) {
    for (; i < n; ++i) lone |= static_cast<unsigned>((t[i] == '\n') != (t[i - 1] == '\r'));
    return i;
}

bool has_lone_line_end_sse2(const char* t, std::size_t n) {
    std::size_t i = 1;
    unsigned lone = 0;
#if VELMOT_SSE2
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    __m128i acc = _mm_setzero_si128();
    for (; i + 32 <= n; i += 32) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i - 1));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 16));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 15));
        acc = _mm_or_si128(acc, _mm_xor_si128(_mm_cmpeq_epi8(b0, cr), _mm_cmpeq_epi8(a0, lf)));
        acc = _mm_or_si128(acc, _mm_xor_si128(_mm_cmpeq_epi8(b1, cr), _mm_cmpeq_epi8(a1, lf)));
    }
    lone = _mm_movemask_epi8(acc) != 0;
#endif
    lone_line_ends_from(t, i, n, lone);
    return lone != 0;
}

// The first and the last character have one neighbour only: a line feed
// first and a carriage return last are lone.
bool has_lone_line_end(const char* t, std::size_t n) {
    if (n == 0) return false;
    if (t[0] == '\n' || t[n - 1] == '\r') return true;
    return has_lone_line_end_sse2(t, n);
}

// Calls line_end(p, lone_cr) at every lone line end of [begin, end) in
// order: p the lone carriage return or line feed, lone_cr which of the two.
// The line ends are found by two searches that each go through the text
// once; a text without carriage returns needs only the one for line feeds.
template <typename F>
void for_each_lone_line_end(const char* begin, const char* end, F&& line_end) {
    auto find = [end](const char* from, char c) {
        const void* p = from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
        return p ? static_cast<const char*>(p) : end;
    };
    const char* cr = find(begin, '\r');
    const char* lf = find(begin, '\n');
    if (cr == end) {
        // Mostly a text of lines ended by a line feed alone: each is lone.
        for (; lf < end; lf = find(lf + 1, '\n')) line_end(lf, false);
        return;
    }
    while (cr < end || lf < end) {
        if (cr < lf) {
            if (cr + 1 == lf && lf < end) {  // a pair
                lf = find(lf + 1, '\n');
            } else {
                line_end(cr, true);
            }
            cr = find(cr + 1, '\r');
        } else {
            line_end(lf, false);
            lf = find(lf + 1, '\n');
        }
    }
}

}  // namespace

namespace {

// A mapped text reads the file itself: should the file be cut short while
// it is mapped (truncated in place by another program), a read of a page
// beyond its new end makes the system send SIGBUS. The handler turns that
// into a clear message and exit status 1 instead of a crash. The texts are
// read during the reading pass, before any output file is begun, and the
// main file's text once more by the listing writer, while the temporary
// output files exist: those are removed, so that no half-written file is
// left. The signal comes from the program's own read, never from within a
// change of the list of temporaries, so the list is whole when the handler
// reads it. A SIGBUS elsewhere goes to the handler that was in place before.
struct MappedText {
    const char* begin = nullptr;
    std::size_t size = 0;
    char name[256] = {};
};
constexpr int MAX_MAPPED = 24;  // the main file, 16 include files one inside the other, and room for tests
MappedText mapped_texts[MAX_MAPPED];
struct sigaction previous_bus_action;
bool bus_handler_installed = false;

void write_all(const char* s, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(2, s, n);
        if (k <= 0) return;
        s += k;
        n -= static_cast<std::size_t>(k);
    }
}

void on_bus_error(int, siginfo_t* info, void*) {
    const char* const at = static_cast<const char*>(info->si_addr);
    for (const MappedText& m : mapped_texts) {
        if (m.begin != nullptr && at >= m.begin && at < m.begin + m.size) {
            static const char head[] = "velmot: error: ";
            static const char tail[] = ": the file was cut short while it was read\n";
            write_all(head, sizeof head - 1);
            write_all(m.name, std::strlen(m.name));
            write_all(tail, sizeof tail - 1);
            for (const PendingOutput& p : G.PENDING_OUTPUTS) ::unlink(p.temp.c_str());
            ::_exit(1);
        }
    }
    // Not a source text: the access is made again under the previous action.
    ::sigaction(SIGBUS, &previous_bus_action, nullptr);
    bus_handler_installed = false;
}

// Enters a mapping into the table the handler looks at; false when the
// table is full (the file is then read instead).
bool enter_mapping(const char* begin, std::size_t size, const std::string& name) {
    for (MappedText& m : mapped_texts) {
        if (m.begin != nullptr) continue;
        if (!bus_handler_installed) {
            struct sigaction action {};
            action.sa_sigaction = on_bus_error;
            action.sa_flags = SA_SIGINFO;
            sigemptyset(&action.sa_mask);
            if (::sigaction(SIGBUS, &action, &previous_bus_action) != 0) return false;
            bus_handler_installed = true;
        }
        const std::size_t n = std::min(name.size(), sizeof m.name - 1);
        std::memcpy(m.name, name.data(), n);
        m.name[n] = '\0';
        m.size = size;
        m.begin = begin;
        return true;
    }
    return false;
}

void leave_mapping(const void* begin) {
    for (MappedText& m : mapped_texts)
        if (m.begin == begin) m.begin = nullptr;
}

// Reads what is left of fd into text, straight into it: sized for `size`
// characters (those not written first), grown as more come (to
// MAX_SOURCE_BYTES), cut to what was read. False with the reason in error
// when a read fails or the text is larger than MAX_SOURCE_BYTES.
bool read_text(int fd, std::size_t size, std::string& text, std::string& error) {
    text = TAKE_SPARE_TEXT();
    std::size_t have = 0;
    const std::size_t want = std::min<std::size_t>(size, MAX_SOURCE_BYTES) + 1;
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
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A pipe handed over non-blocking is waited for.
            struct pollfd wait {.fd = fd, .events = POLLIN, .revents = {}};
            if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
        }
        if (n < 0) {
            failed = true;
            error = std::strerror(errno);
        }
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
    }
    // A file that grows while it is read is held to the same limit.
    if (static_cast<long long>(have) > MAX_SOURCE_BYTES) {
        failed = true;
        error = "larger than 16 MB";
    }
    text.resize(have);  // shorter: nothing is written
    return !failed;
}

}  // namespace

bool SourceFile::open(const std::string& name) {
    // Only a regular file is read: a device or a FIFO may never end, and a
    // FIFO would block the open itself.
    struct stat st;
    // Why a file is not read, for the message that says so.
    auto refuse = [this](const struct stat& s) {
        open_error_ = S_ISDIR(s.st_mode)   ? std::strerror(EISDIR)
                      : !S_ISREG(s.st_mode) ? "not a regular file"
                                            : "larger than 16 MB";
        return false;
    };
    auto failed_with = [this](int err) {
        open_error_ = std::strerror(err);
        return false;
    };
    if (::stat(name.c_str(), &st) != 0) return failed_with(errno);
    if (!S_ISREG(st.st_mode) || st.st_size > MAX_SOURCE_BYTES) return refuse(st);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd == -1) return failed_with(errno);
    // The file opened must be the regular file looked at.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MAX_SOURCE_BYTES) {
        ::close(fd);
        return refuse(st);
    }
    close();
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size > 0) {
        // Mapped with every page at once: no copy, and no fresh memory.
        void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p != MAP_FAILED && !enter_mapping(static_cast<const char*>(p), size, name)) {
            ::munmap(p, size);
            p = MAP_FAILED;
        }
        if (p != MAP_FAILED) {
            ::close(fd);
            map_ = p;
            map_size_ = size;
            data_ = static_cast<const char*>(p);
            size_ = size;
            if (has_lone_line_end(data_, size_)) {
                // The text with line ends completed cannot be the file.
                std::string copy(data_, size_);
                assign(std::move(copy));
            } else {
                take_text();
            }
            dev_ = static_cast<unsigned long long>(st.st_dev);
            ino_ = static_cast<unsigned long long>(st.st_ino);
            return true;
        }
    }
    std::string text;
    const bool read = read_text(fd, size, text, open_error_);
    ::close(fd);
    if (!read) return false;
    assign(std::move(text));
    dev_ = static_cast<unsigned long long>(st.st_dev);
    ino_ = static_cast<unsigned long long>(st.st_ino);
    return true;
}

bool SourceFile::open_standard_input() {
    struct stat st;
    if (::fstat(0, &st) != 0) {
        open_error_ = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        open_error_ = std::strerror(EISDIR);
        return false;
    }
    close();
    std::string text;
    // A pipe or terminal tells no size: room for a small source first.
    const std::size_t size = S_ISREG(st.st_mode) ? static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) : 4095;
    if (!read_text(0, size, text, open_error_))
        return false;
    assign(std::move(text));
    dev_ = static_cast<unsigned long long>(st.st_dev);
    ino_ = static_cast<unsigned long long>(st.st_ino);
    return true;
}


// A line ended by a line feed alone or by a carriage return alone reads
// like one ended by carriage return and line feed: every lone line end is
// completed here, once. The text is copied only when it has one.
void SourceFile::assign(std::string text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    std::size_t lone = 0;
    const bool convert = has_lone_line_end(begin, text.size());
    if (convert) for_each_lone_line_end(begin, end, [&lone](const char*, bool) { ++lone; });
    std::string converted;
    if (convert) {
        // Written in place, piece by piece: the text between two lone line
        // ends, then the character that completes the line end.
        RESIZE_FOR_OVERWRITE(converted, text.size() + lone);
        char* to = converted.data();
        const char* from = begin;
        for_each_lone_line_end(begin, end, [&to, &from](const char* p, bool lone_cr) {
            const char* const piece_end = lone_cr ? p + 1 : p;  // a lone line feed goes with the next piece
            std::memcpy(to, from, static_cast<std::size_t>(piece_end - from));
            to += piece_end - from;
            *to++ = lone_cr ? '\n' : '\r';
            from = piece_end;
        });
        std::memcpy(to, from, static_cast<std::size_t>(end - from));
    }
    unmap();  // text may have been copied from the mapping
    owned_ = convert ? std::move(converted) : std::move(text);
    data_ = owned_.data();
    size_ = owned_.size();
    take_text();
    dev_ = ino_ = 0;
}

bool SourceFile::open_text(std::optional<std::string> text, unsigned long long dev, unsigned long long ino) {
    if (!text) {
        open_error_ = std::strerror(ENOENT);
        return false;
    }
    if (static_cast<long long>(text->size()) > MAX_SOURCE_BYTES) {
        open_error_ = "larger than 16 MB";
        return false;
    }
    close();
    assign(std::move(*text));
    dev_ = dev;
    ino_ = ino;
    return true;
}

bool SourceFile::open_view(std::string_view text, unsigned long long dev, unsigned long long ino) {
    if (static_cast<long long>(text.size()) > MAX_SOURCE_BYTES) {
        open_error_ = "larger than 16 MB";
        return false;
    }
    close();
    if (has_lone_line_end(text.data(), text.size())) {
        assign(std::string(text));  // the text with line ends completed cannot be the view
    } else {
        view_ = text.data();
        data_ = view_;
        size_ = text.size();
        take_text();
    }
    dev_ = dev;
    ino_ = ino;
    return true;
}

void SourceFile::take_text() {
    // A UTF-8 byte-order mark, which some editors write at the start of a
    // file, is no character of the text: the text begins after it.
    if (size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0) {
        data_ += 3;
        size_ -= 3;
    }
    const void* ctrl_z = std::memchr(data_, CTRL_Z, size_);
    end_ = ctrl_z ? static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - data_) : size_;
    pos_ = 0;
    open_ = true;
}

void SourceFile::unmap() {
    if (view_ != nullptr) {
        view_ = nullptr;
        data_ = owned_.data();
        size_ = owned_.size();
    }
    if (map_ == nullptr) return;
    leave_mapping(map_);
    ::munmap(map_, map_size_);
    map_ = nullptr;
    map_size_ = 0;
    data_ = owned_.data();
    size_ = owned_.size();
}

SourceFile::SourceFile(SourceFile&& other) noexcept { *this = std::move(other); }

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
    if (this == &other) return *this;
    unmap();
    // The text lies in the mapping or the view, which do not move, or in
    // owned_, which may; it begins some characters into it (after a
    // byte-order mark). (A file never opened has a text of its own: nothing
    // to skip.)
    auto base = [](const SourceFile& f) {
        return f.map_ != nullptr ? static_cast<const char*>(f.map_) : f.view_ != nullptr ? f.view_ : f.owned_.data();
    };
    const std::size_t skip = other.size_ == 0 ? 0 : static_cast<std::size_t>(other.data_ - base(other));
    owned_ = std::move(other.owned_);
    map_ = other.map_;
    map_size_ = other.map_size_;
    view_ = other.view_;
    data_ = base(*this) + skip;
    size_ = other.size_;
    pos_ = other.pos_;
    end_ = other.end_;
    open_ = other.open_;
    dev_ = other.dev_;
    ino_ = other.ino_;
    other.map_ = nullptr;
    other.map_size_ = 0;
    other.view_ = nullptr;
    other.owned_.clear();
    other.data_ = other.owned_.data();
    other.size_ = 0;
    other.pos_ = other.end_ = 0;
    other.open_ = false;
    other.dev_ = other.ino_ = 0;
    return *this;
}

SourceFile::~SourceFile() { unmap(); }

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
    unmap();
    // The memory of a text read is kept as the spare: its pages are in use
    // already, so the next large buffer costs no new pages.
    KEEP_SPARE_TEXT(std::move(owned_));
    owned_.clear();
    data_ = owned_.data();
    size_ = 0;
    pos_ = end_ = 0;
    open_ = false;
    dev_ = ino_ = 0;
}

void SourceFile::skip_to_next_line() {
    const char* const at = data_ + pos_;
    const void* lf = std::memchr(at, '\n', end_ - pos_);
    pos_ = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - data_) + 1 : end_;
}

void CHANGE_FILE(SourceFile& fi1, SourceFile& fi2) { std::swap(fi1, fi2); }

}  // namespace velmot
