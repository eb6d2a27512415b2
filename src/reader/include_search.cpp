/*
 * Turns an .INCLUDE operand into an open file. DO_INCLUDE takes a double-quoted name from the
 * source text while TOKEN_POS still marks that token, then has candidate paths tried until one
 * opens. The list of paths tried both prevents a second attempt at the same path and supplies the
 * failure report.
 */
#include "reader/include_search.h"

#include <algorithm>
#include <ostream>

#include "state/state.h"

namespace velmot {

namespace {

// The characters that end a plain token in the source text.
bool ends_plain_token(char c) {
    return c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == ';' || c == '[' || c == '\r' ||
           c == '\n' || c == CTRL_Z;
}

// The name in a folder: the folder, a slash unless it ends in one, the name.
std::string in_folder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string DOUBLE_QUOTED_NAME(const std::string& fallback) {
    const std::string_view text = G.INFI.text();
    // A blank, comma or parenthesis before the closing quote ends the scan, so "my file" gives the
    // fallback.
    for (std::size_t at = G.TOKEN_POS + 1; at < text.size() && !ends_plain_token(text[at]); ++at)
        if (text[at] == '"') return std::string(text.substr(G.TOKEN_POS + 1, at - G.TOKEN_POS - 1));
    return fallback;
}

IncludeSearch OPEN_INCLUDE(SourceFile& file, const std::vector<std::string>& spellings) {
    IncludeSearch search;
    // With spellings in the outer loop, the name as written is tried in every folder before the
    // capitals are tried anywhere.
    for (const std::string& name : spellings) {
        std::vector<std::string> places = {name};
        if (!name.empty() && name[0] != '/') {
            const std::size_t slash = G.FIRST_ARG.rfind('/');
            // The slash is kept: FIRST_ARG src/main.s and name defs.i give src/defs.i.
            if (slash != std::string::npos) places.push_back(G.FIRST_ARG.substr(0, slash + 1) + name);
            for (const std::string& folder : G.INCLUDE_DIRS) places.push_back(in_folder(folder, name));
        }
        for (const std::string& path : places) {
            // A path recurs when, for example, a -I folder is empty and in_folder returns the bare
            // name.
            if (std::find(search.tried.begin(), search.tried.end(), path) != search.tried.end()) continue;
            search.tried.push_back(path);
            if (!OPEN_SOURCE(file, path)) {
                // Later failures must not replace the reason found for the name as written.
                if (search.why.empty()) search.why = file.open_error();
            } else {
                search.found = true;
                search.name = name;
                search.path = path;
                return search;
            }
        }
    }
    return search;
}

void REPORT_INCLUDE_NOT_FOUND(const std::string& name, const IncludeSearch& search) {
    // The name as written alone: the error line for editors names it already.
    if (search.tried.size() < 2) return;
    std::ostream& out = DIAGNOSTICS();
    out << "velmot: include file '" << name << "' not found; tried: ";
    for (std::size_t i = 0; i < search.tried.size(); ++i) out << (i > 0 ? ", " : "") << search.tried[i];
    out << '\n';
}

}  // namespace velmot
