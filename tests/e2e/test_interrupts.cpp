// End-to-end tests of a run interrupted by a signal while it writes its
// outputs: the temporaries are removed, the files already there stay as
// they were, and the process ends by the signal.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string kOldImage = "old image\r\n";
const std::string kOldListing = "old listing\r\n";

// 25,000 lines, 950,000 characters: with -code a listing of 1.65 MB, which
// takes a few milliseconds to write.
std::string big_source() {
    std::string s;
    for (int i = 0; i < 25000; ++i) s += "        ADDD 5,R1  ; widen the list.\r\n";
    return s;
}

// Whether the folder holds a temporary whose name begins with prefix.
bool has_entry(const std::string& dir, const std::string& prefix) {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return false;
    bool found = false;
    while (const dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) found = true;
    ::closedir(d);
    return found;
}

pid_t start(const Workspace& ws, const std::vector<std::string>& args, int ignored) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        if (ignored != 0) ::signal(ignored, SIG_IGN);
        if (::chdir(ws.path("").c_str()) != 0) ::_exit(127);
        exec_velmot(args);
    }
    return pid;
}

struct Interrupted {
    bool caught = false;  // the signal was sent while the listing was being written
    int status = 0;       // as waitpid gives it
};

// Runs velmot and sends sig while both temporaries exist, the listing's
// being written: the run is stopped as soon as the listing's temporary is
// seen, and the signal is sent only if both are still there.
Interrupted interrupt_listing(const Workspace& ws, int sig, int ignored) {
    Interrupted r;
    const pid_t pid = start(ws, {"big.s", "-list", "-code"}, ignored);
    const std::string dir = ws.path("");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        if (::waitpid(pid, &r.status, WNOHANG) == pid) return r;  // ended before
        if (has_entry(dir, ".big.s.LST.velmot-")) break;
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &r.status, 0);
            return r;
        }
    }
    ::kill(pid, SIGSTOP);
    if (::waitpid(pid, &r.status, WUNTRACED) != pid || !WIFSTOPPED(r.status)) return r;
    r.caught = has_entry(dir, ".big.s.LST.velmot-") && has_entry(dir, ".boot_rom.txt.velmot-");
    if (r.caught) ::kill(pid, sig);
    ::kill(pid, SIGCONT);
    ::waitpid(pid, &r.status, 0);
    return r;
}

TEST(Interrupts, SignalWhileTheListingIsWrittenRemovesTheTemporaries) {
    const std::string source = big_source();
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        Interrupted r;
        for (int attempt = 0; attempt < 50 && !r.caught; ++attempt) {
            Workspace ws;
            ws.write("big.s", source);
            ws.write("boot_rom.txt", kOldImage);
            ws.write("big.s.LST", kOldListing);
            r = interrupt_listing(ws, sig, 0);
            if (!r.caught) continue;
            EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == sig)
                << strsignal(sig) << ": wait status " << r.status;
            EXPECT_EQ(ws.files(), (std::vector<std::string>{"big.s", "big.s.LST", "boot_rom.txt"})) << strsignal(sig);
            EXPECT_EQ(ws.read("boot_rom.txt"), kOldImage) << strsignal(sig);
            EXPECT_EQ(ws.read("big.s.LST"), kOldListing) << strsignal(sig);
        }
        EXPECT_TRUE(r.caught) << strsignal(sig) << ": the listing was never seen being written";
    }
}

TEST(Interrupts, SignalIgnoredByTheParentStaysIgnored) {
    // As a background job of a shell gets SIGINT: the run goes on to its end.
    const std::string source = big_source();
    Interrupted r;
    for (int attempt = 0; attempt < 50 && !r.caught; ++attempt) {
        Workspace ws;
        ws.write("big.s", source);
        ws.write("boot_rom.txt", kOldImage);
        ws.write("big.s.LST", kOldListing);
        r = interrupt_listing(ws, SIGINT, SIGINT);
        if (!r.caught) continue;
        ASSERT_TRUE(WIFEXITED(r.status)) << "status " << r.status;
        EXPECT_EQ(WEXITSTATUS(r.status), 202);  // 50,000 bytes in a ROM of 1 kbyte
        EXPECT_EQ(ws.files(), (std::vector<std::string>{"big.s", "big.s.LST", "boot_rom.txt"}));
        EXPECT_NE(ws.read("boot_rom.txt"), kOldImage);
        EXPECT_NE(ws.read("big.s.LST"), kOldListing);
    }
    EXPECT_TRUE(r.caught) << "the listing was never seen being written";
}

}  // namespace
}  // namespace velmot::e2e
