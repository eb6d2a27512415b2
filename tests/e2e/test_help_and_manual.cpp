// End-to-end tests of what tells a user how to run velmot: --help, --version,
// the manual page and its installation.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

// ---------------------------------------------------------------------------
// --help and --version

// The options of --help: the words beginning with "-" in the option column
// of its lines (two blanks, the options, two blanks, the text).
std::vector<std::string> help_options(const std::string& help) {
    std::vector<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) != 0) continue;
        const std::string column = line.substr(2, line.find("  ", 2) - 2);
        std::istringstream words(column);
        for (std::string w; words >> w;) {
            if (!w.empty() && w.back() == ',') w.pop_back();
            if (w[0] == '-') options.push_back(w);
        }
    }
    return options;
}

// Whether the text names the option as a word of its own.
bool names_option(const std::string& text, const std::string& option) {
    const std::string quoted = std::regex_replace(option, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    return std::regex_search(text, std::regex("(^|[^A-Za-z0-9-])" + quoted + "($|[^A-Za-z0-9-])"));
}

TEST(InfoOptions, HelpAndVersionAloneOnTheCommandLine) {
    Workspace ws;
    const Result help = ws.run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.errors, "");
    // GNU style: a usage line first, the options in groups (a line ending in
    // a colon, then one line per option indented by two blanks), each line
    // within 80 columns.
    EXPECT_EQ(help.console.substr(0, help.console.find('\n') + 1), "Usage: velmot SOURCE [IMAGE] [OPTION]...\n");
    std::istringstream lines(help.console);
    int groups = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        groups += std::regex_match(line, std::regex("[A-Z][a-z ]*:"));
    }
    EXPECT_GE(groups, 3) << help.console;
    const std::vector<std::string> options = help_options(help.console);
    for (const char* option : {"-o", "-", "-mif", "-bin", "-ihex", "-srec", "-coe", "-0", "-1", "-2", "-4", "-8",
                               "-16", "-32", "-64", "-128", "-256", "-512", "-carray", "-lanes", "-fill", "-w8",
                               "-w16", "-w32", "-list", "-code", "-sym", "-MD", "-I", "-D", "-k", "-q",
                               "--help", "--version"})
        EXPECT_EQ(std::count(options.begin(), options.end(), option), 1) << option << "\n" << help.console;

    const Result version = ws.run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.errors, "");
    EXPECT_EQ(version.console, std::string("velmot ") + VELMOT_VERSION + "\n");
    EXPECT_TRUE(std::regex_match(std::string(VELMOT_VERSION), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
    EXPECT_EQ(ws.files(), std::vector<std::string>{});
}

TEST(InfoOptions, AnythingElseIsARunWithASourceFileName) {
    // Only the sole argument informs; otherwise the first argument is the
    // source file name as always, and nothing else on the line is special.
    const std::vector<std::vector<std::string>> cases = {
        {"--help", "-bin"}, {"--version", "out.txt"}, {"--HELP"}, {"-help"}, {"-h"}, {"-version"}, {"--help "}};
    for (const auto& args : cases) {
        Workspace ws;
        const Result r = ws.run(args);
        EXPECT_EQ(r.console, kBanner + "%-I- Anything wrong with input-file !: " + args[0] + "\n" + kSorry) << args[0];
        EXPECT_EQ(r.status, 1) << args[0];
    }
    Workspace ws;
    ws.write("prog.s", "        .BYTE 1\r\n");
    for (const auto& option : {"--help", "--version"}) {
        const Result r = ws.run({"prog.s", "-bin", option});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_NE(r.console.find("\n 1 bytes , 0 opcodes , 0 consts.\n"), std::string::npos) << option << r.console;
        EXPECT_EQ(ws.read("code.bin"), "\x01" + std::string(1023, '\xFF')) << option;
    }
    const Result none = ws.run({});
    EXPECT_EQ(none.console, kBanner + kUsage);
    EXPECT_EQ(none.status, 1);
}

// ---------------------------------------------------------------------------
// The manual page

const char* const kSections[] = {"NAME",  "SYNOPSIS",    "DESCRIPTION",     "OPTIONS", "FILES",
                                 "EXIT STATUS", "SOURCE LANGUAGE", "EXAMPLE", "SEE ALSO"};

// Every option of the command line and every file the program writes.
const char* const kNamed[] = {"-list",        "-code",        "-mif",     "-bin",      "-ihex",
                              "-0",           "-1",           "-2",       "-4",        "-8",
                              "-16",          "-32",          "--help",   "--version", "boot_rom.txt",
                              "bootcode.mif", "code.bin",     "image.hex", ".LST",     "201",          "202",
                              "Error : ROM File not large enough !",   "-srec",    "-coe",      "-sym",
                              "-k",           "image.srec",   "bootcode.coe", ".SYM",     "-carray",
                              "image.h",      "-lanes",       "-fill",    "-w8",       "-w16",
                              "-w32",         "-64",          "-128",     "-256",      "-512"};

TEST(Manual, RendersWithoutWarningsAndHasEverySection) {
    if (!have_tool("man")) GTEST_SKIP() << "man not found (Debian package man-db)";
    Workspace ws;
    const Result r = ws.shell("LC_ALL=C MANWIDTH=80 man --warnings -l " + shell_quote(VELMOT_MANUAL) + " | cat");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    for (const char* section : kSections)
        EXPECT_TRUE(std::regex_search(r.console, std::regex(std::string("(^|\n)") + section + "\n"))) << section;
    for (const char* name : kNamed) EXPECT_NE(r.console.find(name), std::string::npos) << name;
    // Rendered for 80 columns.
    std::size_t start = 0;
    for (std::size_t end; (end = r.console.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << r.console.substr(start, end - start);
}

TEST(Manual, GroffFindsNothingToWarnAbout) {
    if (!have_tool("groff")) GTEST_SKIP() << "groff not found (Debian package groff-base)";
    Workspace ws;
    const Result r = ws.shell("groff -man -ww -z " + shell_quote(VELMOT_MANUAL));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(r.console, "");
}

// Every option that --help lists is named in the manual page and in the
// README's options at a glance.
TEST(Manual, NamesEveryOptionOfHelp) {
    Workspace ws;
    const std::vector<std::string> options = help_options(ws.run({"--help"}).console);
    ASSERT_GT(options.size(), 20u);
    std::ifstream manual(VELMOT_MANUAL, std::ios::binary), readme(VELMOT_README, std::ios::binary);
    std::ostringstream page, intro;
    page << manual.rdbuf();
    intro << readme.rdbuf();
    // The page's source writes a minus as \-, fonts as \fB and \fR.
    const std::string text = std::regex_replace(std::regex_replace(page.str(), std::regex(R"(\\-)"), "-"),
                                                std::regex(R"(\\f[BIRP])"), "");
    for (const std::string& option : options) {
        EXPECT_TRUE(names_option(text, option)) << option << " is not in the manual page";
        EXPECT_TRUE(names_option(intro.str(), option)) << option << " is not in the README";
    }
}

// Every velmot command of the README's examples runs as shown, on the
// shipped examples.
TEST(Readme, EveryCommandOfTheExamplesRuns) {
    std::ifstream readme(VELMOT_README, std::ios::binary);
    std::vector<std::string> commands;
    for (std::string line; std::getline(readme, line);)
        if (line.rfind("build/velmot ", 0) == 0) commands.push_back(line.substr(std::string("build/velmot ").size()));
    ASSERT_GE(commands.size(), 3u);
    for (const std::string& args : commands) {
        Workspace ws;
        std::filesystem::copy(VELMOT_EXAMPLES, ws.path("examples"), std::filesystem::copy_options::recursive);
        const Result r = ws.shell(velmot_command() + " " + args);
        EXPECT_EQ(r.status, 0) << args << "\n" << r.console << r.errors;
        EXPECT_EQ(r.errors, "") << args;
    }
}

// The example of the manual page assembles as it says.
TEST(Manual, ExampleAssembles) {
    if (!have_tool("man")) GTEST_SKIP() << "man not found (Debian package man-db)";
    Workspace ws;
    const Result page = ws.shell("LC_ALL=C MANWIDTH=80 man -l " + shell_quote(VELMOT_MANUAL) + " | cat");
    const std::size_t from = page.console.find("\nEXAMPLE\n");
    ASSERT_NE(from, std::string::npos);
    std::string source;
    std::size_t start = page.console.find("A source file boot.s:", from);
    ASSERT_NE(start, std::string::npos);
    start = page.console.find("\n\n", start) + 2;
    // The lines up to the next empty one, without the indent of the example.
    for (std::size_t end; (end = page.console.find('\n', start)) != std::string::npos && end > start; start = end + 1)
        source += std::regex_replace(page.console.substr(start, end - start), std::regex("^ {14}"), "") + "\n";
    ws.write("boot.s", source);
    const Result r = ws.run({"boot.s", "boot.mif", "-mif", "-2", "-list", "-code"});
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(ws.files(), (std::vector<std::string>{"boot.mif", "boot.s", "boot.s.LST"})) << source;
    EXPECT_NE(ws.read("boot.mif").find("\r\nDEPTH=512;\r\n"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Installation

TEST(Install, PutsTheProgramAndItsManualInPlace) {
    Workspace ws;
    const Result r = ws.shell(shell_quote(VELMOT_CMAKE) + " --install " + shell_quote(VELMOT_BUILD_DIR) + " --prefix " +
                                   shell_quote(ws.path("prefix")));
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    namespace fs = std::filesystem;
    const fs::path program = ws.path("prefix/bin/velmot");
    ASSERT_TRUE(fs::exists(program));
    EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
    std::ifstream manual(VELMOT_MANUAL, std::ios::binary);
    std::ostringstream text;
    text << manual.rdbuf();
    EXPECT_EQ(ws.read("prefix/share/man/man1/velmot.1"), text.str());
    const Result version = ws.shell(target_command(program.string()) + " --version");
    EXPECT_EQ(version.console, std::string("velmot ") + VELMOT_VERSION + "\n");
}

}  // namespace
}  // namespace velmot::e2e
