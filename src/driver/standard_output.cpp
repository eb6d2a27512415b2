#include "driver/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace velmot {

StandardOutput::StandardOutput() : previous_(std::cout.rdbuf()) {
    // A standard descriptor that the program was started without is held by
    // /dev/null opened for reading: no file of the run takes its number, and
    // a write to it still fails (EBADF), as it would have.
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF && ::open("/dev/null", O_RDONLY) != fd) break;
    std::cout.flush();
    std::cout.rdbuf(&buffer_);
}

StandardOutput::~StandardOutput() {
    std::cout.flush();
    std::cout.rdbuf(previous_);
}

int StandardOutput::finish(int status) {
    std::cout.flush();
    const int err = buffer_.error;
    if (err == 0) return status;
    std::cout.rdbuf(previous_);  // the message below flushes std::cout first (its tie)
    std::cerr << "velmot: error: standard output: " << std::strerror(err) << '\n';
    std::cerr.flush();
    std::cout.rdbuf(&buffer_);
    if (status != 0) return status;
    return err > 0 && err < 256 ? err : 1;
}

// After a failed write the text is dropped: the run goes on as it would,
// and only its end tells of the failure.
void StandardOutput::Buffer::send(const char* s, std::size_t n) {
    while (n > 0 && error == 0) {
        const ssize_t k = ::write(1, s, n);
        if (k < 0) {
            if (errno == EINTR) continue;
            error = errno != 0 ? errno : EIO;
        } else if (k == 0) {
            error = EIO;
        } else {
            s += k;
            n -= static_cast<std::size_t>(k);
        }
    }
}

void StandardOutput::Buffer::drain() {
    send(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(text_, text_ + sizeof text_);
}

StandardOutput::Buffer::int_type StandardOutput::Buffer::overflow(int_type c) {
    drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize StandardOutput::Buffer::xsputn(const char* s, std::streamsize n) {
    const std::size_t size = static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(epptr() - pptr()) >= size) {
        std::memcpy(pptr(), s, size);
        pbump(static_cast<int>(n));
        return n;
    }
    drain();
    if (size >= sizeof text_) {
        send(s, size);
    } else {
        std::memcpy(pptr(), s, size);
        pbump(static_cast<int>(n));
    }
    return n;
}

int StandardOutput::Buffer::sync() {
    drain();
    return 0;
}

}  // namespace velmot
