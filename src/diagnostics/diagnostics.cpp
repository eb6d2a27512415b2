#include "diagnostics/diagnostics.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <ostream>
#include <sstream>
#include <vector>

#include "diagnostics/hints.h"
#include "state/state.h"

namespace velmot {

const char* ERROR_TEXT(int32_t i) {
    switch (i) {
        case E_LABEL_TOO_LONG: return " Label to long";
        case E_LABEL_DEFINED: return " Label already defined";
        case E_INCLUDE_LEVEL: return " 3. level INC-File not allowed";
        case E_CONST_EXPECTED: return " Constant expected";
        case ILL_REG: return " Illegal register";
        case E_SCALED_INDEX: return " Illegal scaled indexing";
        case SYNTAX: return " Syntax Error";
        case E_CONST_TOO_LONG: return " Constant to long";
        case E_CONST_DECLARED: return " Constant Identifier already declared";
        case E_REG_MASK: return " Illegal Register Mask";
        case E_IMMEDIATE: return " Immediate not allowed";
        case E_EXT_DUPLICATE: return " Duplicate EXT-Routine";
        case E_EXT_UNKNOWN: return " Unknown EXT-Routine";
        case E_CONST_RANGE: return " Constant out of range";
        case E_BLOCK_COUNT: return " Illegal number ob bytes in MOVM/CMPM";
        case E_OPTION: return " Illegal option";
        case E_GENERATION_CODE: return " Illegal Opcode Generation-Code";
        case E_DIV_ZERO: return " Division by zero";
        case E_UNKNOWN_NAME: return " Unknown name in expression";
        case E_TOKEN_TOO_LONG: return " Token longer than 80 characters";
        case E_NAME_TOO_LONG: return " Name longer than 31 characters";
        case E_INCLUDE_DEPTH: return " Include files nested deeper than 16";
        case E_INCLUDE_CYCLE: return " Include file includes itself";
        case E_ELSE_WITHOUT_IF: return " .ELSE without .IF";
        case E_ENDIF_WITHOUT_IF: return " .ENDIF without .IF";
        case E_IF_WITHOUT_ENDIF: return " .IF without .ENDIF";
        case E_MACRO_NAME: return " Macro name is an instruction or directive";
        case E_MACRO_WITHOUT_ENDM: return " .MACRO without .ENDM";
        case E_ENDM_WITHOUT_MACRO: return " .ENDM without .MACRO";
        case E_MACRO_DEFINED: return " Macro already defined";
        case E_MACRO_ARGUMENTS: return " Too many macro arguments";
        case E_EXPANSION_DEPTH: return " Macros nested deeper than 64";
        case E_EXITM_OUTSIDE: return " .EXITM outside a macro";
        case E_REPT_WITHOUT_ENDR: return " .REPT without .ENDR";
        case E_ENDR_WITHOUT_REPT: return " .ENDR without .REPT";
        default: return "";
    }
}

namespace {
void begin_record(std::vector<int32_t> order, bool last);

// A run in memory keeps every line for editors as a record too.
void KEEP_RECORD(std::string file, int32_t line, int32_t column, const char* kind, const std::string& text) {
    if (G.IN_MEMORY) G.DIAGNOSTIC_RECORDS.push_back({std::move(file), line, column, kind, text});
}
}  // namespace

bool ERROR_SLOT() {
    if (!G.KEEP_GOING) return true;
    if (G.ERRORS_SHOWN < MAX_ERRORS) {
        ++G.ERRORS_SHOWN;
        return true;
    }
    if (!G.ERRORS_CUT) {
        CONSOLE() << "\rError : more than " << MAX_ERRORS << " errors, the rest are not reported\n";
        begin_record({}, true);
        WRITE_RUN_DIAGNOSTIC("note", "more than " + std::to_string(MAX_ERRORS) + " errors, the rest are not reported");
        G.ERRORS_CUT = true;
    }
    return false;
}

namespace {

// The console line of SHOW_ERROR (the reader's line and token) and the line
// for editors at place, naming token.
bool show_error(ErrorNumber i, const SourcePlace& place, std::string_view token) {
    if (G.KEEP_GOING ? G.STATEMENT_FAILED || G.ERRORS_CUT : G.ERROR) return false;
    G.STATEMENT_FAILED = true;
    G.ERROR_PLACE = G.TOKEN_PLACE;
    if (!ERROR_SLOT()) {
        G.ERROR = true;
        return false;
    }
    std::ostream& out = CONSOLE();
    out << "\rError in line " << (G.LINE_NR + 1 - G.LINE_REF) << " : *" << G.ST.view() << '*'
        << ERROR_TEXT(i) << " (" << G.FILE_NAME.view() << ")\n";
    G.ERROR = true;
    while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    const char* text = ERROR_TEXT(i);
    if (*text == ' ') ++text;
    std::string line = std::string(text).append(" at '").append(token).append("'");
    // An error about an operand before the token the reader stands on names
    // that token too, as the console line does.
    std::string_view read = G.ST.view();
    while (!read.empty() && read.back() == ' ') read.remove_suffix(1);
    if (read != token) line.append(" (found at '").append(read).append("')");
    WRITE_DIAGNOSTIC(place, "error", line);
    return true;
}

// The position in the source being read of a place on its line being read
// or on a line before it; npos where there is none.
std::size_t position_of(const SourcePlace& place) {
    const std::string_view text = G.INFI.text();
    if (place.file != G.FILE_INDEX || place.line > G.LINE_PLACE.line || G.LINE_START > text.size())
        return std::string_view::npos;
    std::size_t start = G.LINE_START;
    for (int32_t line = G.LINE_PLACE.line; line > place.line; --line) {
        if (start == 0) return std::string_view::npos;
        start = text.rfind('\n', start - 2);  // the line end before the line before
        start = start == std::string_view::npos ? 0 : start + 1;
    }
    return start + static_cast<std::size_t>(place.column > 0 ? place.column - 1 : 0);
}

// An operand as written from its first character at pos of the source being
// read: up to the comma after it, the end of its line or a comment, with
// what is quoted or in parentheses or brackets kept whole.
std::string_view operand_text(std::size_t pos) {
    const std::string_view text = G.INFI.text();
    if (pos >= text.size()) return {};
    std::size_t end = pos;
    int depth = 0;
    bool quoted = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '\r' || c == '\n') break;
        if (quoted) {
            quoted = c != '\'';
            continue;
        }
        if (c == '\'') {
            // A quote after a letter or digit ends a number's prefix (X'1F);
            // after anything else it begins a quoted item.
            const char before = end > pos ? text[end - 1] : ' ';
            quoted = !((before >= 'A' && before <= 'Z') || (before >= 'a' && before <= 'z') ||
                       (before >= '0' && before <= '9'));
        } else if (c == '(' || c == '[') {
            ++depth;
        } else if (c == ')' || c == ']') {
            if (--depth < 0) break;
        } else if (depth == 0 && (c == ',' || c == ';' || c == ' ' || c == '\t')) {
            break;
        }
    }
    return text.substr(pos, end - pos);
}

}  // namespace

bool SHOW_ERROR(ErrorNumber i) { return show_error(i, G.TOKEN_PLACE, G.ST.view()); }

bool SHOW_ERROR_AT_OPERAND(ErrorNumber i, const SourcePlace& place) {
    const std::size_t pos = position_of(place);
    if (pos == std::string_view::npos) return SHOW_ERROR(i);
    const std::string_view token = operand_text(pos);
    return show_error(i, place, token.empty() ? G.ST.view() : token);
}

bool SHOW_ERROR_NAMING(ErrorNumber i, const SourcePlace& place, std::string_view token) {
    return show_error(i, place, token);
}

void SHOW_ERROR_AT(ErrorNumber i, const SourcePlace& place, std::string_view token) {
    if (G.KEEP_GOING ? G.ERRORS_CUT : G.ERROR) return;
    G.ERROR_PLACE = place;
    if (!ERROR_SLOT()) {
        G.ERROR = true;
        return;
    }
    const std::size_t file = static_cast<std::size_t>(place.file);
    const std::string& name = file < G.SOURCE_NAMES.size() ? G.SOURCE_NAMES[file] : G.FIRST_ARG;
    CONSOLE() << "\rError in line " << place.line << " : *" << token << '*' << ERROR_TEXT(i) << " (" << name
              << ")\n";
    G.ERROR = true;
    const char* text = ERROR_TEXT(i);
    if (*text == ' ') ++text;
    WRITE_DIAGNOSTIC(place, "error", std::string(text) + " at '" + std::string(token) + "'");
}

namespace {

// The origin of an expansion's source, or nullptr for a file.
const ExpansionOrigin* origin_of(int32_t file) {
    const std::size_t f = static_cast<std::size_t>(file);
    if (f >= G.EXPANSION_ORIGINS.size() || G.EXPANSION_ORIGINS[f].file < 0) return nullptr;
    return &G.EXPANSION_ORIGINS[f];
}

// A place in an expansion as the place of its line in the body's source,
// which may lie in an expansion too (a macro defined by a macro).
SourcePlace in_file(SourcePlace place) {
    for (int hops = 0; hops < 1000; ++hops) {
        const ExpansionOrigin* o = origin_of(place.file);
        if (o == nullptr) break;
        const int32_t k = (place.line - 1) % std::max(o->lines, 1);
        place.line = o->first_line + k;
        place.file = o->file;
        // A column of the expanded line that the body's line does not have
        // (its arguments are longer than their names): the body line's end.
        if (static_cast<std::size_t>(k) < o->line_lengths.size() && place.column > o->line_lengths[static_cast<std::size_t>(k)] + 1)
            place.column = o->line_lengths[static_cast<std::size_t>(k)] + 1;
    }
    return place;
}

std::string file_name(int32_t file) {
    const std::size_t f = static_cast<std::size_t>(file);
    return f < G.SOURCE_NAMES.size() ? G.SOURCE_NAMES[f] : G.FIRST_ARG;
}

// Where the source `file` was begun (an .INCLUDE's operand, a macro's
// invocation), or nullptr for the main file.
const SourcePlace* begun_at(int32_t file) {
    const std::size_t f = static_cast<std::size_t>(file);
    if (file <= 0 || f >= G.SOURCE_BEGUN.size() || G.SOURCE_BEGUN[f].at.file < 0) return nullptr;
    return &G.SOURCE_BEGUN[f].at;
}

// -k: the lines for editors are held, each record (an error or warning line
// and whatever follows it up to the next) with its place in the order the
// source is read, and written sorted by it when the run ends.
struct HeldRecord {
    std::vector<int32_t> order;  // line and column in the main file, then in each source begun there, inward
    std::size_t from = 0;        // where its text begins in the held text
    bool last = false;           // the notice that errors were left out: after every record
    std::size_t kept = 0;        // where its records begin in DIAGNOSTIC_RECORDS (a run in memory)
};
struct Held {
    bool on = false;
    std::ostringstream text;
    std::vector<HeldRecord> records;
    std::ostream* target = nullptr;  // where the lines go: DIAGNOSTICS() before holding
};
Held held;

// The reading order of a place: the places of the sources it lies within,
// outermost first, then its own line and column.
std::vector<int32_t> reading_order(const SourcePlace& place) {
    std::vector<SourcePlace> chain{place};
    for (int hops = 0; hops < 1000; ++hops) {
        const SourcePlace* from = begun_at(chain.back().file);
        if (from == nullptr) break;
        chain.push_back(*from);
    }
    std::vector<int32_t> order;
    for (auto p = chain.rbegin(); p != chain.rend(); ++p) {
        order.push_back(p->line);
        order.push_back(p->column);
    }
    return order;
}

void begin_record(std::vector<int32_t> order, bool last) {
    if (!held.on) return;
    held.records.push_back(
        {std::move(order), static_cast<std::size_t>(held.text.tellp()), last, G.DIAGNOSTIC_RECORDS.size()});
}

}  // namespace

void HOLD_DIAGNOSTICS() {
    if (held.on) return;
    held.target = &DIAGNOSTICS();
    held.text.str(std::string());
    held.records.clear();
    held.on = true;
    SET_DIAGNOSTICS(&held.text);
}

void RELEASE_DIAGNOSTICS() {
    if (!held.on) return;
    held.on = false;
    const std::string text = held.text.str();
    std::vector<HeldRecord> records = std::move(held.records);
    std::ostream& out = *held.target;
    SET_DIAGNOSTICS(held.target == &std::cerr ? nullptr : held.target);
    held.text.str(std::string());
    // The text before the first record (lines without a place) stays first.
    const std::size_t head = records.empty() ? text.size() : records.front().from;
    out.write(text.data(), static_cast<std::streamsize>(head));
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    spans.reserve(records.size());
    std::vector<std::size_t> index(records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        index[k] = k;
        const std::size_t to = k + 1 < records.size() ? records[k + 1].from : text.size();
        spans.emplace_back(records[k].from, to - records[k].from);
    }
    std::stable_sort(index.begin(), index.end(), [&records](std::size_t a, std::size_t b) {
        if (records[a].last != records[b].last) return records[b].last;
        return records[a].order < records[b].order;
    });
    for (const std::size_t k : index) out.write(text.data() + spans[k].first, static_cast<std::streamsize>(spans[k].second));
    out.flush();
    // The records of a run in memory, in the same order.
    if (records.empty()) return;
    std::vector<DiagnosticRecord> kept(G.DIAGNOSTIC_RECORDS.begin(),
                                       G.DIAGNOSTIC_RECORDS.begin() + static_cast<std::ptrdiff_t>(records.front().kept));
    for (const std::size_t k : index) {
        const std::size_t to = k + 1 < records.size() ? records[k + 1].kept : G.DIAGNOSTIC_RECORDS.size();
        for (std::size_t r = records[k].kept; r < to; ++r) kept.push_back(std::move(G.DIAGNOSTIC_RECORDS[r]));
    }
    G.DIAGNOSTIC_RECORDS = std::move(kept);
}

void WRITE_NOTE(const SourcePlace& place, const std::string& text) {
    const SourcePlace at = in_file(place);
    DIAGNOSTICS() << file_name(at.file) << ':' << at.line << ':' << at.column << ": note: " << text << '\n';
    KEEP_RECORD(file_name(at.file), at.line, at.column, "note", text);
}

void WRITE_DIAGNOSTIC(const SourcePlace& place, const char* kind, const std::string& text, int32_t list_at) {
    begin_record(reading_order(place), false);
    const SourcePlace at = in_file(place);
    std::ostream& out = DIAGNOSTICS();
    std::string line = file_name(at.file);
    line.append(":").append(std::to_string(at.line)).append(":").append(std::to_string(at.column));
    line.append(": ").append(kind).append(": ").append(text);
    out << line << '\n';
    KEEP_RECORD(file_name(at.file), at.line, at.column, kind, text);
    if (G.KEEP_GOING && G.LIST_FILE && std::strcmp(kind, "error") == 0)
        G.LISTED_ERRORS.push_back({list_at == -1 ? G.LIST_TOKEN : list_at, line});
    // How the reader came there, innermost first: each macro expansion at
    // the statement that invoked it, each include file at its .INCLUDE.
    int32_t file = place.file;
    for (int hops = 0; hops < 1000; ++hops) {
        const SourcePlace* from = begun_at(file);
        if (from == nullptr) break;
        const SourcePlace note = in_file(*from);
        const ExpansionOrigin* o = origin_of(file);
        std::string what;
        if (o != nullptr)
            what = o->name == ".REPT" ? std::string("in expansion of .REPT") : "in expansion of macro '" + o->name + "'";
        else if (G.SOURCE_BEGUN[static_cast<std::size_t>(file)].kind == SourceKind::DISK_FILE)
            what = "included from here";
        if (!what.empty()) {
            out << file_name(note.file) << ':' << note.line << ':' << note.column << ": note: " << what << '\n';
            KEEP_RECORD(file_name(note.file), note.line, note.column, "note", what);
        }
        file = from->file;
    }
}

void WRITE_RUN_DIAGNOSTIC(const char* kind, const std::string& text) {
    DIAGNOSTICS() << "velmot: " << kind << ": " << text << '\n';
    KEEP_RECORD({}, 0, 0, kind, text);
}

void SHOW_NOT_DEFINED(int32_t high, int32_t middle, int32_t low, int16_t long_id, const SourcePlace& place,
                      const std::string& what, int32_t list_at) {
    if (long_id > 0) {
        CONSOLE() << G.LONG_NAMES[static_cast<std::size_t>(long_id - 1)];
    } else {
        OUT_INT(high);
        OUT_INT(middle);
        OUT_INT(low);
    }
    CONSOLE() << " not defined !\n";
    G.ERROR = true;
    const std::string name = PACKED_NAME(high, middle, low, long_id);
    WRITE_DIAGNOSTIC(place, "error", what + name + " not defined", list_at);
    NOTE_UNDEFINED_NAME(name, place);
}

std::string PACKED_NAME(int32_t high, int32_t middle, int32_t low, int16_t long_id) {
    if (long_id > 0) return G.LONG_NAMES[static_cast<std::size_t>(long_id - 1)];
    std::string name;
    for (int32_t part : {high, middle, low})
        for (int k = 0; k < 4; ++k, part /= 256) name += static_cast<char>(part & 127);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

void OUT_INT(int32_t wert) {
    std::ostream& out = CONSOLE();
    for (int i = 0; i < 4; ++i) {
        out << static_cast<char>(wert & 127);
        wert /= 256;
    }
}

void SHOW_WARNING(int32_t size, const SourcePlace& place) {
    CONSOLE() << "\rWarning in line " << G.LINE_NR
              << (size == 1 ? " : Byte out-of-range " : " : Word out-of-range ") << '\n';
    WRITE_DIAGNOSTIC(place, "warning", size == 1 ? "Byte out-of-range" : "Word out-of-range");
}

void IO_ERROR(const std::string& action, const std::string& file, int err) {
    std::ostream& out = CONSOLE();
    out << "Error : cannot " << action << " file \"" << file << "\" : " << std::strerror(err)
        << " (error " << err << ")\n";
    WRITE_RUN_DIAGNOSTIC("error", std::string(file).append(": ").append(std::strerror(err)));
    out.flush();
    throw RunStop{err > 0 && err < 256 ? err : 1};
}

}  // namespace velmot
