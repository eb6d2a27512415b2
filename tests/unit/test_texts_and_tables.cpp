// The containers of the run state: a text of fixed capacity, whose
// characters beyond the capacity are dropped; the short copy that tokens and
// records use, overlapping or not; and the tables, whose every index is
// checked, the first and the last one included.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "state/state.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('A' + i % 26));
    return s;
}

TEST(Texts, AppendKeepsAtMostTheCapacity) {
    for (int first = 0; first <= 20; ++first) {
        for (int more = 0; more <= 30; ++more) {
            Text<20> t(letters(first));
            t.append(letters(more));
            const std::string want = (letters(first) + letters(more)).substr(0, 20);
            EXPECT_EQ(t.str(), want) << first << " + " << more;
            EXPECT_EQ(t.size(), static_cast<int>(want.size()));
        }
    }
    for (int n = 0; n <= 90; ++n) {
        LongText t;
        t.assign(letters(n));
        EXPECT_EQ(t.str(), letters(n).substr(0, 80)) << n;
    }
    Text<3> t;
    for (char c : std::string("WXYZ")) t.push_back(c);
    EXPECT_EQ(t.str(), "WXY");
}

TEST(Texts, EraseFirstAtEveryLength) {
    for (int n = 0; n <= 80; ++n) {
        LongText t(letters(n));
        t.erase_first();
        EXPECT_EQ(t.str(), n == 0 ? "" : letters(n).substr(1)) << n;
    }
}

TEST(Texts, CharactersAtAndBeyondTheEnd) {
    Text<8> t("ABC");
    EXPECT_EQ(t.at(0), 'A');
    EXPECT_EQ(t.at(2), 'C');
    EXPECT_EQ(t.at(3), '\0');
    EXPECT_EQ(t.at(-1), '\0');
    EXPECT_EQ(t.back(), 'C');
    t.pop_back();
    EXPECT_EQ(t.str(), "AB");
    t.resize(5);
    EXPECT_EQ(t.str(), "AB");
    t.resize(1);
    EXPECT_EQ(t.str(), "A");
    t.pop_back();
    t.pop_back();
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.back(), '\0');
    // Characters left behind by a longer text are not read.
    Text<8> shorter("ABCDEFG");
    shorter.assign("XY");
    EXPECT_EQ(shorter.at(2), '\0');
    EXPECT_EQ(shorter.at(6), '\0');
    EXPECT_EQ(shorter.str(), "XY");
    EXPECT_TRUE(Text<8>("AB") == std::string_view("AB"));
    EXPECT_FALSE(Text<8>("AB") == std::string_view("ABC"));
}

TEST(ShortCopy, EveryLengthUpToSixteenAlsoOneStepDown) {
    for (std::size_t n = 0; n <= 16; ++n) {
        const std::string from = letters(static_cast<int>(n));
        std::string to(20, '.');
        COPY_SHORT(to.data(), from.data(), n);
        EXPECT_EQ(to, from + std::string(20 - n, '.')) << n;
        // Overlapping: every character one place down.
        std::string s = letters(17) + "...";
        COPY_SHORT(s.data(), s.data() + 1, n);
        EXPECT_EQ(s, letters(17).substr(1, n) + letters(17).substr(n) + "...") << n;
    }
}

TEST(Tables, FirstAndLastIndexAreInsideTheRange) {
    RESET_RUN_STATE();
    G.ALIGN_AR[1] = 11;
    G.ALIGN_AR[MAX_ALI] = 22;
    const auto& table = std::as_const(G.ALIGN_AR);
    EXPECT_EQ(table[1], 11);
    EXPECT_EQ(table[MAX_ALI], 22);
    EXPECT_EQ(G.ALIGN_AR.range(1, MAX_ALI)[MAX_ALI - 1], 22);
    EXPECT_EQ(G.ALIGN_AR.range(MAX_ALI, MAX_ALI)[0], 22);
    const struct {
        const char* what;
        void (*access)();
        long index;
    } faults[] = {
        {"below", [] { G.ALIGN_AR[0] = 1; }, 0},
        {"above", [] { G.ALIGN_AR[MAX_ALI + 1] = 1; }, MAX_ALI + 1},
        {"const below", [] { (void)std::as_const(G.ALIGN_AR)[0]; }, 0},
        {"const above", [] { (void)std::as_const(G.ALIGN_AR)[MAX_ALI + 1]; }, MAX_ALI + 1},
        {"range starting below", [] { (void)G.ALIGN_AR.range(0, 3); }, 0},
        {"range starting above", [] { (void)G.ALIGN_AR.range(MAX_ALI + 1, MAX_ALI + 1); }, MAX_ALI + 1},
        {"range ending above", [] { (void)G.ALIGN_AR.range(1, MAX_ALI + 5); }, MAX_ALI + 1},
    };
    for (const auto& f : faults) {
        std::string console;
        EXPECT_EQ(run_until_stop(f.access, console), 201) << f.what;
        EXPECT_EQ(console, "\nRange check error : index " + std::to_string(f.index) +
                               " outside table ALIGN_AR (1..100, capacity 100)\n")
            << f.what;
    }
    RESET_RUN_STATE();
}

// Entries whose initial value is not zero bytes are built on first use:
// each table builds its own entries and none of its neighbour's, whose
// storage lies right before its own.
TEST(Tables, EntriesBuiltOnFirstUseStayInsideTheirTable) {
    struct Marked {
        int32_t value = 7;
    };
    Table<Marked, 1, 4> first("FIRST");
    Table<Marked, 1, 4> second("SECOND");
    Table<Marked, 0, 2> third("THIRD");
    first[4].value = 41;
    EXPECT_EQ(first[1].value, 7);
    EXPECT_EQ(second[1].value, 7);
    second[4].value = 42;
    EXPECT_EQ(third[2].value, 7);
    EXPECT_EQ(third[0].value, 7);
    EXPECT_EQ(first[4].value, 41);
    EXPECT_EQ(second[4].value, 42);
}

}  // namespace
}  // namespace velmot::testing
