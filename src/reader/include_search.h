// Where include files are looked for, and the name of a double-quoted
// .INCLUDE operand.
#pragma once

#include <string>
#include <vector>

#include "state/source_file.h"

namespace velmot {

// The name of a .INCLUDE operand written in double quotes. The token reader
// reads it as a plain token folded to capitals; the name is taken from the
// source text instead, from just after the token's first character (at
// TOKEN_POS) up to the closing double quote, its case kept. Without a closing
// double quote inside the token the fallback is returned.
std::string DOUBLE_QUOTED_NAME(const std::string& fallback);

// Opens an include file under one of its spellings (the name as written, and
// for a double-quoted name the capitals the token reader made of it): each
// spelling as written, else (for a relative name) in the folder of the main
// source, then in each folder of the -I options in order. Each path is tried
// once.
struct IncludeSearch {
    bool found = false;
    std::string name;                 // the spelling found
    std::string path;                 // the path opened
    std::vector<std::string> tried;   // every path tried, in order
    std::string why;                  // why the first place tried could not be read
};
IncludeSearch OPEN_INCLUDE(SourceFile& file, const std::vector<std::string>& spellings);

// Writes on standard error the line naming every place tried:
// "velmot: include file 'NAME' not found; tried: A, B, C", when more than the
// name as written was tried (the error line for editors names that one).
void REPORT_INCLUDE_NOT_FOUND(const std::string& name, const IncludeSearch& search);

}  // namespace velmot
