/*
 * Gives the user one note line after an error about a name. An unknown mnemonic is compared with
 * the vocabulary by edit distance and the nearest names are offered; an undefined name is first
 * tested for the shape of a register or a foreign number, then looked up as a mnemonic. Both paths
 * end in WRITE_NOTE, or write nothing when they have no advice. Until SET_VOCABULARY has stored
 * its function pointer, only the hints on registers and numbers can appear.
 */
#include "diagnostics/hints.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "diagnostics/diagnostics.h"

namespace velmot {

namespace {

VocabularyList vocabulary = nullptr;

// The edit distance of a and b with a swap of two neighbours as one edit.
std::size_t distance(std::string_view a, std::string_view b) {
    const std::size_t n = a.size(), m = b.size();
    // d[i][j] holds the edits between the first i characters of a and the first j of b; against an
    // empty text that is one edit per character.
    std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // MVOD against MOVD: at i = j = 3 the pairs VO and OV cross, so the cost is d[1][1] +
            // 1 = 1, where two replacements would make 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

std::string upper(std::string_view s) {
    std::string u(s);
    // toupper is undefined for a negative char, hence the cast to unsigned char first.
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// False for an empty text, so a bare prefix such as 0X or $ gets no number hint.
bool all_of(std::string_view s, int (*test)(int)) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

int is_binary(int c) { return c == '0' || c == '1'; }
int is_octal(int c) { return c >= '0' && c <= '7'; }

// The digits without leading zeros (one zero for zero).
std::string_view significant(std::string_view digits) {
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return digits;
}

std::string hexadecimal(std::string_view digits) {
    return std::string("hexadecimal is written X'").append(significant(digits));
}

std::string binary(std::string_view digits) {
    return std::string("binary is written B'").append(significant(digits));
}

std::string octal(std::string_view digits) {
    unsigned long long v = 0;
    // The digits 17 give v = 1 * 8 + 7 = 15, shown as X'F or 15.
    for (const char c : digits) v = v * 8 + static_cast<unsigned>(c - '0');
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llX", v);
    return std::string("octal numbers are not read: write X'").append(hex).append(" or ").append(std::to_string(v));
}

bool is_mnemonic(std::string_view name) {
    if (vocabulary == nullptr) return false;
    const std::vector<std::string_view> names = vocabulary();
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void SET_VOCABULARY(VocabularyList list) { vocabulary = list; }

std::vector<std::string_view> NEAREST_NAMES(std::string_view word, const std::vector<std::string_view>& names) {
    // Nearly every word of three letters is one edit away from some
    // mnemonic: such a guess would say nothing.
    if (word.size() < 4) return {};
    const std::size_t limit = word.size() == 4 ? 1 : 2;
    struct Near {
        std::size_t distance, common;  // the edits, the characters in common at the start
        std::string_view name;
    };
    std::vector<Near> near;
    for (const std::string_view name : names) {
        if (name == word) continue;
        const std::size_t d = distance(word, name);
        std::size_t common = 0;
        while (common < word.size() && common < name.size() && word[common] == name[common]) ++common;
        if (d <= limit) near.push_back({d, common, name});
    }
    // The nearest first; of those, the ones that begin as the word does (ADDQ:
    // ADDQW, ADDQD, ADDQB), then in the order given.
    std::stable_sort(near.begin(), near.end(), [](const Near& a, const Near& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.common > b.common;
    });
    std::vector<std::string_view> out;
    for (const Near& n : near) {
        // Only names that tie with the best are kept: distances 1, 1, 2 give two names, not three.
        if (out.size() == 3 || n.distance > near.front().distance) break;
        out.push_back(n.name);
    }
    return out;
}

std::string NAME_HINT(std::string_view written) {
    const std::string name = upper(written);
    const std::string_view s = name;
    if (s.size() >= 2 && (s[0] == 'R' || s[0] == 'F') && all_of(s.substr(1), isdigit)) {
        // Only a single digit up to 7 counts: R7 gets the text on the wrong kind of operand; R8,
        // R10 and R07 get the one on the range.
        const bool in_range = s.size() == 2 && s[1] <= '7';
        if (s[0] == 'R')
            return in_range ? "R0..R7 are integer registers: a floating-point operand takes F0..F7"
                            : "registers are R0..R7";
        return in_range ? "F0..F7 are floating-point registers: an integer operand takes R0..R7"
                        : "floating-point registers are F0..F7";
    }
    // A prefix whose digits do not fit falls through to the later tests: 0B1H is not binary, but
    // the test for a final H reads it as X'B1.
    if (s.starts_with("0X") && all_of(s.substr(2), isxdigit)) return hexadecimal(s.substr(2));
    if (s.starts_with("0B") && all_of(s.substr(2), is_binary)) return binary(s.substr(2));
    if (s.starts_with("0O") && all_of(s.substr(2), is_octal)) return octal(s.substr(2));
    if (s.starts_with('$') && all_of(s.substr(1), isxdigit))
        return std::string("an immediate is written without '$' (").append(significant(s.substr(1))).append(
            "), hexadecimal as X'").append(significant(s.substr(1)));
    if (s.starts_with('#') && all_of(s.substr(1), isdigit))
        return std::string("an immediate is written without '#': ").append(s.substr(1));
    if (s.starts_with('%') && all_of(s.substr(1), is_binary)) return binary(s.substr(1));
    // The leading digit is required because a plain name can consist of hexadecimal letters before
    // its H, as BEACH does.
    if (s.ends_with('H') && std::isdigit(static_cast<unsigned char>(s[0])) &&
        all_of(s.substr(0, s.size() - 1), isxdigit))
        return hexadecimal(s.substr(0, s.size() - 1));
    return "";
}

void NOTE_UNKNOWN_INSTRUCTION(std::string_view name, const SourcePlace& place) {
    if (vocabulary == nullptr) return;
    const std::vector<std::string_view> near = NEAREST_NAMES(name, vocabulary());
    if (near.empty()) return;
    std::string text = std::string("unknown instruction '").append(name).append("'; did you mean ");
    for (std::size_t i = 0; i < near.size(); ++i) {
        if (i > 0) text += i + 1 == near.size() ? " or " : ", ";
        text.append("'").append(near[i]).append("'");
    }
    WRITE_NOTE(place, text + "?");
}

void NOTE_UNDEFINED_NAME(std::string_view name, const SourcePlace& place) {
    std::string hint = NAME_HINT(name);
    // is_mnemonic compares character for character, so the name is put in capitals for it.
    if (hint.empty() && is_mnemonic(upper(name))) {
        hint = std::string("'").append(upper(name)).append("' is an instruction: is an operand missing ");
        hint += place.line > 1 ? "at the end of line " + std::to_string(place.line - 1) + "?" : "before it?";
    }
    if (!hint.empty()) WRITE_NOTE(place, hint);
}

}  // namespace velmot
