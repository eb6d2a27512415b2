// The two large sources of the benchmark (written by bench/gen_workload.py and
// bench/gen_full.py), assembled by the real binary and compared byte for byte
// with the console output, image and listing recorded in
// fixtures/large/*.gz. The recorded outputs were checked when they were made:
// the raw images decoded with the NS32K objdump instruction by instruction
// against the sources (bench/check_decode.py), the listings' bytes against the
// images and their text against the sources. So any change in what a large
// run writes or prints, the last element of every full table included, shows
// up here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace velmot::e2e {
namespace {

const std::string kLarge = std::string(VELMOT_FIXTURES) + "/large/";

bool have_gzip() { return std::system("gzip --version >/dev/null 2>&1") == 0; }

// Decompresses fixtures/large/<fixture>.gz into the workspace as <name>.
bool unpack(const Workspace& ws, const std::string& fixture, const std::string& name) {
    const std::string cmd = "gzip -dc '" + kLarge + fixture + ".gz' > '" + ws.path(name) + "'";
    return std::system(cmd.c_str()) == 0;
}

// Where two texts first differ, as line and column, with both lines.
std::string first_difference(const std::string& got, const std::string& want) {
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    if (i == got.size() && i == want.size()) return "";
    const std::size_t start = want.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t from = start == std::string::npos ? 0 : start + 1;
    long line = 1;
    for (std::size_t k = 0; k < from; ++k) line += want[k] == '\n';
    auto line_at = [from](const std::string& s) {
        if (from >= s.size()) return std::string("<end of file>");
        const std::size_t end = s.find('\n', from);
        return s.substr(from, std::min<std::size_t>(end == std::string::npos ? s.size() : end, from + 120) - from);
    };
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
           ", first difference at byte " + std::to_string(i) + " (line " + std::to_string(line) +
           ")\n  written : " + line_at(got) + "\n  expected: " + line_at(want);
}

struct LargeCase {
    const char* name;                  // test name
    const char* source;                // source file, fixture <source>.gz
    std::vector<std::string> options;  // after the source name
    // Files the run writes, each with the fixture it must equal.
    std::vector<std::pair<std::string, std::string>> files;
    int status;  // both images are larger than their ROM: written all the same, status 202
};

const LargeCase kCases[] = {
    {"Workload29000", "workload.s", {"-32"}, {{"boot_rom.txt", "workload.boot_rom.txt"}}, 202},
    {"FullTables",
     "full.s",
     {"-list", "-code"},
     {{"boot_rom.txt", "full.boot_rom.txt"}, {"full.s.LST", "full.s.LST"}},
     202},
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeSource : public ::testing::TestWithParam<LargeCase> {};

TEST_P(LargeSource, WritesAndPrintsWhatWasRecorded) {
    if (!have_gzip()) GTEST_SKIP() << "gzip is missing: the large fixtures cannot be decompressed";
    const LargeCase& c = GetParam();
    const std::string stem = std::string(c.source).substr(0, std::string(c.source).rfind('.'));
    Workspace ws;
    ASSERT_TRUE(unpack(ws, c.source, c.source));
    ASSERT_TRUE(unpack(ws, stem + ".stdout", "expected.stdout"));
    for (const auto& [file, fixture] : c.files) ASSERT_TRUE(unpack(ws, fixture, "expected." + fixture));

    std::vector<std::string> args{c.source};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = ws.run(args);

    EXPECT_EQ(r.status, c.status);
    const std::string want_console = ws.read("expected.stdout");
    ASSERT_FALSE(want_console.empty());
    EXPECT_TRUE(r.console == want_console) << "console output: " << first_difference(r.console, want_console);
    for (const auto& [file, fixture] : c.files) {
        ASSERT_TRUE(ws.exists(file)) << file << " was not written";
        const std::string got = ws.read(file);
        const std::string want = ws.read("expected." + fixture);
        ASSERT_FALSE(want.empty()) << fixture;
        EXPECT_TRUE(got == want) << file << ": " << first_difference(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(Recorded, LargeSource, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LargeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace velmot::e2e
