#include "output/output_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

#include "diagnostics/diagnostics.h"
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
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
        if (n < 0) return path;
        std::string link(buf.data(), static_cast<std::size_t>(n));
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
int write_all(int fd, const char* text, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, text + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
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
    if (::stat(name.c_str(), &st) == 0) {
        k.exists = true;
        k.dev = static_cast<unsigned long long>(st.st_dev);
        k.ino = static_cast<unsigned long long>(st.st_ino);
    } else {
        k.path = resolved_path(follow_links(name));
    }
    return k;
}

}  // namespace

bool CHECK_OUTPUT_NAMES() {
    struct Output {
        const char* role;
        std::string name;
        FileKey key;
    };
    std::vector<Output> outputs;
    outputs.push_back({"image", G.MIF_FILE, key_of(G.MIF_FILE)});
    if (G.LIST_FILE) {
        const std::string listing = G.FIRST_ARG + ".LST";
        outputs.push_back({"listing", listing, key_of(listing)});
    }
    if (G.SYM_FILE) {
        const std::string symbols = SYMBOL_FILE_NAME();
        outputs.push_back({"symbol", symbols, key_of(symbols)});
    }
    std::ostream& out = CONSOLE();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        for (std::size_t n = 0; n < G.INPUT_FILES.size(); ++n) {
            const InputFile& in = G.INPUT_FILES[n];
            const bool same = o.key.exists ? o.key.dev == in.dev && o.key.ino == in.ino
                                           : o.key.path == resolved_path(in.name);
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

OutputFile::OutputFile(const std::string& name) : name_(name), target_(follow_links(name)) {
    struct stat st;
    const bool exists = ::lstat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) IO_ERROR("create", name_, EISDIR);
    direct_ = exists && !S_ISREG(st.st_mode);
    if (!direct_) {
        const std::size_t slash = target_.rfind('/');
        const std::string dir = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        std::string temp = dir + "." + base + ".velmot-XXXXXX";
        fd_ = ::mkstemp(temp.data());
        if (fd_ < 0) IO_ERROR("create", name_, errno);
        G.PENDING_OUTPUTS.push_back({name_, temp, target_});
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
    std::size_t size = buffer_.capacity() > BUFFER_MIN + SLACK ? buffer_.capacity() - SLACK : 0;
    if (size > BUFFER_MAX) size = BUFFER_MAX;
    if (size == 0) {
        size = BUFFER_MIN;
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
    if (fd_ >= 0) ::close(fd_);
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

char* OutputFile::flush(char* p) {
    send(buf_, static_cast<std::size_t>(p - buf_));
    return buf_;
}

char* OutputFile::put(char* p, const char* text, std::size_t n) {
    if (static_cast<std::size_t>(limit_ - p) >= n) {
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
    flush(p);
    if (direct_) {
        // A device or a FIFO is written as it is; it is never replaced or removed.
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) IO_ERROR("create", name_, errno);
        int err = write_all(fd, collected_.data(), collected_.size());
        if (::close(fd) != 0 && err == 0) err = errno;
        if (err != 0) IO_ERROR("write", name_, err);
        return;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) IO_ERROR("write", name_, errno);
}

void COMMIT_OUTPUTS() {
    while (!G.PENDING_OUTPUTS.empty()) {
        const PendingOutput p = G.PENDING_OUTPUTS.front();
        if (::rename(p.temp.c_str(), p.target.c_str()) != 0) IO_ERROR("write", p.name, errno);
        G.PENDING_OUTPUTS.erase(G.PENDING_OUTPUTS.begin());
    }
}

void DISCARD_OUTPUTS() {
    for (const PendingOutput& p : G.PENDING_OUTPUTS) ::unlink(p.temp.c_str());
    G.PENDING_OUTPUTS.clear();
}

}  // namespace velmot
