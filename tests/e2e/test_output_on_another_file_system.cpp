// An output file in the top folder of another file system than the working
// folder's (/dev/shm, a file system of its own inside /dev): its temporary
// file is made beside it, in that folder, so that it can replace the target
// by a rename, and nothing is left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

namespace fs = std::filesystem;

TEST(OutputOnAnotherFileSystem, WrittenThroughATemporaryBesideIt) {
    struct stat shm, dev;
    if (::stat("/dev/shm", &shm) != 0 || !S_ISDIR(shm.st_mode) || ::stat("/dev", &dev) != 0 ||
        shm.st_dev == dev.st_dev || ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "/dev/shm is no writable file system of its own here";
    const std::string name = "velmot_e2e_" + std::to_string(::getpid()) + ".bin";
    const std::string image = "/dev/shm/" + name;
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    const Result r = ws.run({"prog.s", image, "-bin"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.read(image), image_file(Format::Bin, "\xA2", 1024));  // the name is absolute
    fs::remove(image);
    int left = 0;  // a temporary of that name
    for (const auto& e : fs::directory_iterator("/dev/shm"))
        left += e.path().filename().string().find(name) != std::string::npos;
    EXPECT_EQ(left, 0);
}

}  // namespace
}  // namespace velmot::e2e
