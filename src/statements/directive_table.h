// The directives: each one row of a table, its name, its statement class
// and its handler. The directives of the opcode table (classes 40 to 53) are
// found by the mnemonic search and reach their handler by their class; the
// further ones, which the opcode table does not hold, are found here by name
// when the mnemonic search finds nothing. Adding a directive is one row and
// one handler.
#pragma once

#include <string_view>
#include <vector>

#include "encoding/opcode_table.h"

namespace velmot {

// A handler is entered with the directive's token in ST (blank-filled as the
// mnemonic search key) and the lookahead in C; row is its row of the opcode
// table, 0 for a directive that the opcode table does not hold.
using DirectiveHandler = void (*)(int row);

struct DirectiveRow {
    const char* name;     // the search key: blank-filled to 8 characters
    StatementClass cls;   // its statement class
    DirectiveHandler handler;
};

// The handler of a directive class of the opcode table (40..53).
DirectiveHandler DIRECTIVE_HANDLER(StatementClass cls);

// The further directive whose 8-character key is st8, or nullptr.
const DirectiveRow* FIND_DIRECTIVE(std::string_view st8);

// The names of the further directives (without the blanks of their keys).
std::vector<std::string_view> FURTHER_DIRECTIVE_NAMES();

}  // namespace velmot
