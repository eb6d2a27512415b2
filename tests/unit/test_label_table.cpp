// The label table: packed names, definitions with ADD_LABEL, the sorted
// index and its halving search SUCH_LABEL, the errors of a definition and
// the stop of the run when the table is full.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "labels/label_table.h"
#include "test_support.h"

namespace velmot::testing {
namespace {

// A label name as three 32-bit integers of four characters each, the first character in the least
// significant byte: "ABCD" is 0x44434241.
struct Packed {
    int32_t high, middel, low;
    bool operator==(const Packed&) const = default;
};

// googletest prints a mismatch through this operator. The stream is set back to decimal so that
// numbers written after it do not come out in hexadecimal.
std::ostream& operator<<(std::ostream& os, const Packed& p) {
    return os << std::hex << p.high << ',' << p.middel << ',' << p.low << std::dec;
}

std::string padded(std::string name) {
    while (name.size() < 12) name.push_back(' ');
    return name;
}

// The padding comes first so that a short name packs with the same blanks as its table entry.
Packed pack(const std::string& name) {
    Packed p{};
    const std::string text = padded(name);
    ST_INT3(text, p.high, p.middel, p.low);
    return p;
}

// Defines the label `name` (without its colon) for record `instruc`.
void define(const std::string& name, int instruc = 1) {
    // The record number ends up in LABEL_ADR of the new entry, so tests give labels different
    // records to see which entry a search hit.
    G.INSTRUC = instruc;
    G.ST.assign(name + ":");
    ADD_LABEL();
}

// On success G.LAB_IN is a position in the index, not an entry number: callers reach the entry
// through G.POINTER[G.LAB_IN].
bool find(const std::string& name) {
    const Packed p = pack(name);
    const int16_t long_id = FIND_LONG_NAME_ID(name);
    if (long_id < 0) {
        // The result of this search must not be returned: the three integers alone can equal those
        // of another label, as for ABCDEFGHIJKLM beside ABCDEFGHIJKL.
        SUCH_LABEL(p.high, p.middel, p.low);  // LAB_IN as a failed search leaves it
        return false;
    }
    return SUCH_LABEL(p.high, p.middel, p.low, long_id);
}

// The sort key of an entry. Tuples compare from the left, so LONG_ID decides only between names
// with equal packed integers. The order is not alphabetical: "AB" begins 0x20204241 and "BA"
// 0x20204142, so "AB" is the larger and stands first.
std::tuple<int32_t, int32_t, int32_t, int16_t> entry_key(int j) {
    return {G.HOCH[j], G.MITTE[j], G.UNTEN[j], G.LONG_ID[j]};
}

// The index lists every entry once, in strictly descending order of packed
// names, the sentinel last.
void expect_index_in_order() {
    std::set<int> seen;
    // The bound is inclusive because the sentinel, entry 0, takes a position too. LABELS + 1
    // different values with minimum 0 and maximum LABELS can only be the numbers 0..LABELS, each
    // once.
    for (int i = 0; i <= G.LABELS; ++i) seen.insert(G.POINTER[i]);
    EXPECT_EQ(static_cast<int>(seen.size()), G.LABELS + 1);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), G.LABELS);
    EXPECT_EQ(G.POINTER[G.LABELS], 0);
    // The last pair compares the smallest label with the sentinel. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    for (int i = 0; i < G.LABELS; ++i)
        ASSERT_GT(entry_key(G.POINTER[i]), entry_key(G.POINTER[i + 1])) << "position " << i;
}

// Every entry is found at its own index position and gives its record.
void expect_all_found(const std::vector<std::string>& names) {
    // Relies on the callers' numbering: names in order of definition, names[n] defined for record
    // n + 10. As entry 0 is the sentinel, names[n] is entry n + 1.
    for (std::size_t n = 0; n < names.size(); ++n) {
        ASSERT_TRUE(find(names[n])) << names[n];
        EXPECT_EQ(G.POINTER[G.LAB_IN], static_cast<int>(n) + 1) << names[n];
        EXPECT_EQ(G.LABEL_ADR[G.POINTER[G.LAB_IN]], static_cast<int>(n) + 10) << names[n];
    }
}

// The sentinel is included, so a table of one label gives {1, 0}.
std::vector<int> pointer_list() {
    std::vector<int> v;
    for (int i = 0; i <= G.LABELS; ++i) v.push_back(G.POINTER[i]);
    return v;
}

// Even LBL4096 has only seven characters, so these names never reach the part beyond the twelfth.
std::string numbered(int i) {
    std::string name = "LBL";
    return name += std::to_string(i);
}

// The cases with bytes above 0x7F show that bit 7 is dropped: 0xC1 packs as 0x41, like 'A', and
// 0xFF as 0x7F.
TEST(LabelTable, PackedNames) {
    const struct {
        std::string name;
        Packed packed;
    } cases[] = {
        {"ABCDEFGHIJKL", {0x44434241, 0x48474645, 0x4C4B4A49}},
        {"ABCDEFGHIJKLMNOP", {0x44434241, 0x48474645, 0x4C4B4A49}},  // 12 characters count
        {"\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC", {0x44434241, 0x48474645, 0x4C4B4A49}},
        {"A           ", {0x20202041, 0x20202020, 0x20202020}},
        {"            ", {0x20202020, 0x20202020, 0x20202020}},
        {"LOOP_1      ", {0x504F4F4C, 0x2020315F, 0x20202020}},
        {"\x7F\xFF\x7F\xFF\x7F\xFF\x7F\xFF\x7F\xFF\x7F\xFF", {0x7F7F7F7F, 0x7F7F7F7F, 0x7F7F7F7F}},
    };
    for (const auto& c : cases) {
        Packed p{};
        // Called without padding, unlike pack(): each name in the cases has at least twelve
        // characters of its own.
        ST_INT3(c.name, p.high, p.middel, p.low);
        EXPECT_EQ(p, c.packed) << c.name;
    }
}

TEST(LabelTable, InitialStateAndSearchInAnEmptyTable) {
    load_source("");
    EXPECT_EQ(G.LABELS, 0);
    EXPECT_EQ(G.LIMES, -1);
    EXPECT_EQ(G.START, 0);
    EXPECT_EQ(G.POINTER[0], 0);
    // The sentinel's name is twelve blanks, the smallest key a name can have, since characters
    // below the blank are refused.
    EXPECT_EQ(entry_key(0), std::make_tuple(0x20202020, 0x20202020, 0x20202020, int16_t{0}));
    EXPECT_EQ(G.LABEL_ADR[0], -1);
    // A value other than 0 is planted so that the 0 expected below must have been written by the
    // search.
    G.LAB_IN = 7;
    EXPECT_FALSE(find("A"));
    EXPECT_EQ(G.LAB_IN, 0);
    EXPECT_FALSE(find("~~~~~~~~~~~~"));
    EXPECT_EQ(G.LAB_IN, 0);
}

TEST(LabelTable, WorkedExampleOfTwoLabels) {
    load_source("");
    define("A", 1);
    // Entries are numbered in order of definition and only the index is sorted: B, defined second,
    // becomes entry 2 but stands in front of entry 1.
    EXPECT_EQ(pointer_list(), (std::vector<int>{1, 0}));
    EXPECT_EQ(G.LABELS, 1);
    EXPECT_EQ(G.LIMES, 0);
    EXPECT_EQ(G.START, 1);
    EXPECT_EQ(G.LABEL_ADR[1], 1);
    EXPECT_EQ(G.ST, "A           ");  // colon removed, blanks appended
    define("B", 1);
    EXPECT_EQ(pointer_list(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(G.LABELS, 2);
    EXPECT_EQ(G.LIMES, 1);
    EXPECT_EQ(G.START, 2);
    EXPECT_FALSE(G.ERROR);
}

// The reverse order of definition: A is inserted between B and the sentinel, and B keeps its
// position.
TEST(LabelTable, SmallerNameGoesBehind) {
    load_source("");
    define("B", 3);
    define("A", 5);
    EXPECT_EQ(pointer_list(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(G.LABEL_ADR[1], 3);
    EXPECT_EQ(G.LABEL_ADR[2], 5);
}

// LIMES is the exponent of the largest power of two not above LABELS, and START is that power: 7
// labels give 2 and 4, 8 labels give 3 and 8.
TEST(LabelTable, SearchStepsGrowWithEachPowerOfTwo) {
    const struct {
        int labels, limes, start;
    } steps[] = {{1, 0, 1}, {2, 1, 2}, {3, 1, 2}, {4, 2, 4}, {5, 2, 4},
                 {7, 2, 4}, {8, 3, 8}, {9, 3, 8}, {15, 3, 8}, {16, 4, 16}};
    load_source("");
    // Counts across the steps: the table is not reloaded, so each step adds only the labels still
    // lacking.
    int defined = 0;
    for (const auto& s : steps) {
        while (defined < s.labels) define(numbered(100 + defined++));
        EXPECT_EQ(G.LABELS, s.labels);
        EXPECT_EQ(G.LIMES, s.limes) << s.labels << " labels";
        EXPECT_EQ(G.START, s.start) << s.labels << " labels";
    }
    expect_index_in_order();
}

TEST(LabelTable, ManyRandomInsertionsKeepTheIndexSortedAndSearchable) {
    std::mt19937 rng(20160527);
    // Codes 33 to 126 leave out the blank, so a name cannot differ from another only by blanks at
    // its end.
    std::uniform_int_distribution<int> length(1, 12), character(33, 126);
    std::set<std::string> used;
    std::vector<std::string> names;
    // Names that differ only in the most significant byte of one integer.
    for (int code = '!'; code <= '~'; code += 5) {
        const std::string c(1, static_cast<char>(code));
        // Prefixes of 3, 7 and 11 characters put the varying character fourth, eighth and twelfth,
        // the top byte of each integer in turn; the empty prefix puts it first, in the lowest
        // byte.
        for (const char* prefix : {"", "AAA", "AAAAAAA", "AAAAAAAAAAA"}) names.push_back(prefix + c);
    }
    for (const auto& n : names) used.insert(padded(n));
    while (names.size() < 1500) {
        std::string name;
        for (int i = length(rng); i > 0; --i) name.push_back(static_cast<char>(character(rng)));
        // Uniqueness is judged on the padded form, because a repeated name would be reported as a
        // second definition.
        if (used.insert(padded(name)).second) names.push_back(name);
    }
    std::shuffle(names.begin(), names.end(), rng);

    load_source("");
    for (std::size_t n = 0; n < names.size(); ++n) {
        define(names[n], static_cast<int>(n) + 10);
        ASSERT_FALSE(G.ERROR) << names[n];
        // Checking everything after each insertion would cost quadratic time, so this is done only
        // for the first 64 labels, where LIMES changes often, and then for every hundredth.
        if (n < 64 || n % 100 == 0) {
            expect_index_in_order();
            expect_all_found(std::vector<std::string>(names.begin(), names.begin() + n + 1));
        }
    }
    EXPECT_EQ(G.LABELS, 1500);
    EXPECT_EQ(G.LIMES, 10);
    EXPECT_EQ(G.START, 1024);
    expect_index_in_order();
    expect_all_found(names);
    for (const char* missing : {"!", "AAA", "AAAAAAAAAAA", "~~~~~~~~~~~~", "zzz"}) {
        // A name of this list may be in the table: "!" was put there by the loop above, and the
        // random names may hold others.
        if (used.count(padded(missing))) continue;
        EXPECT_FALSE(find(missing)) << missing;
        EXPECT_EQ(G.LAB_IN, 0) << missing;
    }
}

// All definitions but the last must pass without an error. In `labels` the failing one counts as
// well if it is a repeated or too long name, since these are still entered; a name with a syntax
// error is not.
struct ErrorCase {
    const char* what;
    std::vector<std::string> definitions;  // the last one fails
    std::string token;    // the token shown in the error line, empty: not checked
    std::string message;
    int labels;           // LABELS afterwards
};

// Some literals are split, as in "A\x01" "B", because a hexadecimal escape takes in every hex
// digit that follows and would swallow the B.
const ErrorCase kErrorCases[] = {
    {"31 characters are accepted, 32 are too long", {"ABCDEFGHIJKL", "ABCDEFGHIJKLM", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
     "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345:", " Label to long", 4},
    {"thirteen characters are significant", {"ABCDEFGHIJKLM", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLM"},
     "ABCDEFGHIJKLM", " Label already defined", 3},
    {"a second definition", {"LOOP", "X", "LOOP"}, padded("LOOP"), " Label already defined", 3},
    // (packed in seven bits it would be ABC again: a character of 8 bits is
    // an error of the name itself, which no symbol file may carry)
    {"a name with a character of 8 bits", {"ABC", "\xC1" "BC"}, "\xC1" "BC", " Syntax Error", 1},
    {"the colon alone packs like the sentinel", {""}, padded(""), " Label already defined", 1},
    {"control character", {"A\x01" "B"}, "", " Syntax Error", 0},
    {"character below the blank", {"OK", "\x1F"}, "", " Syntax Error", 1},
    {"control character with bit 7", {"AB\x81"}, "", " Syntax Error", 0},
    {"code 0 in 7 bits", {"X\x80Y"}, "", " Syntax Error", 0},
    {"below the blank in the second four characters", {"ABCDE\x02"}, "", " Syntax Error", 0},
    {"below the blank as the twelfth character", {"ABCDEFGHIJK\x1F"}, "", " Syntax Error", 0},
    {"bit 7 over a character below the blank", {"AB\x9F" "C"}, "", " Syntax Error", 0},
};

TEST(LabelTable, DefinitionErrors) {
    const std::string head = "\rError in line 1 : *";
    for (const ErrorCase& tc : kErrorCases) {
        SCOPED_TRACE(tc.what);
        load_source("");
        std::ostringstream console;
        SET_CONSOLE(&console);
        for (std::size_t i = 0; i < tc.definitions.size(); ++i) {
            define(tc.definitions[i]);
            if (i + 1 < tc.definitions.size()) {
                EXPECT_FALSE(G.ERROR) << tc.definitions[i];
            }
        }
        // The stream lives only for this case, so the console must let go of it before the loop
        // body ends.
        SET_CONSOLE(nullptr);
        EXPECT_TRUE(G.ERROR);
        const std::string tail = tc.message + " (prog.s)\n";
        const std::string out = console.str();
        if (!tc.token.empty()) {
            EXPECT_EQ(out, head + tc.token + "*" + tail);
        } else {
            EXPECT_EQ(out.rfind(head, 0), 0u) << out;
            // Without this check a shorter output would make the unsigned subtraction below wrap
            // round, and substr would throw.
            ASSERT_GE(out.size(), tail.size());
            EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
        }
        EXPECT_EQ(G.LABELS, tc.labels);
    }
}

// Names are significant to 31 characters: names that share their first
// twelve are distinct labels, each found by its own spelling only.
TEST(LabelTable, LongNamesAreSignificantTo31Characters) {
    // The four names pack into the same three integers, so only LONG_ID keeps them apart in the
    // index and in the search.
    load_source("");
    define("ABCDEFGHIJKLMNOP", 7);
    define("ABCDEFGHIJKL", 8);
    define("ABCDEFGHIJKLMNOQ", 9);
    define("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 10);
    EXPECT_FALSE(G.ERROR);
    EXPECT_EQ(G.LABELS, 4);
    const struct {
        const char* spelling;
        int record;  // 0: not found
    } cases[] = {{"ABCDEFGHIJKLMNOP", 7}, {"ABCDEFGHIJKL", 8}, {"ABCDEFGHIJKLMNOQ", 9}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 10},
                 {"ABCDEFGHIJKLM", 0}, {"ABCDEFGHIJKLMNOPQ", 0}, {"ABCDEFGHIJK", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelling);
        EXPECT_EQ(find(c.spelling), c.record != 0);
        if (c.record != 0) {
            EXPECT_EQ(G.LABEL_ADR[G.POINTER[G.LAB_IN]], c.record);
        }
    }
    expect_index_in_order();
}

TEST(LabelTable, Bit7IsIgnoredInTheSearch) {
    load_source("");
    define("LOOP", 4);
    // 0xCF is 'O' with bit 7 set. Only the search accepts it; in a definition such a character is
    // a syntax error.
    EXPECT_TRUE(find("L\xCFOP"));
    EXPECT_EQ(G.LABEL_ADR[G.POINTER[G.LAB_IN]], 4);
}

TEST(LabelTable, FullTableThenOneMoreStopsTheRun) {
    load_source("");
    std::vector<std::string> names;
    for (int i = 1; i <= LAB_MAX; ++i) {
        names.push_back(numbered(i));
        // Here i starts at 1, so i + 9 is the record n + 10 that expect_all_found wants for
        // names[n].
        define(names.back(), i + 9);
    }
    ASSERT_FALSE(G.ERROR);
    EXPECT_EQ(G.LABELS, 4095);
    EXPECT_EQ(G.LIMES, 11);
    EXPECT_EQ(G.START, 2048);
    expect_index_in_order();
    expect_all_found(names);
    EXPECT_FALSE(find(numbered(4096)));

    std::string console;
    // With the sentinel, 4095 labels fill all 4096 positions; one more label would need position
    // 4096.
    EXPECT_EQ(run_until_stop([] { define(numbered(4096)); }, console), 201);
    EXPECT_EQ(console, "\nRange check error : index 4096 outside table POINTER (0..4095, capacity 4096)\n");
}

// A second definition is reported once, is entered all the same, and the
// table goes on taking definitions: the index still lists every entry once
// in descending order (the two equal names side by side), and every other
// name is found as its own entry.
TEST(LabelTable, DefinitionsGoOnAfterASecondDefinition) {
    load_source("");
    std::ostringstream console;
    SET_CONSOLE(&console);
    std::vector<std::string> names;
    for (int i = 1; i <= 300; ++i) {
        names.push_back(numbered(i * 7));
        define(names.back(), i + 9);
    }
    expect_all_found(names);
    // The repeated name takes entry 301 with record 999, so the names defined after it lie one
    // entry further on.
    define(names[16], 999);  // LBL119 again
    EXPECT_TRUE(G.ERROR);
    for (int i = 301; i <= 500; ++i) {
        names.push_back(numbered(i * 7));
        define(names.back(), i + 10);
    }
    SET_CONSOLE(nullptr);
    const std::string text = console.str();
    // Equal first and last positions mean at most one report; the next check proves that there is
    // one.
    EXPECT_EQ(text.find("Label already defined"), text.rfind("Label already defined")) << text;
    EXPECT_NE(text.find("*LBL119      * Label already defined"), std::string::npos) << text;
    EXPECT_EQ(G.LABELS, 501);
    EXPECT_EQ(G.LIMES, 8);
    EXPECT_EQ(G.START, 256);
    // The order is checked here and not with expect_index_in_order, whose strict comparison would
    // fail at the two equal names.
    std::set<int> seen;
    for (int i = 0; i <= G.LABELS; ++i) seen.insert(G.POINTER[i]);
    EXPECT_EQ(static_cast<int>(seen.size()), G.LABELS + 1);
    EXPECT_EQ(G.POINTER[G.LABELS], 0);
    for (int i = 0; i < G.LABELS; ++i)
        ASSERT_GE(entry_key(G.POINTER[i]), entry_key(G.POINTER[i + 1])) << "position " << i;
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (n == 16) continue;
        ASSERT_TRUE(find(names[n])) << names[n];
        // Past the repeated name, entry and record are both shifted by one: names[300] is LBL2107,
        // entry 302, record 311.
        const int entry = n < 300 ? static_cast<int>(n) + 1 : static_cast<int>(n) + 2;
        EXPECT_EQ(G.POINTER[G.LAB_IN], entry) << names[n];
        EXPECT_EQ(G.LABEL_ADR[entry], n < 300 ? static_cast<int>(n) + 10 : static_cast<int>(n) + 11);
    }
    ASSERT_TRUE(find(names[16]));
    // The two entries have equal keys, so the search may stop at either one.
    EXPECT_TRUE(G.POINTER[G.LAB_IN] == 17 || G.POINTER[G.LAB_IN] == 301) << G.POINTER[G.LAB_IN];
}

// A full table and a second definition: the definition is reported, then
// the index has no position left for it.
TEST(LabelTable, SecondDefinitionIntoAFullTableStopsTheRun) {
    load_source("");
    for (int i = 1; i <= LAB_MAX; ++i) define(numbered(i));
    ASSERT_FALSE(G.ERROR);
    std::string console;
    EXPECT_EQ(run_until_stop([] { define(numbered(7)); }, console), 201);
    // The report must come out although the run stops in the same call; the range error then ends
    // the console text.
    EXPECT_NE(console.find("*LBL7        * Label already defined"), std::string::npos) << console;
    EXPECT_TRUE(console.ends_with("\nRange check error : index 4096 outside table POINTER (0..4095, capacity 4096)\n"))
        << console;
}

}  // namespace
}  // namespace velmot::testing
