// libFuzzer target: one whole assembly per input, in this process, followed
// by checks of what the run printed and what it left in its folder.
//
// Input layout:
//   byte 0        the options (see options_of below)
//   bytes 1..     the main source, written as src.s; if the bytes hold the
//                 separator "\0INC\0", the text after its first occurrence
//                 is written as inc.s (the main source may .INCLUDE 'inc.s')
//                 and the text before it is the main source. A main source
//                 whose first line is the comment ";OPT letters" also gets
//                 the options of its letters: k -k, s -srec, c -coe, y -sym,
//                 i -Id0 -Id1 (the include file is then written as d1/inc.s,
//                 d0 an empty folder).
//
// Every run happens in a private scratch folder, made once per process in
// $TMPDIR (or /tmp); the process changes into it once, before its first run,
// and the folder is emptied before every run. Before libFuzzer reads its
// command line, the paths on it (corpus folders and files, -dict,
// -artifact_prefix and the like) are made absolute, and crash files go to
// the folder the fuzzer was started in unless -artifact_prefix says
// otherwise. The program's console and its standard error are captured.
// With VELMOT_FUZZ_SHOW set in the environment, the console, the standard
// error and the files of every run are written to stderr (to look at a
// reproducer).
//
// Checks after every run (a violation prints the reason and the console to
// stderr and aborts, which libFuzzer reports as a crash); in every case the
// input files must still be there:
//   status 201  the console ends with the range check's line naming the
//               table, and no file is left besides the inputs;
//   status 0    the image file is there (and the listing when -list was
//               given), nothing else is new (no temporary), no error line was
//               written, and the last line is the summary;
//   status 202  the same, and the console has the line of an image larger
//               than the ROM;
//   status 1    no new file (but the listing with -k -list), the console
//               ends with the "Sorry" line, and at
//               most one reading-pass error line was written (an
//               "Error in line" line or the "%-I-" line of an include file);
//   otherwise   a file error: the console has "Error : cannot", no new file.
// And in every case, on standard error:
//   - every place of a line "FILE:LINE:COLUMN: error|warning|note: ..."
//     names an input file and lies inside it: the line exists (or is the
//     empty line after a last line end), the column is at most the line's
//     length + 1 (lines end at CR LF, a lone CR or a lone LF; the text at a
//     Ctrl-Z; a UTF-8 byte-order mark at the start is no column);
//   - each console error line "Error in line N : *TOKEN* ..." has an error
//     line that names 'TOKEN' (its trailing blanks dropped), or one whose
//     "at 'X'" names the token X that stands at its place in the source
//     (the operand at fault, where the console names the token the reader
//     had come to);
//   - at most 100 error lines (-k), or with -k and more, exactly 100 and the
//     notice that the rest are not reported;
// and a symbol file holds only printable characters and line ends.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "driver/driver.h"
#include "state/state.h"

namespace {

constexpr std::string_view SEPARATOR("\0INC\0", 5);
constexpr const char* MAIN_NAME = "src.s";
constexpr const char* INCLUDE_NAME = "inc.s";
constexpr const char* LISTING_NAME = "src.s.LST";
constexpr const char* NAMED_IMAGE = "out.img";

std::string scratch_dir;
bool show_runs = false;  // VELMOT_FUZZ_SHOW set: every run's console goes to stderr
std::string stderr_text;  // what the last run wrote to std::cerr

struct Options {
    std::vector<std::string> args;  // after the source name
    std::string image;              // the image file the run writes
    bool list = false;
    bool symbols = false;           // -sym: src.s.SYM too
    bool keep_going = false;        // -k: up to 100 errors
    bool include_dirs = false;      // -Id0 -Id1: the include file is d1/inc.s
};

// The further options of a first line ";OPT letters".
void further_options(std::string_view source, Options& o) {
    constexpr std::string_view MARK = ";OPT ";
    if (source.substr(0, MARK.size()) != MARK) return;
    const bool named = !o.image.empty() && o.image == NAMED_IMAGE;
    for (std::size_t i = MARK.size(); i < source.size() && source[i] != '\r' && source[i] != '\n'; ++i) {
        switch (source[i]) {
            case 'k': o.args.push_back("-k"); o.keep_going = true; break;
            case 's': o.args.push_back("-srec"); if (!named) o.image = "image.srec"; break;
            case 'c': o.args.push_back("-coe"); if (!named) o.image = "bootcode.coe"; break;
            case 'y': o.args.push_back("-sym"); o.symbols = true; break;
            case 'i':
                if (!o.include_dirs) {
                    o.args.push_back("-Id0");
                    o.args.push_back("-Id1");
                    o.include_dirs = true;
                }
                break;
            default: break;
        }
    }
}

// bit 0: -list; bit 1: -code; bits 2-3: the format (hex text, -mif, -bin,
// -ihex); bits 4-6: the ROM size (-0 -1 -2 -4 -8 -16 -32, or 7 for none);
// bit 7: the image file is named on the command line (out.img) instead of
// taking the format's default name.
Options options_of(uint8_t b) {
    static const char* const FORMAT[4] = {nullptr, "-mif", "-bin", "-ihex"};
    static const char* const DEFAULT_IMAGE[4] = {"boot_rom.txt", "bootcode.mif", "code.bin", "image.hex"};
    static const char* const SIZE[8] = {"-0", "-1", "-2", "-4", "-8", "-16", "-32", nullptr};
    Options o;
    const int format = (b >> 2) & 3;
    if (b & 0x80) o.args.push_back(NAMED_IMAGE);
    if (b & 1) o.args.push_back("-list");
    if (b & 2) o.args.push_back("-code");
    if (FORMAT[format]) o.args.push_back(FORMAT[format]);
    if (SIZE[(b >> 4) & 7]) o.args.push_back(SIZE[(b >> 4) & 7]);
    o.image = (b & 0x80) ? NAMED_IMAGE : DEFAULT_IMAGE[format];
    o.list = (b & 1) != 0;
    return o;
}

std::vector<std::string> dir_entries() {
    std::vector<std::string> names;
    DIR* d = ::opendir(".");
    if (!d) {
        std::perror("fuzz_assemble: opendir");
        std::abort();
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

void clean_dir() {
    for (const std::string& n : dir_entries()) {
        std::error_code ec;
        std::filesystem::remove_all(n, ec);
        if (ec) {
            std::fprintf(stderr, "fuzz_assemble: cannot remove %s: %s\n", n.c_str(), ec.message().c_str());
            std::abort();
        }
    }
}

void write_file(const char* name, std::string_view data) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    std::size_t done = 0;
    while (ok && done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<std::size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
        std::fprintf(stderr, "fuzz_assemble: cannot write %s\n", name);
        std::abort();
    }
}

bool is_regular_file(const std::string& name) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}
bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// The console's lines: "\r" starts an error line over the progress line, so
// both "\r" and "\n" end a line; empty pieces are dropped.
std::vector<std::string_view> console_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (i > start) lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

bool is_digits(std::string_view s, bool sign_allowed) {
    if (sign_allowed && !s.empty() && s[0] == '-') s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "Range check error : index I outside table NAME (LO..HI, capacity C)"
// followed by the line end, as the very end of the console.
bool ends_with_range_check(std::string_view console) {
    constexpr std::string_view HEAD = "\nRange check error : index ";
    const std::size_t at = console.rfind(HEAD);
    if (at == std::string_view::npos) return false;
    std::string_view rest = console.substr(at + HEAD.size());
    if (!ends_with(rest, ")\n")) return false;
    rest.remove_suffix(2);
    const std::size_t table = rest.find(" outside table ");
    if (table == std::string_view::npos || !is_digits(rest.substr(0, table), true)) return false;
    rest.remove_prefix(table + std::strlen(" outside table "));
    const std::size_t open = rest.rfind(" (");
    if (open == 0 || open == std::string_view::npos) return false;
    const std::string_view name = rest.substr(0, open);  // may hold blanks ("escape value")
    if (contains(name, "\n") || contains(name, "\r")) return false;
    rest.remove_prefix(open + 2);
    const std::size_t dots = rest.find("..");
    const std::size_t comma = rest.find(", capacity ");
    if (dots == std::string_view::npos || comma == std::string_view::npos || dots > comma) return false;
    return is_digits(rest.substr(0, dots), true) && is_digits(rest.substr(dots + 2, comma - dots - 2), true) &&
           is_digits(rest.substr(comma + std::strlen(", capacity ")), false);
}

// " N bytes , M opcodes , K consts." as the last line.
bool ends_with_summary(std::string_view console) {
    if (!ends_with(console, " consts.\n")) return false;
    console.remove_suffix(1);
    const std::size_t start = console.find_last_of("\r\n");
    std::string_view line = start == std::string_view::npos ? console : console.substr(start + 1);
    if (!starts_with(line, " ")) return false;
    line.remove_prefix(1);
    const std::size_t b = line.find(" bytes , ");
    if (b == std::string_view::npos || !is_digits(line.substr(0, b), false)) return false;
    line.remove_prefix(b + std::strlen(" bytes , "));
    const std::size_t o = line.find(" opcodes , ");
    if (o == std::string_view::npos || !is_digits(line.substr(0, o), false)) return false;
    line.remove_prefix(o + std::strlen(" opcodes , "));
    line.remove_suffix(std::strlen(" consts."));
    return is_digits(line, false);
}

std::string read_whole(const char* name) {
    std::string text;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// The lines of a source as the assembler and the editors count them: a
// UTF-8 byte-order mark at the start is none of the text, the text ends at
// a Ctrl-Z, and CR LF, a lone CR and a lone LF each end a line. The lengths
// of the lines; after a last line end, the empty line that follows it.
std::vector<std::size_t> line_lengths(std::string_view text) {
    if (starts_with(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t ctrl_z = text.find('\x1A');
    if (ctrl_z != std::string_view::npos) text = text.substr(0, ctrl_z);
    std::vector<std::size_t> lengths;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lengths.push_back(i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lengths.push_back(text.size() - start);
    return lengths;
}

// Whether the text of a source at line:column (counted as line_lengths
// counts them) begins with token, letters of either case alike, a tab as a
// blank, carriage returns left out on both sides.
bool token_at(std::string_view text, long line, long column, std::string_view token) {
    if (starts_with(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t at = 0;
    for (long l = 1; l < line && at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n') continue;
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        ++l;
    }
    at += static_cast<std::size_t>(column - 1);
    auto norm = [](char c) {
        if (c == '\t') return ' ';
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    };
    std::size_t k = 0;
    while (k < token.size()) {
        if (token[k] == '\r') {
            ++k;
            continue;
        }
        while (at < text.size() && text[at] == '\r') ++at;
        if (at >= text.size() || norm(text[at]) != norm(token[k])) return false;
        ++at;
        ++k;
    }
    return true;
}

// A line "FILE:LINE:COLUMN: KIND: TEXT" of standard error, KIND error,
// warning or note; false for any other line.
struct Place {
    std::string file;
    long line = 0, column = 0;
    std::string kind, text;
};
bool parse_place(std::string_view line, Place& p) {
    for (const char* kind : {": error: ", ": warning: ", ": note: "}) {
        std::size_t k = line.find(kind);
        while (k != std::string_view::npos) {
            // FILE:LINE:COLUMN before it
            const std::string_view head = line.substr(0, k);
            const std::size_t c2 = head.rfind(':');
            const std::size_t c1 = c2 == std::string_view::npos || c2 == 0 ? std::string_view::npos : head.rfind(':', c2 - 1);
            if (c1 != std::string_view::npos && c1 > 0 && is_digits(head.substr(c1 + 1, c2 - c1 - 1), false) &&
                is_digits(head.substr(c2 + 1), false)) {
                p.file = std::string(head.substr(0, c1));
                p.line = std::stol(std::string(head.substr(c1 + 1, c2 - c1 - 1)));
                p.column = std::stol(std::string(head.substr(c2 + 1)));
                p.kind = std::string(kind).substr(2, std::strlen(kind) - 4);
                p.text = std::string(line.substr(k + std::strlen(kind)));
                return true;
            }
            k = line.find(kind, k + 1);
        }
    }
    return false;
}

// The token of a console error line "Error in line N : *TOKEN* TEXT (FILE)",
// TEXT being one of the error texts; false when the line is none.
bool console_error_token(std::string_view line, std::string& token) {
    constexpr std::string_view HEAD = "Error in line ";
    if (!starts_with(line, HEAD)) return false;
    const std::size_t star = line.find(" : *");
    if (star == std::string_view::npos) return false;
    const std::string_view rest = line.substr(star + 4);
    for (std::size_t k = rest.size(); k-- > 0;) {
        if (rest[k] != '*') continue;
        const std::string_view after = rest.substr(k + 1);
        for (int32_t i = 1; i < 100; ++i) {
            const std::string_view text = velmot::ERROR_TEXT(i);
            // The whole line: a token that holds a line end of its own
            // (a carriage return ends a console line) is not told apart.
            if (!text.empty() && starts_with(after, std::string(text) + " (") && ends_with(after, ")") &&
                after.size() > text.size() + 3) {
                token = std::string(rest.substr(0, k));
                while (!token.empty() && token.back() == ' ') token.pop_back();
                return true;
            }
        }
    }
    return false;
}

// The first property of standard error that the run breaks, or "".
std::string standard_error_fault(const std::vector<std::pair<std::string, std::string_view>>& sources,
                                 std::string_view console, bool keep_going, bool source_has_error_text) {
    std::vector<std::string_view> lines;
    {
        std::string_view text = stderr_text;
        std::size_t start = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') {
                lines.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        if (start < text.size()) lines.push_back(text.substr(start));
    }
    int errors = 0;
    std::vector<std::string> error_texts;
    std::vector<std::string> named_at_place;  // the tokens 'X' of "... at 'X'" found at their places
    for (const std::string_view line : lines) {
        Place p;
        if (!parse_place(line, p)) continue;
        const auto source = std::find_if(sources.begin(), sources.end(), [&p](const auto& s) { return s.first == p.file; });
        // A file name that holds such a text itself cannot be told apart.
        if (source == sources.end()) {
            if (p.file.find(':') != std::string::npos) continue;
            return "standard error names a file that is no input: " + std::string(line);
        }
        const std::vector<std::size_t> lengths = line_lengths(source->second);
        if (p.line < 1 || p.line > static_cast<long>(lengths.size()))
            return "standard error names a line the file does not have: " + std::string(line);
        const std::size_t length = lengths[static_cast<std::size_t>(p.line - 1)];
        if (p.column < 1 || p.column > static_cast<long>(length) + 1)
            return "standard error names a column beyond its line (length " + std::to_string(length) +
                   "): " + std::string(line);
        if (p.kind == "error") {
            ++errors;
            error_texts.push_back(p.text);
            const std::size_t at = p.text.rfind(" at '");
            if (at != std::string::npos && p.text.size() >= at + 6 && p.text.back() == '\'') {
                const std::string token = p.text.substr(at + 5, p.text.size() - at - 6);
                if (token_at(source->second, p.line, p.column, token)) named_at_place.push_back("'" + token + "'");
            }
        }
    }
    if (errors > 100) return "more than 100 error lines on standard error: " + std::to_string(errors);
    if (keep_going && contains(console, "more than 100 errors, the rest are not reported") &&
        !contains(stderr_text, "velmot: note: more than 100 errors, the rest are not reported\n"))
        return "errors left out without the notice on standard error";
    if (source_has_error_text) return "";
    for (const std::string_view line : console_lines(console)) {
        std::string token;
        if (!console_error_token(line, token)) continue;
        if (std::any_of(token.begin(), token.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            continue;
        // The error line names the console's token, or the token that its
        // place points at (the operand at fault, where the console names
        // the token the reader had come to when it found the fault).
        const std::string quoted = "'" + token + "'";
        auto found = std::find_if(error_texts.begin(), error_texts.end(),
                                  [&quoted](const std::string& t) { return contains(t, quoted); });
        if (found == error_texts.end()) {
            if (named_at_place.empty())
                return "no error line on standard error names the console's token " + quoted +
                       " or the token at its place: " + std::string(line);
            const std::string other = named_at_place.front();
            named_at_place.erase(named_at_place.begin());
            found = std::find_if(error_texts.begin(), error_texts.end(),
                                 [&other](const std::string& t) { return contains(t, other); });
            if (found == error_texts.end()) return "lost track of the error line naming " + other;
        } else {
            const std::string named = found->substr(found->rfind(" at '") == std::string::npos ? 0 : found->rfind(" at '") + 4);
            const auto n = std::find(named_at_place.begin(), named_at_place.end(), named);
            if (n != named_at_place.end()) named_at_place.erase(n);
        }
        error_texts.erase(found);
    }
    return "";
}

[[noreturn]] void violation(const std::string& what, const Options& o, int status, const std::string& console,
                            const std::vector<std::string>& files) {
    std::fprintf(stderr, "\n==== fuzz_assemble: property violated: %s\n", what.c_str());
    std::fprintf(stderr, "==== arguments: %s", MAIN_NAME);
    for (const std::string& a : o.args) std::fprintf(stderr, " %s", a.c_str());
    std::fprintf(stderr, "\n==== exit status: %d\n==== files left:", status);
    for (const std::string& f : files) std::fprintf(stderr, " %s", f.c_str());
    std::fprintf(stderr, "\n==== console (%zu bytes):\n", console.size());
    std::fwrite(console.data(), 1, console.size(), stderr);
    std::fprintf(stderr, "\n==== end of console; standard error (%zu bytes):\n", stderr_text.size());
    std::fwrite(stderr_text.data(), 1, stderr_text.size(), stderr);
    std::fprintf(stderr, "\n==== end of standard error\n");
    std::fflush(stderr);
    std::abort();
}

void make_scratch_dir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmot-fuzz-XXXXXX";
    if (!::mkdtemp(templ.data())) {
        std::perror("fuzz_assemble: mkdtemp");
        std::abort();
    }
    scratch_dir = templ;
    if (::chdir(scratch_dir.c_str()) != 0) {
        std::perror("fuzz_assemble: chdir");
        std::abort();
    }
    std::atexit([] {
        std::error_code ec;
        if (::chdir("/") == 0) std::filesystem::remove_all(scratch_dir, ec);
    });
}

std::string absolute(const std::string& cwd, const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    return cwd + "/" + path;
}

// The command line with every path made absolute against the folder the
// fuzzer was started in, and an -artifact_prefix added when none is given.
void make_paths_absolute(int* argc, char*** argv) {
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return;
    const std::string cwd = buf;
    static const char* const PATH_FLAGS[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                             "-features_dir=", "-merge_control_file=", "-stop_file="};
    bool has_prefix = false;
    for (int i = 0; i < *argc; ++i) {
        std::string a = (*argv)[i];
        if (i == 0) {
            // The program name must stay as it is (libFuzzer checks it).
        } else if (!a.empty() && a[0] != '-') {
            a = absolute(cwd, a);
        } else if (starts_with(a, "-seed_inputs=")) {
            // A comma-separated list, or @FILE naming a file that holds one.
            std::string list = a.substr(std::strlen("-seed_inputs="));
            std::string result;
            if (starts_with(list, "@")) {
                result = "@" + absolute(cwd, list.substr(1));
            } else {
                std::size_t start = 0;
                while (start <= list.size()) {
                    std::size_t comma = list.find(',', start);
                    if (comma == std::string::npos) comma = list.size();
                    if (!result.empty()) result += ",";
                    result += absolute(cwd, list.substr(start, comma - start));
                    start = comma + 1;
                }
            }
            a = "-seed_inputs=" + result;
        } else {
            for (const char* flag : PATH_FLAGS) {
                if (!starts_with(a, flag)) continue;
                const std::string value = a.substr(std::strlen(flag));
                a = flag + absolute(cwd, value.empty() ? "./" : value);
                if (std::strcmp(flag, "-artifact_prefix=") == 0) has_prefix = true;
            }
        }
        args.push_back(a);
    }
    if (!has_prefix) args.push_back("-artifact_prefix=" + cwd + "/");
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(args.size());
    *argv = pointers.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    make_paths_absolute(argc, argv);
    show_runs = std::getenv("VELMOT_FUZZ_SHOW") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The scratch folder is made at the first run, not at start-up: in fork
    // mode the parent process runs no input and keeps its folder, so that it
    // can start its workers by the program name it was given.
    if (scratch_dir.empty()) make_scratch_dir();
    if (size == 0) return 0;
    Options o = options_of(data[0]);
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t sep = body.find(SEPARATOR);
    const std::string_view main_text = body.substr(0, sep);
    further_options(main_text, o);
    const bool has_include = sep != std::string_view::npos;
    const std::string_view include_text = has_include ? body.substr(sep + SEPARATOR.size()) : std::string_view();

    clean_dir();
    write_file(MAIN_NAME, main_text);
    std::string include_path = INCLUDE_NAME;
    if (o.include_dirs) {
        ::mkdir("d0", 0755);
        ::mkdir("d1", 0755);
        include_path = std::string("d1/") + INCLUDE_NAME;
    }
    if (has_include) write_file(include_path.c_str(), include_text);
    const std::vector<std::string> inputs = dir_entries();

    std::vector<std::string> args{MAIN_NAME};
    args.insert(args.end(), o.args.begin(), o.args.end());
    std::ostringstream out;
    // Whatever the program writes to std::cerr (messages for editors and
    // logs) is kept apart too, so that libFuzzer's own output stays readable.
    std::ostringstream err;
    std::streambuf* const cerr_buf = std::cerr.rdbuf(err.rdbuf());
    velmot::SET_CONSOLE(&out);
    const int status = velmot::RUN(args);
    velmot::SET_CONSOLE(nullptr);
    std::cerr.rdbuf(cerr_buf);
    const std::string console = out.str();
    stderr_text = err.str();

    const std::vector<std::string> files = dir_entries();
    if (show_runs) {
        std::fprintf(stderr, "==== %s", MAIN_NAME);
        for (const std::string& a : o.args) std::fprintf(stderr, " %s", a.c_str());
        std::fprintf(stderr, "%s: exit status %d, files:", has_include ? " (with inc.s)" : "", status);
        for (const std::string& f : files) std::fprintf(stderr, " %s", f.c_str());
        std::fprintf(stderr, "\n");
        std::fwrite(console.data(), 1, console.size(), stderr);
        if (!stderr_text.empty()) {
            std::fprintf(stderr, "==== standard error:\n");
            std::fwrite(stderr_text.data(), 1, stderr_text.size(), stderr);
        }
    }
    std::vector<std::string> added;
    std::set_difference(files.begin(), files.end(), inputs.begin(), inputs.end(), std::back_inserter(added));
    std::vector<std::string> lost;
    std::set_difference(inputs.begin(), inputs.end(), files.begin(), files.end(), std::back_inserter(lost));
    if (!lost.empty()) violation("an input file is gone: " + lost[0], o, status, console, files);

    if (status == 201) {
        if (!ends_with_range_check(console))
            violation("capacity stop without the range check line naming the table last", o, status, console, files);
        if (!added.empty()) violation("capacity stop left a file: " + added[0], o, status, console, files);
    } else if (status == 0 || status == 202) {
        if (status == 202 && !contains(console, "Error : ROM File not large enough !\n"))
            violation("status 202 without the line of an image larger than the ROM", o, status, console, files);
        std::vector<std::string> expected{o.image};
        if (o.list) expected.push_back(LISTING_NAME);
        if (o.symbols) expected.push_back("src.s.SYM");
        std::sort(expected.begin(), expected.end());
        if (added != expected) violation("success left other files than the image and the listing asked for", o,
                                         status, console, files);
        for (const std::string& f : expected)
            if (!is_regular_file(f)) violation("success left " + f + " not as a regular file", o, status, console, files);
        if (!ends_with_summary(console)) violation("success without the summary as last line", o, status, console, files);
        if (contains(console, "Error in line ")) violation("success after an error line", o, status, console, files);
    } else if (status == 1) {
        // -k with -list: the listing of the failed run, nothing else.
        std::vector<std::string> allowed;
        if (o.keep_going && o.list) allowed.push_back(LISTING_NAME);
        for (const std::string& f : added)
            if (std::find(allowed.begin(), allowed.end(), f) == allowed.end())
                violation("failed run left a file: " + f, o, status, console, files);
        for (const std::string& f : added)
            if (!is_regular_file(f)) violation("failed run left " + f + " not as a regular file", o, status, console, files);
        if (!ends_with(console, "Sorry, but there was a bug ...\n"))
            violation("failed run does not end with the Sorry line", o, status, console, files);
        // The reading pass reports at most one error: an error line, or the
        // line of an include file that cannot be read. A source that holds
        // these texts itself can have them echoed in a token or a file name,
        // so the count is made only for sources without them.
        constexpr std::string_view ERROR_LINE = "Error in line ";
        constexpr std::string_view INPUT_LINE = "%-I- Anything wrong with input-file !: ";
        if (!contains(body, ERROR_LINE) && !contains(body, INPUT_LINE)) {
            int errors = 0;
            for (std::string_view line : console_lines(console))
                if (contains(line, ERROR_LINE) || starts_with(line, INPUT_LINE)) ++errors;
            if (errors > (o.keep_going ? 100 : 1))
                violation("more reading-pass error lines than allowed", o, status, console, files);
        }
    } else {
        if (!contains(console, "Error : cannot "))
            violation("exit status " + std::to_string(status) + " without a file error message", o, status, console,
                      files);
        if (!added.empty()) violation("file error left a file: " + added[0], o, status, console, files);
    }
    std::vector<std::pair<std::string, std::string_view>> sources{{MAIN_NAME, main_text}};
    if (has_include) sources.push_back({include_path, include_text});
    const std::string fault = standard_error_fault(sources, console, o.keep_going, contains(body, "Error in line "));
    if (!fault.empty()) violation(fault, o, status, console, files);
    if (o.symbols && (status == 0 || status == 202)) {
        const std::string symbols = read_whole("src.s.SYM");
        for (const char c : symbols)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\n') || static_cast<unsigned char>(c) >= 0x7F)
                violation("the symbol file holds the character " + std::to_string(static_cast<unsigned char>(c)), o,
                          status, console, files);
    }
    return 0;
}
