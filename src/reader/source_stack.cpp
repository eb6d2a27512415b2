#include "reader/source_stack.h"

#include <cstring>
#include <utility>

#include "reader/token_reader.h"
#include "state/state.h"

namespace velmot {

namespace {

// The listing text of LIST_MEM at a change of sources. Speed: these run once
// per source begun or ended, never per character or statement.

// A line end that is no source text: where a source's text begins or ends in
// the middle of a line, the listing shows it on lines of its own.
void add_line_end() {
    G.LIST_MEM[++G.LIST_COU] = '\r';
    G.LIST_MEM[++G.LIST_COU] = '\n';
    G.LIST_ADDED += 2;
}

// The position at which the line holding position at (1 <= at <= LIST_COU) begins.
int32_t line_start(int32_t at) {
    const char* const text = G.LIST_MEM.range(1, at);
    int32_t p = at;
    while (p > 1 && text[p - 2] != '\n') --p;
    return p;
}

// Before a new source is read. Reading the last token (an .INCLUDE's
// operand) has read the source being read on up to its lookahead: the rest
// of the token's line, the blank and comment lines after it, and the first
// character of the next token. That text is taken out of the listing text
// and held in the waiting source's frame (list_held_text puts it back after
// the new source), so that the new source's lines follow the token's line
// and the waiting source's next lines stand whole after them. Where the
// token's line goes on (another statement after it on the same line), the
// rest of it, from its lookahead on, is held, and the new source's text
// begins a line of its own. LIST_MEM holds the whole text (the pending text
// flushed).
void hold_text(SourceFrame& below, bool new_source_has_text) {
    const int32_t line = G.LIST_TOKEN;  // the token's line
    const int32_t count = G.LIST_COU;
    const char* const text = G.LIST_MEM.range(line, count);
    const void* const lf = std::memchr(text, '\n', static_cast<std::size_t>(count - line + 1));
    int32_t from;  // the first position held
    if (lf != nullptr) {
        from = line + static_cast<int32_t>(static_cast<const char*>(lf) - text) + 1;
        below.list_held_line = G.LIST_POI - from;
    } else {
        // The lookahead is the last character read, unless the source has ended.
        from = G.C != ' ' ? count : count + 1;
        below.list_held_line = 0;
    }
    below.list_held.assign(text + (from - line), static_cast<std::size_t>(count + 1 - from));
    G.LIST_COU = from - 1;
    G.LIST_OLD = line;
    if (new_source_has_text && G.LIST_MEM[G.LIST_COU] != '\n') add_line_end();
    G.LIST_POI = G.LIST_COU + 1;
    G.LIST_INCLUDED = G.LIST_POI;
}

// At the end of a source: the waiting source's held text follows the ended
// source's text, on a line of its own, and the line being read is the
// waiting source's again. Where the ended source has added no text and the
// token's line goes on, it goes on as one line.
void list_held_text(SourceFrame& below) {
    const std::size_t n = below.list_held.size();
    if (n > 0 && G.LIST_COU >= G.LIST_INCLUDED && G.LIST_MEM[G.LIST_COU] != '\n') add_line_end();
    const int32_t at = G.LIST_COU + 1;
    if (n > 0) {
        std::memcpy(G.LIST_MEM.range(at, at + static_cast<long>(n) - 1), below.list_held.data(), n);
        G.LIST_COU += static_cast<int32_t>(n);
    }
    G.LIST_POI = at == 1 || G.LIST_MEM[at - 1] == '\n' ? at + below.list_held_line : line_start(at - 1);
    G.LIST_OLD = G.LIST_POI > 1 ? line_start(G.LIST_POI - 1) : 1;
    below.list_held.clear();
}

// The name of a source for the lines for editors: its entry of SOURCE_NAMES
// (else the console's name).
std::string name_of(int32_t file_index, const LongText& file_name) {
    const std::size_t k = static_cast<std::size_t>(file_index);
    return k < G.SOURCE_NAMES.size() ? G.SOURCE_NAMES[k] : file_name.str();
}

bool same_source(SourceKind kind, const SourceFile& source, const std::string& name, SourceKind other_kind,
                 const SourceFile& other, const std::string& other_name) {
    if (kind != other_kind) return false;
    if (kind == SourceKind::TEXT) return name == other_name;
    // A text given to the main file (as the unit tests do) has no identity on disk.
    return (source.dev() != 0 || source.ino() != 0) && source.dev() == other.dev() && source.ino() == other.ino();
}

}  // namespace

void PUSH_SOURCE(SourceFile&& source, SourceKind kind, const std::string& name, const SourcePlace& invoked,
                 const std::string& path) {
    CHECK_RANGE("SOURCE_STACK", static_cast<long>(G.SOURCE_STACK.size()) + 1, 1, MAX_SOURCE_STACK);
    FLUSH_LIST_TEXT();
    SourceFrame& below = G.SOURCE_STACK.emplace_back();
    below.list_begin = G.LIST_INCLUDED;
    if (G.LIST_FILE) hold_text(below, !source.eof());
    below.file = std::move(G.INFI);
    below.kind = G.SOURCE_KIND;
    below.file_index = G.FILE_INDEX;
    below.file_name = G.FILE_NAME;
    below.invoked = G.SOURCE_INVOKED;
    below.c = G.C;
    below.line_ref = G.LINE_REF;
    below.line_nr = G.LINE_NR;
    below.line_start = G.LINE_START;
    below.line_place = G.LINE_PLACE;

    G.INFI = std::move(source);
    G.INC_FILE = true;
    G.SOURCE_KIND = kind;
    G.SOURCE_INVOKED = invoked;
    G.SOURCE_NAMES.push_back(path.empty() ? name : path);
    G.SOURCE_BEGUN.resize(G.SOURCE_NAMES.size() - 1);
    G.SOURCE_BEGUN.push_back({invoked, kind});
    G.FILE_INDEX = static_cast<int32_t>(G.SOURCE_NAMES.size() - 1);
    G.FILE_NAME.assign(name);
    G.LINE_START = 0;
    G.C = ' ';
    G.LINE_REF = G.LINE_NR;
    G.LINE_PLACE = {G.FILE_INDEX, G.LINE_NR + 1 - G.LINE_REF, 1};
}

void POP_SOURCE() {
    SourceFrame& below = G.SOURCE_STACK.back();
    FLUSH_LIST_TEXT();
    if (G.LIST_FILE) list_held_text(below);
    G.INFI.close();  // (a text read into memory leaves its memory as the spare)
    G.INFI = std::move(below.file);
    G.SOURCE_KIND = below.kind;
    G.SOURCE_INVOKED = below.invoked;
    G.FILE_INDEX = below.file_index;
    G.FILE_NAME = below.file_name;
    G.C = below.c;
    G.LINE_START = below.line_start;
    // The lines read since the source above began, in it and in every
    // source it began in turn, are none of this source's.
    G.LINE_REF = below.line_ref + (G.LINE_NR - below.line_nr);
    // Its line for editors as it was (which counts the line ends inside its
    // quoted items, unlike LINE_NR).
    G.LINE_PLACE = below.line_place;
    G.LIST_INCLUDED = below.list_begin;
    G.SOURCE_STACK.pop_back();
    G.INC_FILE = !G.SOURCE_STACK.empty();
}

void END_INCLUDE() {
    do {
        POP_SOURCE();
    } while (G.INC_FILE && G.INFI.eof());
}

void CLOSE_SOURCES() {
    KEEP_LIST_TEXT();
    while (!G.SOURCE_STACK.empty()) {
        G.INFI.close();
        G.INFI = std::move(G.SOURCE_STACK.back().file);
        G.SOURCE_STACK.pop_back();
    }
    G.INC_FILE = false;
    G.SOURCE_END_HELD = false;
    G.INFI.close();
}

bool SOURCE_BEING_READ(int32_t file_index) {
    if (file_index == G.FILE_INDEX) return true;
    for (const SourceFrame& f : G.SOURCE_STACK)
        if (f.file_index == file_index) return true;
    return false;
}

int32_t INCLUDE_DEPTH() {
    if (!G.INC_FILE) return 0;
    int32_t n = G.SOURCE_KIND == SourceKind::DISK_FILE ? 1 : 0;
    for (std::size_t k = 1; k < G.SOURCE_STACK.size(); ++k) n += G.SOURCE_STACK[k].kind == SourceKind::DISK_FILE;
    return n;
}

bool SOURCE_IS_OPEN(SourceKind kind, const SourceFile& source, const std::string& name) {
    for (const SourceFrame& f : G.SOURCE_STACK)
        if (same_source(kind, source, name, f.kind, f.file, name_of(f.file_index, f.file_name))) return true;
    return same_source(kind, source, name, G.SOURCE_KIND, G.INFI, name_of(G.FILE_INDEX, G.FILE_NAME));
}

std::string SOURCE_CHAIN() {
    std::string chain;
    for (const SourceFrame& f : G.SOURCE_STACK) chain += name_of(f.file_index, f.file_name) + " -> ";
    return chain + name_of(G.FILE_INDEX, G.FILE_NAME);
}

}  // namespace velmot
