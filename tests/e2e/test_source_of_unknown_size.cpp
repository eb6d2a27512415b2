// A regular file whose size the system reports as 0 although it holds more,
// as the files of /proc do, is read to its end and held to the same limit as
// every source: more than 16 MB is refused like an unreadable file. The file
// here is the test's own /proc/PID/smaps, a record of about a kilobyte for
// each of the many mappings the test makes first.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

constexpr long kLimit = 16L * 1024 * 1024;

std::size_t file_length(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str().size();
}

TEST(SourceOfUnknownSize, MoreThanSixteenMegabytesIsRefused) {
    const std::string name = "/proc/" + std::to_string(::getpid()) + "/smaps";
    // Every other page made inaccessible: one mapping per page.
    const long page = ::sysconf(_SC_PAGESIZE);
    const long pages = 2 * 14000;
    void* const region = ::mmap(nullptr, pages * page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    for (long i = 1; i < pages; i += 2) ::mprotect(static_cast<char*>(region) + i * page, page, PROT_NONE);
    struct stat st;
    const bool usable = ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
                        file_length(name) > static_cast<std::size_t>(kLimit + (1L << 20));
    if (usable) {
        Workspace ws;
        const Result r = ws.run({name, "-bin"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.console, kBanner + "%-I- Anything wrong with input-file !: " + name + "\n" + kSorry);
        EXPECT_TRUE(ws.files().empty());
    }
    ::munmap(region, pages * page);
    if (!usable) GTEST_SKIP() << name << " does not read as a file of more than 16 MB of reported size 0 here";
}

}  // namespace
}  // namespace velmot::e2e
