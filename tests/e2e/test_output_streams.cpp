// End-to-end tests of outputs that are no regular files: an image, listing or
// symbol file sent to standard output through a pipe or a socket arrives
// whole, with the console text on standard error; a standard output that
// cannot be written makes the run fail.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

namespace fs = std::filesystem;

// The console of a run of "NOP" (one line, one byte of code).
std::string nop_console(long listed = -1) { return ok_console({.lines = 1, .bytes = 1, .opcodes = 1, .listed = listed}); }

struct StreamCase {
    const char* what;
    std::vector<std::string> args;
    std::string link;         // a symbolic link to /dev/stdout made first, if any
    std::string out;          // what arrives on standard output
    std::string console;      // the console text, on standard error
    std::vector<std::string> files;  // the workspace afterwards
};

// Workspace::run gives velmot a pipe as its standard output.
TEST(OutputStreams, OutputToAPipeArrivesWholeWithTheConsoleOnStandardError) {
    const std::string hex32 = image_file(Format::Hex, "\xA2", 32768);  // 81,920 bytes: more than a pipe holds
    const StreamCase cases[] = {
        {"image to /dev/stdout", {"prog.s", "/dev/stdout", "-bin", "-0"}, "", "\xA2", nop_console(), {"prog.s"}},
        {"image to /proc/self/fd/1", {"prog.s", "/proc/self/fd/1", "-bin", "-0"}, "", "\xA2", nop_console(), {"prog.s"}},
        {"image to /dev/fd/1", {"prog.s", "/dev/fd/1", "-bin", "-0"}, "", "\xA2", nop_console(), {"prog.s"}},
        {"image through a link to /dev/stdout", {"prog.s", "rom.bin", "-bin", "-0"}, "rom.bin", "\xA2", nop_console(),
         {"prog.s", "rom.bin"}},
        {"a hex text image larger than the pipe", {"prog.s", "/dev/stdout", "-32"}, "", hex32, nop_console(),
         {"prog.s"}},
        {"listing through a link to /dev/stdout", {"prog.s", "-bin", "-0", "-list"}, "prog.s.LST",
         list_adr(0) + "NOP\r\n", nop_console(5), {"code.bin", "prog.s", "prog.s.LST"}},
        {"symbol file through a link to /dev/stdout", {"prog.s", "-bin", "-0", "-sym"}, "prog.s.SYM",
         "", nop_console(), {"code.bin", "prog.s", "prog.s.SYM"}},
    };
    for (const StreamCase& c : cases) {
        Workspace ws;
        ws.write("prog.s", "NOP\r\n");
        if (!c.link.empty()) fs::create_symlink("/dev/stdout", ws.path(c.link));
        const Result r = ws.run(c.args);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.errors;
        EXPECT_TRUE(r.console == c.out) << c.what << ": " << r.console.size() << " bytes on standard output, "
                                         << c.out.size() << " expected";
        EXPECT_EQ(r.errors, c.console) << c.what;
        EXPECT_EQ(ws.files(), c.files) << c.what;
        if (c.files.size() > 2) {
            EXPECT_EQ(ws.read("code.bin"), "\xA2") << c.what;
        }
    }
    // A label: the symbol file has a line.
    Workspace ws;
    ws.write("prog.s", "START:  NOP\r\n");
    fs::create_symlink("/dev/stdout", ws.path("prog.s.SYM"));
    const Result r = ws.run({"prog.s", "-bin", "-0", "-sym"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "00000000 L START\r\n");
    EXPECT_EQ(r.errors, ok_console({.lines = 1, .labels = 1, .bytes = 1, .opcodes = 1}));
}

TEST(OutputStreams, PipeGetsNothingWhenAnotherOutputFails) {
    Workspace ws;
    ws.write("prog.s", "NOP\r\n");
    fs::create_directory(ws.path("prog.s.LST"));
    const Result r = ws.run({"prog.s", "/dev/stdout", "-bin", "-list"});
    EXPECT_EQ(r.status, 21);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(r.errors, closing_console({.lines = 1}) +
                            " write LIST-File ... Error : cannot create file \"prog.s.LST\" : Is a directory (error 21)\n" +
                            "velmot: error: prog.s.LST: Is a directory\n");
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"prog.s", "prog.s.LST"}));
}

// Runs velmot in the workspace with one end of a socket pair as its standard
// output; returns what arrives at the other end, and the status.
struct SocketRun {
    int status = -1;
    std::string out, err;
};
SocketRun run_on_socket(const Workspace& ws, const std::vector<std::string>& args) {
    SocketRun run;
    int sv[2], errs[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0 || ::pipe(errs) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(sv[1], 1);
        ::dup2(errs[1], 2);
        ::close(sv[0]);
        ::close(sv[1]);
        ::close(errs[0]);
        ::close(errs[1]);
        if (::chdir(ws.path("").c_str()) != 0) ::_exit(127);
        exec_velmot(args);
    }
    ::close(sv[1]);
    ::close(errs[1]);
    struct pollfd fds[2] = {{sv[0], POLLIN, 0}, {errs[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    for (int open = 2; open > 0;) {
        if (::poll(fds, 2, 10000) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                texts[i]->append(buf, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    int st = 0;
    ::waitpid(pid, &st, 0);
    run.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return run;
}

TEST(OutputStreams, SocketAsStandardOutputGetsTheImage) {
    // A socket cannot be opened by name: velmot writes to its own descriptor.
    for (const std::string name : {"/dev/stdout", "/proc/self/fd/1"}) {
        Workspace ws;
        ws.write("prog.s", "NOP\r\n");
        const SocketRun r = run_on_socket(ws, {"prog.s", name, "-bin", "-0"});
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_EQ(r.out, "\xA2") << name;
        EXPECT_EQ(r.err, nop_console()) << name;
        EXPECT_EQ(ws.files(), std::vector<std::string>{"prog.s"}) << name;
    }
}

// ---------------------------------------------------------------------------
// A standard output that cannot be written

TEST(OutputStreams, FailedStandardOutputGivesAnErrorAndANonZeroStatus) {
    const struct {
        const char* command;  // after the program name
        int status;
        const char* error;
    } cases[] = {
        {"--help > /dev/full", 28, "No space left on device"},
        {"--version > /dev/full", 28, "No space left on device"},
        {"prog.s -bin > /dev/full", 28, "No space left on device"},
        {"--help >&-", 9, "Bad file descriptor"},
        {"--version >&-", 9, "Bad file descriptor"},
        {"prog.s -bin -list >&-", 9, "Bad file descriptor"},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.write("prog.s", "NOP\r\n");
        const Result r = ws.shell(velmot_command() + " " + c.command);
        EXPECT_EQ(r.status, c.status) << c.command;
        EXPECT_EQ(r.errors, std::string("velmot: error: standard output: ") + c.error + "\n") << c.command;
    }
    // The run itself went on: its files are written, and none of them took
    // the place of the closed standard output.
    for (const char* redirection : {"> /dev/full", ">&-"}) {
        Workspace ws;
        ws.write("prog.s", "NOP\r\n");
        ws.shell(velmot_command() + " prog.s -bin -list " + redirection);
        EXPECT_EQ(ws.read("code.bin"), "\xA2" + std::string(1023, '\xFF')) << redirection;
        EXPECT_EQ(ws.read("prog.s.LST"), list_adr(0) + "NOP\r\n") << redirection;
    }
}

}  // namespace
}  // namespace velmot::e2e
