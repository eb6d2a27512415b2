#include "statements/macros.h"

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostics.h"
#include "encoding/opcode_table.h"
#include "reader/expressions.h"
#include "reader/source_stack.h"
#include "reader/token_reader.h"
#include "state/state.h"
#include "statements/directive_table.h"
#include "statements/source_lines.h"

namespace velmot {

namespace {

constexpr int MAX_EXPANSION_DEPTH = 64;  // expansions read one inside the other

inline char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline bool name_char(char c) {
    const char u = capital(c);
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '.' || u == '$';
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// The arguments of an invocation: split at commas outside quotes, brackets
// and parentheses, each without the blanks around it.
std::vector<std::string> split_arguments(std::string_view text) {
    std::vector<std::string> args;
    if (trimmed(text).empty()) return args;
    int depth = 0;
    char quote = 0;
    std::size_t from = 0;
    for (std::size_t p = 0; p <= text.size(); ++p) {
        const char c = p < text.size() ? text[p] : ',';
        if (quote != 0) {
            if (c == quote) quote = 0;
            continue;
        }
        if (opens_quote(p == 0 ? 0 : text[p - 1], c)) {
            quote = c;
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            args.push_back(trimmed(text.substr(from, p - from)));
            from = p + 1;
        }
    }
    return args;
}

// Reads the lines of a body up to the line whose first word is `end`
// (lines whose first word is `begin` nest), which is read too; false when
// the source ends first.
bool read_body(std::string_view begin, std::string_view end, std::string& body) {
    const int32_t file = G.FILE_INDEX;
    FINISH_LINE();
    int depth = 0;
    for (;;) {
        if (G.FILE_INDEX != file || G.INFI.eof()) return false;
        const std::string word = FIRST_WORD();
        if (word == begin) {
            ++depth;
        } else if (word == end) {
            if (depth == 0) {
                NEW_LINE();
                return true;
            }
            --depth;
        }
        const std::string_view line = LINE_TEXT();
        body.append(line);
        if (line.empty() || line.back() != '\n') body.append("\r\n");
        NEW_LINE();
    }
}

// The body with \NAME of each parameter replaced by its argument and \@ by
// the expansion's number; any other backslash stays as written (one at the
// end sees the string's terminating zero after it).
std::string substitute(const Macro& m, const std::vector<std::string>& args, int32_t number) {
    std::string out;
    out.reserve(m.body.size());
    const std::string& b = m.body;
    for (std::size_t p = 0; p < b.size(); ++p) {
        if (b[p] != '\\') {
            out.push_back(b[p]);
            continue;
        }
        if (b[p + 1] == '@') {
            out += std::to_string(number);
            ++p;
            continue;
        }
        std::size_t q = p + 1;
        std::string word;
        while (q < b.size() && name_char(b[q]) && b[q] != '.' && b[q] != '$') word.push_back(capital(b[q++]));
        std::size_t k = 0;
        while (k < m.params.size() && m.params[k] != word) ++k;
        if (word.empty() || k == m.params.size()) {
            out.push_back(b[p]);
            continue;
        }
        if (k < args.size()) out += args[k];
        p = q - 1;
    }
    return out;
}

// The expansions that the source of `place` lies within: an expansion
// that ends with the statement that invokes the next one (a macro that
// invokes itself last) still counts, so that every recursion ends.
int expansion_depth(const SourcePlace& place) {
    const std::size_t file = static_cast<std::size_t>(place.file);
    return file < G.EXPANSION_DEPTH.size() ? G.EXPANSION_DEPTH[file] : 0;
}

// The lines of a body.
int32_t lines_of(std::string_view body) {
    int32_t n = 0;
    for (const char c : body) n += c == '\n';
    return n > 0 ? n : 1;
}

// Begins reading an expansion, named for messages, on top of the source
// that invokes it, behind the invoking line; its lines come from the body
// that begins at `body` (the line after its .MACRO or .REPT).
void begin_expansion(std::string text, const std::string& name, const SourcePlace& invoked, SourcePlace body,
                     std::string_view body_text) {
    const int32_t body_lines = lines_of(body_text);
    FINISH_LINE();
    if (text.empty()) return;
    SourceFile source;
    source.assign(std::move(text));
    const int32_t depth = expansion_depth(invoked) + 1;
    PUSH_SOURCE(std::move(source), SourceKind::TEXT, name, invoked);
    const std::size_t file = static_cast<std::size_t>(G.FILE_INDEX);
    if (G.EXPANSION_DEPTH.size() <= file) G.EXPANSION_DEPTH.resize(file + 1, 0);
    G.EXPANSION_DEPTH[file] = depth;
    if (G.EXPANSION_ORIGINS.size() <= file) G.EXPANSION_ORIGINS.resize(file + 1);
    G.EXPANSION_ORIGINS[file] = {name, body.file, body.line + 1, body_lines, invoked, {}};
    // The length of each body line, for the columns of its places (the
    // arguments make an expanded line longer than the body's).
    std::vector<int32_t>& lengths = G.EXPANSION_ORIGINS[file].line_lengths;
    std::size_t from = 0;
    for (std::size_t lf; (lf = body_text.find('\n', from)) != std::string_view::npos; from = lf + 1) {
        std::size_t end = lf;
        if (end > from && body_text[end - 1] == '\r') --end;
        lengths.push_back(static_cast<int32_t>(end - from));
    }
    if (from < body_text.size()) lengths.push_back(static_cast<int32_t>(body_text.size() - from));
}

}  // namespace

void DO_MACRO(int) {
    const SourcePlace place = G.TOKEN_PLACE;
    const std::string rest = REST_OF_LINE();
    // The name (the rest begins at its first character), then the
    // parameters, separated by commas or blanks.
    std::size_t p = 0;
    std::string name;
    while (p < rest.size() && name_char(rest[p])) name.push_back(capital(rest[p++]));
    Macro m;
    m.place = place;
    std::string param;
    bool bad = false;
    for (; p <= rest.size(); ++p) {
        const char c = p < rest.size() ? rest[p] : ',';
        if (name_char(c)) {
            param.push_back(capital(c));
        } else if (c == ',' || c == ' ' || c == '\t') {
            if (!param.empty()) m.params.push_back(param);
            param.clear();
        } else {
            bad = true;
        }
    }
    G.ST.assign(name.empty() ? std::string_view(".MACRO") : std::string_view(name));
    std::string key = name.substr(0, 8);
    key.resize(8, ' ');
    if (!name.empty() && (FIND_OPCODE(key) != 0 || FIND_DIRECTIVE(key) != nullptr))
        SHOW_ERROR(E_MACRO_NAME);
    else if (name.empty() || name[0] < 'A' || name[0] > 'Z' || bad)
        SHOW_ERROR(SYNTAX);
    else if (name.size() > static_cast<std::size_t>(NAME_LENG))
        SHOW_ERROR(E_NAME_TOO_LONG);
    else if (G.MACRO_INDEX.count(name) > 0)
        SHOW_ERROR(E_MACRO_DEFINED);
    if (!read_body(".MACRO", ".ENDM", m.body)) {
        SHOW_ERROR_AT(E_MACRO_WITHOUT_ENDM, place, ".MACRO");
        return;
    }
    if (name.empty() || G.MACRO_INDEX.count(name) > 0) return;
    m.name = name;
    G.MACRO_INDEX.emplace(name, static_cast<int32_t>(G.MACROS.size()));
    G.MACROS.push_back(std::move(m));
}

void DO_ENDM(int) { SHOW_ERROR(E_ENDM_WITHOUT_MACRO); }

void DO_EXITM(int) {
    if (G.SOURCE_KIND != SourceKind::TEXT) {
        SHOW_ERROR(E_EXITM_OUTSIDE);
        return;
    }
    // The expansion's open conditionals end with it.
    while (!G.CONDITIONALS.empty() && G.CONDITIONALS.back().place.file == G.FILE_INDEX) G.CONDITIONALS.pop_back();
    POP_SOURCE();
}

void DO_REPT(int) {
    const SourcePlace place = G.TOKEN_PLACE;
    const std::string operand = OPERAND_OF_LINE();
    int64_t count = 0;
    if (operand.empty()) {
        SHOW_ERROR(SYNTAX);
    } else {
        const ExprResult r = EVAL_EXPRESSION(operand, 32);
        G.ST.assign(operand);
        if (r.status == ExprStatus::OK && r.value >= 0)
            count = r.value;
        else
            SHOW_ERROR(r.status == ExprStatus::OK || r.status == ExprStatus::RANGE ? E_CONST_RANGE
                       : r.status == ExprStatus::DIV_ZERO                          ? E_DIV_ZERO
                       : r.status == ExprStatus::UNKNOWN_NAME                      ? E_UNKNOWN_NAME
                                                                                   : SYNTAX);
    }
    std::string body;
    if (!read_body(".REPT", ".ENDR", body)) {
        SHOW_ERROR_AT(E_REPT_WITHOUT_ENDR, place, ".REPT");
        return;
    }
    if (count == 0 || body.empty()) return;
    if (static_cast<uint64_t>(count) * body.size() > static_cast<uint64_t>(MAX_SOURCE_BYTES)) {
        SHOW_ERROR_AT(E_CONST_RANGE, place, ".REPT");  // longer than a source may be
        return;
    }
    if (expansion_depth(place) >= MAX_EXPANSION_DEPTH) {
        SHOW_ERROR_AT(E_EXPANSION_DEPTH, place, ".REPT");
        return;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * body.size());
    for (int64_t i = 0; i < count; ++i) text += body;
    // In the listing the expansion follows the body and its .ENDR, the
    // lines read last (the .ENDR's line ended the reading of the body).
    if (G.LIST_FILE) G.LIST_TOKEN = G.LIST_OLD;
    begin_expansion(std::move(text), ".REPT", place, place, body);
}

void DO_ENDR(int) { SHOW_ERROR(E_ENDR_WITHOUT_REPT); }

bool EXPAND_MACRO(std::string_view name) {
    if (G.MACROS.empty()) return false;
    const auto found = G.MACRO_INDEX.find(name);
    if (found == G.MACRO_INDEX.end()) return false;
    const SourcePlace place = G.TOKEN_PLACE;
    const Macro& m = G.MACROS[static_cast<std::size_t>(found->second)];
    const std::vector<std::string> args = split_arguments(REST_OF_LINE());
    if (args.size() > m.params.size()) {
        SHOW_ERROR(E_MACRO_ARGUMENTS);
        FINISH_LINE();
        return true;
    }
    if (expansion_depth(place) >= MAX_EXPANSION_DEPTH) {
        SHOW_ERROR(E_EXPANSION_DEPTH);
        FINISH_LINE();
        return true;
    }
    ++G.EXPANSIONS;
    begin_expansion(substitute(m, args, G.EXPANSIONS), m.name, place, m.place, m.body);
    return true;
}

}  // namespace velmot
