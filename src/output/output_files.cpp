#include "output/output_files.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "output/formats.h"
#include "output/make_rule.h"
#include "output/symbol_file.h"
#include "state/source_file.h"
#include "state/state.h"

namespace velmot {

namespace {

// The file a name denotes once every symbolic link on it is followed.
std::string follow_links(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buf[PATH_MAX];  // a longer link text the system does not follow either
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        if (n == -1) return path;
        std::string link(buf, static_cast<std::size_t>(n));
        if (!link.empty() && link[0] != '/') {
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos) link = path.substr(0, slash + 1) + link;
        }
        path = link;
    }
    return path;
}

// The absolute path of a name with the links of its folders resolved, for
// names that may not exist yet.
std::string resolved_path(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(name, ec), ec);
    return ec ? name : p.string();
}

mode_t creation_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes the n characters at text to fd; 0 or the system's error number.
// A pipe or socket set to non-blocking by the program that handed it over
// is waited for.
int write_all(int fd, const char* text, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, text + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                struct pollfd wait {.fd = fd, .events = POLLOUT, .revents = {}};
                if (::poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return errno ? errno : EIO;
        }
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// What identifies a file for the collision test: the device and inode of
// an existing file, else its resolved path.
struct FileKey {
    bool exists = false;
    unsigned long long dev = 0, ino = 0;
    std::string path;
    bool same(const FileKey& o) const {
        if (exists && o.exists) return dev == o.dev && ino == o.ino;
        return !exists && !o.exists && path == o.path;
    }
};

FileKey key_of(const std::string& name) {
    FileKey k;
    struct stat st;
    if (name == STANDARD_OUTPUT_NAME ? ::fstat(1, &st) == 0 : ::stat(name.c_str(), &st) == 0) {
        k.exists = true;
        k.dev = static_cast<unsigned long long>(st.st_dev);
        k.ino = static_cast<unsigned long long>(st.st_ino);
    } else {
        k.path = resolved_path(follow_links(name));
    }
    return k;
}

// ------------------------------------------------------------ interrupts
// The temporaries of the run as the signal handler sees them: fixed slots
// of paths, changed only while the signals are blocked, so that the handler
// never meets a slot half written. A slot is taken from the creation of its
// temporary to the end of the run (DISCARD_OUTPUTS): once the temporary has
// been renamed to its target, its name is no file's, and removing it again
// removes nothing.
// The most outputs a run writes: four image files (byte lanes), the
// listing, the symbol file and the make rule.
constexpr int TEMP_SLOTS = 7;
struct TempSlot {
    char path[PATH_MAX];
    volatile sig_atomic_t taken;
};
TempSlot temp_slots[TEMP_SLOTS];

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t interrupt_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : INTERRUPTS) sigaddset(&set, sig);
    return set;
}

// The interrupts are held back while it lives, and delivered when it ends.
class InterruptsHeld {
public:
    InterruptsHeld() {
        const sigset_t set = interrupt_set();
        ::sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~InterruptsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t before_;
};

// Removes the temporaries and ends the process by the signal, as the
// default action would have ended it. Async-signal-safe: unlink, raise and
// sigprocmask only. SA_RESETHAND has put the default action back; the
// signal is blocked in here, so the raised one arrives when it is unblocked.
extern "C" void on_interrupt(int sig) {
    for (const TempSlot& slot : temp_slots)
        if (slot.taken) ::unlink(slot.path);
    ::raise(sig);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
}

// Creates the temporary for an output from the pattern (ending in XXXXXX)
// and enters it in the slots and in PENDING_OUTPUTS, as one step while the
// interrupts are held; the descriptor, or -1 with errno.
int create_temporary(std::string pattern, const std::string& name, const std::string& target) {
    if (pattern.size() >= PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    PendingOutput entry{name, std::move(pattern), target, {}};
    G.PENDING_OUTPUTS.reserve(G.PENDING_OUTPUTS.size() + 1);  // nothing is allocated below
    const InterruptsHeld held;
    TempSlot* const slot = std::find_if(std::begin(temp_slots), std::end(temp_slots),
                                        [](const TempSlot& t) { return !t.taken; });
    CHECK_RANGE("TEMP_SLOTS", slot - temp_slots, 0, TEMP_SLOTS - 1);
    const int fd = ::mkstemp(entry.temp.data());
    if (fd == -1) return -1;
    std::memcpy(slot->path, entry.temp.c_str(), entry.temp.size() + 1);
    slot->taken = 1;
    G.PENDING_OUTPUTS.push_back(std::move(entry));
    return fd;
}

// A descriptor for a direct output: the name opened as given (the system
// follows /dev/stdout and /proc/self/fd/N to the pipe or terminal itself).
// A socket cannot be opened by name; when it is the program's standard
// output or error, that descriptor is used. -1 with errno on failure.
int open_direct(const std::string& name) {
    if (name == STANDARD_OUTPUT_NAME) return ::fcntl(1, F_DUPFD_CLOEXEC, 0);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd != -1) return fd;
    if (errno != ENXIO) return -1;
    struct stat st;
    if (::stat(name.c_str(), &st) == 0) {
        for (const int standard : {1, 2}) {
            struct stat own;
            if (::fstat(standard, &own) == 0 && own.st_dev == st.st_dev && own.st_ino == st.st_ino)
                return ::fcntl(standard, F_DUPFD_CLOEXEC, 0);
        }
    }
    errno = ENXIO;
    return -1;
}

}  // namespace

void CATCH_INTERRUPTS() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    action.sa_mask = interrupt_set();
    action.sa_flags = SA_RESETHAND;
    for (const int sig : INTERRUPTS) {
        struct sigaction before {};
        // A signal ignored by whoever started the program (nohup, a
        // background job) stays ignored.
        if (::sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &action, nullptr);
    }
}

bool IS_STANDARD_OUTPUT(const std::string& name) {
    struct stat out, st;
    return ::fstat(1, &out) == 0 && ::stat(name.c_str(), &st) == 0 && out.st_dev == st.st_dev &&
           out.st_ino == st.st_ino;
}

bool CHECK_OUTPUT_NAMES(bool image) {
    struct Output {
        const char* role;
        std::string name;
        FileKey key;
    };
    // A run in memory has no files: a name is the same file as another when
    // the two are the same text.
    auto key = [](const std::string& name) { return G.IN_MEMORY ? FileKey{false, 0, 0, name} : key_of(name); };
    std::vector<Output> outputs;
    if (image)
        for (const std::string& name : IMAGE_FILE_NAMES(G.MIF_FILE, G.LANES)) outputs.push_back({"image", name, key(name)});
    if (G.LIST_FILE) {
        const std::string listing = G.OUTPUT_STEM + ".LST";
        outputs.push_back({"listing", listing, key(listing)});
    }
    if (G.SYM_FILE && image) {
        const std::string symbols = SYMBOL_FILE_NAME();
        outputs.push_back({"symbol", symbols, key(symbols)});
    }
    if (G.MAKE_RULE && image) {
        const std::string rule = MAKE_RULE_FILE_NAME();
        outputs.push_back({"make rule", rule, key(rule)});
    }
    std::ostream& out = CONSOLE();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        for (std::size_t n = 0; n < G.INPUT_FILES.size(); ++n) {
            const InputFile& in = G.INPUT_FILES[n];
            const bool same = o.key.exists ? o.key.dev == in.dev && o.key.ino == in.ino
                                           : o.key.path == (G.IN_MEMORY ? in.name : resolved_path(in.name));
            if (same) {
                out << "Error : " << o.role << " file \"" << o.name << "\" is also the "
                    << (n == 0 ? "source" : "include") << " file \"" << in.name << "\"\n";
                return false;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (o.key.same(outputs[j].key)) {
                out << "Error : " << o.role << " file \"" << o.name << "\" is also the " << outputs[j].role
                    << " file \"" << outputs[j].name << "\"\n";
                return false;
            }
        }
    }
    return true;
}

namespace {

// The output buffer: the spare memory (the last source text's), up to 256
// kbytes of it; at least 64 kbytes, fresh memory when the spare is smaller
// (the writers write it from its start, so a small output touches only the
// pages it needs).
constexpr std::size_t BUFFER_MAX = std::size_t{256} << 10;
constexpr std::size_t BUFFER_MIN = std::size_t{64} << 10;

}  // namespace

std::string TEMPORARY_PATTERN(const std::string& target) {
    const std::size_t base = target.rfind('/') + 1;  // 0 without a folder
    return target.substr(0, base).append(".").append(target, base).append(".velmot-XXXXXX");
}

OutputFile::OutputFile(const std::string& name) : name_(name) {
    struct stat st;
    // The name as the system follows it: /dev/stdout and /proc/self/fd/N
    // are links whose text names no file, but they lead to the pipe or
    // terminal itself; "-" is the program's standard output, written as it
    // is. A run in memory collects every output whole, as one that is not a
    // regular file, and writes it nowhere.
    if (G.IN_MEMORY) {
        memory_ = direct_ = true;
    } else if (name_ == STANDARD_OUTPUT_NAME) {
        direct_ = true;
    } else if (::stat(name_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) IO_ERROR("create", name_, EISDIR);
        direct_ = !S_ISREG(st.st_mode);
    }
    if (!direct_) {
        target_ = follow_links(name_);
        const bool exists = ::lstat(target_.c_str(), &st) == 0;
        if (exists && S_ISDIR(st.st_mode)) IO_ERROR("create", name_, EISDIR);
        fd_ = create_temporary(TEMPORARY_PATTERN(target_), name_, target_);
        if (fd_ == -1) IO_ERROR("create", name_, errno);
        const mode_t mode = exists ? (st.st_mode & 07777) : creation_mode();
        if (::fchmod(fd_, mode) != 0) {
            const int err = errno;
            ::close(fd_);
            fd_ = -1;
            IO_ERROR("write", name_, err);
        }
        if (exists) (void)!::fchown(fd_, st.st_uid, st.st_gid);  // succeeds for root only
    }
    buffer_ = TAKE_SPARE_TEXT();
    // In memory the buffer becomes the text: BUFFER_MAX at once (only the
    // pages written cost), so that a large text is seldom copied to grow.
    const std::size_t size =
        memory_ ? BUFFER_MAX : std::clamp(buffer_.capacity(), BUFFER_MIN + SLACK, BUFFER_MAX + SLACK) - SLACK;
    if (buffer_.capacity() < size + SLACK) {
        buffer_.clear();  // nothing of it is kept: no copy
        buffer_.reserve(size + SLACK);
    }
    // The characters already in it stay: the size says how far the memory
    // has been written.
    if (buffer_.size() < size + SLACK) RESIZE_FOR_OVERWRITE(buffer_, size + SLACK);
    buf_ = buffer_.data();
    limit_ = buf_ + size;
}

OutputFile::~OutputFile() {
    if (fd_ != -1) ::close(fd_);
    KEEP_SPARE_TEXT(std::move(buffer_));
}

void OutputFile::send(const char* text, std::size_t n) {
    if (n == 0) return;
    if (direct_) {
        collected_.append(text, n);
        return;
    }
    const int err = write_all(fd_, text, n);
    if (err != 0) IO_ERROR("write", name_, err);
}

char* OutputFile::grow(char* p, std::size_t n) {
    const std::size_t used = static_cast<std::size_t>(p - buf_);
    const std::size_t size = std::max(2 * static_cast<std::size_t>(limit_ - buf_), used + n);
    RESIZE_FOR_OVERWRITE(buffer_, size + SLACK);
    buf_ = buffer_.data();
    limit_ = buf_ + size;
    return buf_ + used;
}

char* OutputFile::flush(char* p) {
    if (memory_) return grow(p, ROOM_MAX);
    send(buf_, static_cast<std::size_t>(p - buf_));
    return buf_;
}

char* OutputFile::put(char* p, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(limit_ - p) >= n) {
        std::memcpy(p, text, n);
        return p + n;
    }
    if (memory_) {
        p = grow(p, n);
        std::memcpy(p, text, n);
        return p + n;
    }
    // More than the buffer holds: what is in it, then the text itself.
    p = flush(p);
    if (n >= static_cast<std::size_t>(limit_ - buf_) / 2) {
        send(text, n);
        return p;
    }
    std::memcpy(p, text, n);
    return p + n;
}

void OutputFile::finish(char* p) {
    if (memory_) {
        // The buffer is the text: kept whole when every output is complete.
        buffer_.resize(static_cast<std::size_t>(p - buf_));
        G.PENDING_OUTPUTS.push_back({name_, {}, name_, std::move(buffer_)});
        buffer_ = std::string();
        buf_ = limit_ = nullptr;
        return;
    }
    flush(p);
    if (direct_) {
        // Written whole when every output of the run is complete.
        G.PENDING_OUTPUTS.push_back({name_, {}, name_, std::move(collected_)});
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) IO_ERROR("write", name_, errno);
}

void COMMIT_OUTPUTS() {
    if (G.IN_MEMORY) {
        for (PendingOutput& p : G.PENDING_OUTPUTS) G.COMMITTED_OUTPUTS.push_back(std::move(p));
        G.PENDING_OUTPUTS.clear();
        return;
    }
    // The direct outputs first: when one of them fails, no file has been
    // replaced yet. A pipe, a terminal or a device is written as it is; it is
    // never replaced or removed.
    for (PendingOutput& p : G.PENDING_OUTPUTS) {
        if (!p.temp.empty()) continue;
        const std::string shown = p.name == STANDARD_OUTPUT_NAME ? std::string("standard output") : p.name;
        const int fd = open_direct(p.name);
        if (fd == -1) IO_ERROR("create", shown, errno);
        int err = write_all(fd, p.text.data(), p.text.size());
        if (::close(fd) != 0 && err == 0) err = errno;
        if (err != 0) IO_ERROR("write", shown, err);
        std::string().swap(p.text);
    }
    while (!G.PENDING_OUTPUTS.empty()) {
        const PendingOutput& p = G.PENDING_OUTPUTS.front();
        if (!p.temp.empty()) {
            const InterruptsHeld held;
            if (::rename(p.temp.c_str(), p.target.c_str()) != 0) IO_ERROR("write", p.name, errno);
        }
        G.PENDING_OUTPUTS.erase(G.PENDING_OUTPUTS.begin());
    }
}

void DISCARD_OUTPUTS() {
    const InterruptsHeld held;
    for (TempSlot& slot : temp_slots) {
        if (!slot.taken) continue;
        ::unlink(slot.path);
        slot.taken = 0;
    }
    G.PENDING_OUTPUTS.clear();
}

}  // namespace velmot
